// The two converters between UTF-16 (windows, controls, snippet texts) and
// UTF-8 (files, ids, error texts), the system's on Windows and their twins
// written out for Linux, with identical results. Every other UTF-8 conversion
// (UTF-16 files, code points) goes through them.
#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// UTF-16 -> UTF-8. An unpaired surrogate becomes U+FFFD (EF BF BD).
std::string utf16ToUtf8(std::u16string_view text);

// UTF-8 -> UTF-16. Input that is not valid UTF-8 (stray or missing continuation
// bytes, overlong forms, encoded surrogates, code points above U+10FFFF) gives
// an empty result.
std::u16string utf8ToUtf16(std::string_view bytes);

#ifdef _WIN32
// wchar_t is a UTF-16 unit on Windows: views for the W functions of the system.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline const wchar_t* wideChars(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string fromWide(std::wstring_view text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}
#endif

}  // namespace quillmar
