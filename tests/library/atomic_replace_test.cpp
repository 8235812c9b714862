// The order of a durable save, on both systems: the temporary file's data is
// flushed to the disk whole, and only then moved onto the target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/atomic_replace.h"
#include "library/library_file.h"
#include "test_support.h"

namespace quillmar {
namespace {

// Wraps the two system steps of a save, flush and move, in recorders that log each call and then
// pass it on to the real step. The log shows both the order and what the file held at the flush.
// One switch makes the flush fail, to show that the target then stays as it was. The last test
// runs without the recorders.
std::vector<std::string> steps;
ReplaceSteps real;
bool failFlush = false;

bool recordFlush(FileHandle handle, const std::filesystem::path& file) {
  // The bytes are read back at the moment of the flush, so data written only later would show up
  // as a difference in the log.
  steps.push_back("flush " + file.filename().string() + " " + test::readBytes(file));
  // With failFlush set the real flush is not even called.
  return !failFlush && real.flushData(handle, file);
}

bool recordMove(const std::filesystem::path& from, const std::filesystem::path& to) {
  steps.push_back("move " + from.filename().string() + " " + to.filename().string());
  return real.moveOnto(from, to);
}

struct RecordedSteps : ::testing::Test {
  void SetUp() override {
    steps.clear();
    failFlush = false;
    // The setter returns the steps it replaces; the recorders forward to them and TearDown puts
    // them back.
    real = setReplaceStepsForTesting({recordFlush, recordMove});
  }
  void TearDown() override { setReplaceStepsForTesting(real); }
};

TEST_F(RecordedSteps, DataFlushedWholeThenMoved) {
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  test::writeBytes(path, "old");
  writeJsonAtomically(path, nlohmann::json{{"a", 1}});
  const std::vector<std::string> want = {"flush library.json.tmp {\n  \"a\": 1\n}",
                                         "move library.json.tmp library.json"};
  EXPECT_EQ(steps, want);
  EXPECT_EQ(test::readBytes(path), "{\n  \"a\": 1\n}");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
}

TEST_F(RecordedSteps, FailedFlushMovesNothing) {
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  test::writeBytes(path, "old");
  failFlush = true;
  EXPECT_EQ(test::errorOf([&] { writeJsonAtomically(path, nlohmann::json::object()); }),
            "Khong ghi duoc file");
  // One entry means that the move was never tried.
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], "flush library.json.tmp {}");
  EXPECT_EQ(test::readBytes(path), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
}

TEST(AtomicReplace, SystemStepsReplaceTheTarget) {
  test::ScratchDir dir;
  test::writeBytes(dir.path / "a", "new");
  test::writeBytes(dir.path / "b", "old");
  EXPECT_TRUE(replaceFileAtomically(dir.path / "a", dir.path / "b"));
  EXPECT_EQ(test::readBytes(dir.path / "b"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "a"));
  EXPECT_FALSE(replaceFileAtomically(dir.path / "missing", dir.path / "b"));  // nothing to move
  EXPECT_EQ(test::readBytes(dir.path / "b"), "new");
  // The writer empties an older file first and cannot write into a folder.
  test::writeBytes(dir.path / "c", "a longer old content");
  // Without emptying, the five new bytes would leave "shortger old content".
  EXPECT_TRUE(writeFileDurably(dir.path / "c", "short"));
  EXPECT_EQ(test::readBytes(dir.path / "c"), "short");
  std::filesystem::create_directory(dir.path / "folder");
  EXPECT_FALSE(writeFileDurably(dir.path / "folder", "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "folder"));
}

}  // namespace
}  // namespace quillmar
