// New snippet ids from the system's GUID generator.
#pragma once

#include <string>

namespace quillmar {

// A fresh UUID as 36 upper-case characters, 8-4-4-4-12 hexadecimal digits
// joined by hyphens, without braces (UTF-8). Raises "Khong tao duoc ID" when
// the system cannot make one.
std::string newSnippetId();

}  // namespace quillmar
