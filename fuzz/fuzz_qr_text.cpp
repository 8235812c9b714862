// QR text normalisation of arbitrary UTF-16 units: either the one refusal or
// upper-case printable ASCII without surrounding spaces, never longer than the
// input. The search folding beside it never grows the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "library/placeholders.h"
#include "qr/bank_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);

  if (quillmar::foldForSearch(units).size() > units.size()) std::abort();

  std::string ascii;
  try {
    ascii = quillmar::normalizeQrText(units);
  } catch (const std::exception& e) {
    if (std::string_view(e.what()) != "Noi dung QR chi dung chu va so") std::abort();
    return 0;
  }
  if (ascii.size() > units.size()) std::abort();
  if (!ascii.empty() && (ascii.front() == ' ' || ascii.back() == ' ')) std::abort();
  for (const char c : ascii) {
    if (static_cast<unsigned char>(c) > 0x7F || (c >= 'a' && c <= 'z')) std::abort();
  }
  return 0;
}
