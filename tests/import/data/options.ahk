; Tùy chọn mặc định và phím
::brb::be right back{Space}{Enter}
#Hotstring X
::fyi::_HS("for your information")
:X0:cam::Cảm ơn{!}
#Hotstring X0
::ngoac::{{}1{}}{Tab}xong
::lui::Chào {Left 22}
::ctrl::{Ctrl Down}c{Ctrl Up}
::nhieu::a{Space 3}b{U+1EA1}
