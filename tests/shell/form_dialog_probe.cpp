// Opens one form dialog for form_dialog_keys.sh, which types into it with
// real keys, and writes the outcome to the file given: "accepted=0|1" and one
// line per field value (CR and LF written as \r and \n), all UTF-8.
#include <windows.h>

#include <fstream>
#include <string>

#include "library/text_encoding.h"
#include "ui/dpi.h"
#include "ui/form_dialog.h"

namespace {

using quillmar::FormField;

std::vector<FormField> scenario(std::wstring_view name, std::wstring& note) {
  if (name == L"single") return {{L"Tên khách hàng", L"An", false, false, false, {}}};
  if (name == L"multi") {
    note = L"Ghi chú: các ô trống sẽ được dán nguyên dạng {ten_khach}.";
    return {{L"Nội dung trả lời", L"", false, true, false, {}},
            {L"Mã đơn hàng", L"", false, false, false, {}}};
  }
  if (name == L"check") {
    return {{L"Đính kèm mã QR chuyển khoản", L"true", true, false, false, {}},
            {L"Ghi chú", L"giữ", false, false, false, {}}};
  }
  return {};
}

std::string escaped(const std::wstring& value) {
  std::string out;
  for (char c : quillmar::utf16ToUtf8(quillmar::fromWide(value))) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  quillmar::setScreenDpi(GetDeviceCaps(GetDC(nullptr), LOGPIXELSY));
  std::wstring note;
  std::vector<FormField> fields = scenario(argv[1], note);
  if (fields.empty()) return 2;
  const bool accepted = quillmar::runFormDialog(L"Điền thông tin mẫu", fields, L"Dán", note);
  std::ofstream out(std::filesystem::path(argv[2]), std::ios::binary);
  out << "accepted=" << accepted << "\n";
  for (const FormField& field : fields) out << escaped(field.value) << "\n";
  return 0;
}
