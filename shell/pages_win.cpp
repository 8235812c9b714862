// Pages 1 to 3: the QR account page's controls (its behaviour lives with the
// QR code), the text tool, and the backup page's controls.
#include "shell/pages.h"

#include <windows.h>

#include <string>

#include "dialogs/text_tool.h"
#include "input/clipboard.h"
#include "library/text_encoding.h"
#include "qr/bank_directory.h"
#include "ui/controls_win.h"
#include "ui/frame.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

constexpr DWORD kButton = WS_TABSTOP;
// ES_AUTOHSCROLL lets the text run on past the visible width; without it typing stops at the edge
// of the field.
constexpr DWORD kLine = WS_TABSTOP | ES_AUTOHSCROLL;

// Labels that no code addresses have id 0. The ids 422 to 424 must stay consecutive and in the
// order of the memo modes, because the builder adds the mode to 422. The combo box's height of 200
// includes its dropped list.
constexpr ControlRow kQrControls[] = {
    {0, L"STATIC", L"Thông tin chuyển khoản", 0, 230, 130, 360, 20, Role::section},
    {0, L"STATIC", L"Ngân hàng", 0, 230, 172, 370, 20},
    {430, L"COMBOBOX", L"", WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWN, 230, 198, 380,
     200},
    {0, L"STATIC", L"Số tài khoản", 0, 230, 250, 180, 20},
    {0, L"STATIC", L"Tên chủ tài khoản", 0, 430, 250, 180, 20},
    {431, L"EDIT", L"", kLine, 240, 284, 160, 20},
    {432, L"EDIT", L"", kLine, 440, 284, 160, 20},
    {0, L"STATIC", L"Số tiền (VND)", 0, 230, 334, 380, 20},
    {433, L"EDIT", L"", kLine, 240, 368, 360, 20},
    {0, L"STATIC", L"Nội dung chuyển khoản", 0, 230, 420, 380, 20},
    {422, L"BUTTON", L"Ngẫu nhiên", kButton, 230, 446, 124, 34, Role::choice},
    {423, L"BUTTON", L"Cố định", kButton, 358, 446, 124, 34, Role::choice},
    {424, L"BUTTON", L"Để trống", kButton, 486, 446, 124, 34, Role::choice},
    {437, L"STATIC", L"Mỗi lần dán chọn một câu chúc mới.", 0, 230, 494, 380, 20},
    {435, L"EDIT", L"", kLine, 240, 530, 360, 20},
    {0, L"STATIC", L"Ảnh QR", 0, 668, 130, 170, 20, Role::section},
    {436, L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE, 680, 198, 166, 166, Role::window},
    {438, L"STATIC", L"Chưa tạo ảnh QR\r\n\r\nĐiền thông tin bên trái\r\nrồi bấm xem trước.",
     SS_CENTER, 677, 244, 172, 110, Role::preview},
    {421, L"BUTTON", L"Xem trước", kButton, 668, 410, 190, 36},
    {0, L"STATIC", L"Tạo ngay trên máy", 0, 684, 470, 170, 20},
    {0, L"STATIC", L"Không cần Internet", 0, 684, 493, 170, 20},
    {420, L"BUTTON", L"Lưu tài khoản", kButton, 748, 566, 130, 36, Role::primary},
};

}  // namespace

// The rows are created in array order, which is also the Tab order, so moving a row changes how
// the keyboard walks the page.
void buildQrPageControls(HWND) {
  for (const ControlRow& row : kQrControls) {
    addPageControl(1, row);
  }
  // Must follow the loop, since the button has to exist. A qrMemoMode of 1 selects 423, the fixed
  // memo.
  setSelected(mainControl(422 + qrMemoMode), true);
  HWND banks = mainControl(430);
  for (std::string_view entry : kBankPickerList) comboAdd(banks, toWide(utf8ToUtf16(entry)));
  editSetCue(mainControl(433), L"Để trống nếu không cố định");
}

void buildTextToolPage(HWND) {
  addPageLabel(2, L"Văn bản gốc", 130, 24);
  // ES_WANTRETURN makes Enter start a new line instead of pressing a default button. Without
  // ES_AUTOHSCROLL, long lines wrap at the field's width.
  addPageControl(2, {500, L"EDIT", L"",
                     WS_VSCROLL | WS_TABSTOP | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE, 242,
                     168, 598, 126});
  addPageControl(2, {501, L"BUTTON", L"CHỮ HOA", kButton, 234, 316, 150, 36, Role::choice});
  addPageControl(2, {502, L"BUTTON", L"chữ thường", kButton, 394, 316, 150, 36, Role::choice});
  addPageControl(2, {503, L"BUTTON", L"Bỏ dấu", kButton, 554, 316, 150, 36, Role::choice});
  // The three buttons stand in the order of the conversion modes: 0 selects 501, 2 selects 503. A
  // new mode needs its button at the matching place.
  setSelected(mainControl(501 + conversionMode), true);
  addPageLabel(2, L"Kết quả xem trước", 370, 24);
  // ES_READONLY stops typing only; the text can still be selected, and convertSourceText can still
  // set it.
  addPageControl(
      2, {504, L"EDIT", L"", WS_VSCROLL | WS_TABSTOP | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE,
          242, 406, 598, 116});
  addPageControl(2, {505, L"BUTTON", L"Sao chép kết quả", kButton, 670, 544, 178, 36});
}

// Converts the whole source each time and replaces the whole result, so nothing carries over from
// an earlier run. The mode is the same number that picks the selected button in buildTextToolPage.
void convertSourceText() {
  const std::u16string source = toU16(controlText(500));
  setControlText(504, toWide(convertText(source, static_cast<ConversionMode>(conversionMode))));
}

// Run convertSourceText first when the source or the mode has changed, or the earlier result is
// what gets copied. A failed copy is told in the status line only.
void copyConvertedText() {
  // The result as shown, not recomputed.
  if (clipboardSetText(controlText(504)))
    setStatus(L"Đã sao chép kết quả.");
  else
    setStatus(L"Không sao chép được: khay nhớ tạm đang bận.");
}

// Labels give only y and height because addPageLabel fixes their x and width; the buttons carry
// their full position and start at the labels' x, 234.
void buildBackupPage(HWND) {
  addPageLabel(3, L"Xuất bản sao lưu", 138, 24);
  addPageLabel(3, L"Lưu mẫu trả lời, ảnh và cấu hình QR vào một file JSON.", 174, 24);
  addPageControl(3, {510, L"BUTTON", L"Xuất file sao lưu…", kButton, 234, 214, 230, 36});
  addPageLabel(3, L"Nhập bản sao lưu", 304, 24);
  addPageLabel(3, L"Hỗ trợ file từ Windows và Mac. Chọn nhập thêm hoặc thay thế.", 340, 24);
  addPageControl(3, {511, L"BUTTON", L"Chọn file để nhập…", kButton, 234, 380, 230, 36});
  addPageControl(3, {206, L"BUTTON", L"Mở thư mục dữ liệu", kButton, 234, 488, 230, 36});
}

}  // namespace quillmar
