; Hotstring của cửa hàng
#SingleInstance Force
::cty::Công ty TNHH Quillmar  ; chú thích
:*:ms::Mã số thuế: 0123456789
::diachi::
(
Số 12 Lê Lợi,
Quận 1, TP.HCM
)
:R:tk::Chào {ten_khach},`nCảm ơn {Enter}
::dh::Đơn {ten_khach}{Enter}Giao `; hôm nay{!}
::mo::
Run notepad.exe
return
:X:chay::Run calc.exe
/*
::an::không đọc
*/
::cty::Trùng
