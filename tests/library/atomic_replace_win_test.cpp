// The real move failure on Windows: another program holds library.json open
// without delete sharing, so MoveFileExW cannot replace it.
#include <windows.h>

#include <gtest/gtest.h>

#include "library/atomic_replace.h"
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

// A scanner or indexer tries to open the new file for reading, sharing only
// reading, before the flush. Had the writer closed its handle, the reader
// would get in and a reopening for the flush would fail (next test); the
// handle that wrote the file is still open and flushes it.
TEST(AtomicReplaceWin, AReaderOfTheNewFileDoesNotStopTheSave) {
  static ReplaceSteps real;
  static bool readerTried;
  readerTried = false;
  real = setReplaceStepsForTesting({[](FileHandle handle, const std::filesystem::path& file) {
                                      readerTried = true;
                                      HANDLE reader = CreateFileW(
                                          file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                                      const bool flushed = real.flushData(handle, file);
                                      if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
                                      return flushed;
                                    },
                                    systemReplaceSteps().moveOnto});
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  test::writeBytes(path, "old content");
  const std::string error = test::errorOf([&] {
    writeJsonAtomically(path, nlohmann::json{{"a", 1}});
  });
  setReplaceStepsForTesting(real);
  EXPECT_TRUE(readerTried);
  EXPECT_EQ(error, "");
  EXPECT_EQ(test::readBytes(path), "{\n  \"a\": 1\n}");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
}

// The old way of flushing, by a second handle opened for writing, fails as
// soon as such a reader holds the file: this is the fault the save avoids.
TEST(AtomicReplaceWin, ReopeningForWritingFailsUnderAReader) {
  test::ScratchDir dir;
  const auto file = dir.path / "library.json.tmp";
  test::writeBytes(file, "data");
  HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD why = GetLastError();
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  CloseHandle(reader);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(why, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

}  // namespace
}  // namespace quillmar
