// The real move failure on Windows: another program holds library.json open
// without delete sharing, so MoveFileExW cannot replace it.
#include <gtest/gtest.h>
#include <windows.h>

#include "library/library_file.h"
#include "test_support.h"

namespace quillmar {
namespace {

TEST(AtomicReplaceWin, LockedTargetKeepsItsContent) {
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  test::writeBytes(path, "old content");
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string error =
      test::errorOf([&] { writeJsonAtomically(path, nlohmann::json::object()); });
  CloseHandle(held);
  EXPECT_EQ(error, "Khong luu duoc file");
  EXPECT_EQ(test::readBytes(path), "old content");
  writeJsonAtomically(path, nlohmann::json::object());  // free again
  EXPECT_EQ(test::readBytes(path), "{}");
}

}  // namespace
}  // namespace quillmar
