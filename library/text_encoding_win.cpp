/*
 * Converts through the system's UTF-8 code page in two calls, the first to measure and the second
 * to fill a string of that size. Failures give an empty string, as empty input does, so callers
 * cannot tell them apart by the result.
 */
#include <windows.h>

#include <climits>

#include "library/text_encoding.h"

namespace quillmar {

std::string utf16ToUtf8(std::u16string_view text) {
  // A UTF-16 unit takes at most 3 bytes, so this bound keeps the byte count within int.
  if (text.empty() || text.size() > INT_MAX / 3) return {};
  const auto* source = reinterpret_cast<const wchar_t*>(text.data());
  const int units = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, source, units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  const int written =
      WideCharToMultiByte(CP_UTF8, 0, source, units, out.data(), size, nullptr, nullptr);
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
}

std::u16string utf8ToUtf16(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const int length = static_cast<int>(bytes.size());
  // The flag makes invalid bytes fail the call instead of being replaced.
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  const int written = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length,
                                          reinterpret_cast<wchar_t*>(out.data()), size);
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
}

}  // namespace quillmar
