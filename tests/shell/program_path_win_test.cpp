// The system call behind the Run value's path, read through the growing
// buffer, and the way it reports a cut, which that buffer relies on.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/settings_texts.h"

namespace quillmar {
namespace {

std::uint32_t moduleFileName(char16_t* buffer, std::uint32_t size) {
  return GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer), size);
}

TEST(ProgramPath, GetModuleFileNameReadsWholeOrNotAtAll) {
  std::wstring expected(32768, L'\0');
  expected.resize(GetModuleFileNameW(nullptr, expected.data(), 32768));
  ASSERT_GT(expected.size(), 4u);
  EXPECT_EQ(readWholeText(moduleFileName), std::u16string(expected.begin(), expected.end()));
  // A cut is reported as the buffer's size, which the reader takes as "grow".
  wchar_t small[4] = {};
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
}

}  // namespace
}  // namespace quillmar
