// The message text of the error a call raises, for tests of error messages.
#pragma once

#include <exception>
#include <string>

namespace quillmar::test {

// The text of the error `f` raises, or "" when it raises none.
template <typename F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace quillmar::test
