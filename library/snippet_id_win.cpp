/*
 * Makes snippet ids with CoCreateGuid, turning either failing step into an exception.
 */
#include <objbase.h>
#include <windows.h>

#include <stdexcept>

#include "library/snippet_id.h"
#include "library/text_encoding.h"

namespace quillmar {

std::string newSnippetId() {
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) throw std::runtime_error("Khong tao duoc ID");
  wchar_t text[40];
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters plus the terminator.
  if (StringFromGUID2(guid, text, 40) != 39) throw std::runtime_error("Khong tao duoc ID");
  // Starting at index 1 and taking 36 characters leaves out both braces.
  return utf16ToUtf8(fromWide(std::wstring_view(text + 1, 36)));
}

}  // namespace quillmar
