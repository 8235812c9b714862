/*
 * Tests a log of payment orders from adding a record to searching, showing and storing it as a
 * JSON file. Records enter through addOrderRecord, which trims them and puts the newest first, so
 * positions in the log count back from the latest order. The in-memory tests share sample(), while
 * the file tests get a folder of their own from the fixture. Those either write a log and read it
 * back, or put raw text in place and check whether the reader refuses the file, skips records or
 * sets a copy aside.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../error_text.h"
#include "library/library_file.h"
#include "library/text_encoding.h"
#include "qr/order_log.h"

namespace quillmar {
namespace {

using test::errorOf;
namespace fs = std::filesystem;

struct OrderLogFile : ::testing::Test {
  fs::path folder;
  fs::path file;
  void SetUp() override {
    // The running test's name is part of the folder name, so tests do not share files. Removing
    // the folder first clears what an interrupted run left behind.
    folder = fs::temp_directory_path() /
             ("quillmar-orders-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = folder / std::string(kOrderLogFileName);
  }
  void TearDown() override { fs::remove_all(folder); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // reader opens the file. Binary mode keeps the bytes exactly as given.
  void put(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
};

// Added oldest first, so the positions run the other way: log[0] is CAM ON, log[1] is DH 0042 and
// log[2] is DH 0041. One record has no customer and one no amount, to cover empty fields.
OrderLog sample() {
  OrderLog log;
  addOrderRecord(log, {"2026-12-14 09:05", "350000", "DH 0041", "Trần Thị Ánh"});
  addOrderRecord(log, {"2026-12-14 10:30", "1200000", "DH 0042", ""});
  addOrderRecord(log, {"2026-12-14 11:00", "", "CAM ON", "Nguyễn Văn Bình"});
  return log;
}

TEST(OrderLog, NewestFirstAndKeptToTheLastThousand) {
  const OrderLog log = sample();
  EXPECT_EQ(log.front().memo, "CAM ON");
  EXPECT_EQ(log.back().memo, "DH 0041");

  OrderLog full;
  for (int i = 0; i < 1005; ++i) addOrderRecord(full, {"t", std::to_string(i + 1), "M", ""});
  ASSERT_EQ(full.size(), kMaxOrderRecords);
  EXPECT_EQ(full.front().amount, "1005");
  EXPECT_EQ(full.back().amount, "6");  // the five oldest went
}

TEST(OrderLog, SearchWithoutAccentsOverEveryColumn) {
  const OrderLog log = sample();
  struct Row {
    const char* query;
    std::vector<std::size_t> found;
  };
  // Matches are positions in ascending order, so "dh 004" gives 1 (DH 0042) before 2 (DH 0041). An
  // empty query matches every record, and an amount is found both grouped with dots and as plain
  // digits.
  const Row rows[] = {
      {"", {0, 1, 2}},   {"anh", {2}},  // Ánh
      {"TRAN THI", {2}},                // Trần Thị
      {"binh", {0}},     {"Bình", {0}},      {"dh 004", {1, 2}},
      {"0042", {1}},     {"1.200.000", {1}},  // as shown
      {"1200000", {1}},                       // as typed
      {"350.000đ", {2}}, {"10:30", {1}},     {"xyz", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.query);
    EXPECT_EQ(searchOrders(log, utf8ToUtf16(row.query)), row.found);
  }
}

TEST(OrderLog, Lines) {
  const OrderLog log = sample();
  // The shown line drops the year, puts the day before the month and separates the columns with
  // tabs. An empty amount becomes a dash, so the columns stay in place.
  EXPECT_EQ(orderLine(log[2]), "14/12 09:05\t350.000đ\tDH 0041\tTrần Thị Ánh");
  EXPECT_EQ(orderLine(log[0]), "14/12 11:00\t–\tCAM ON\tNguyễn Văn Bình");
}

TEST_F(OrderLogFile, WrittenAndReadBack) {
  EXPECT_TRUE(readOrderLog(file).empty());  // none yet
  const OrderLog log = sample();
  writeOrderLog(file, log);
  EXPECT_EQ(readOrderLog(file), log);
  fs::path temporary = file;
  temporary += ".tmp";
  EXPECT_FALSE(fs::exists(temporary));

  writeOrderLog(file, {});
  EXPECT_TRUE(readOrderLog(file).empty());
}

// Takes the place of the step that moves the new file over the old one, and reports failure
// without touching either path.
bool refuseMove(const fs::path&, const fs::path&) { return false; }

TEST_F(OrderLogFile, AFailedMoveKeepsTheOldFile) {
  const OrderLog log = sample();
  writeOrderLog(file, log);
  // The replacement outlasts this test unless it is put back. errorOf turns the failure into text
  // and EXPECT_EQ does not leave the test, so the restoring call below is still reached.
  const ReplaceFileFn previous = setReplaceFileForTesting(refuseMove);
  OrderLog longer = log;
  addOrderRecord(longer, {"2026-12-14 12:00", "5000", "DH 0043", ""});
  EXPECT_EQ(errorOf([&] { writeOrderLog(file, longer); }), "Khong luu duoc file");
  setReplaceFileForTesting(previous);
  EXPECT_EQ(readOrderLog(file), log);
}

TEST_F(OrderLogFile, DamagedFilesAreRefusedDamagedRecordsSkipped) {
  constexpr const char* kDamaged = "File ma don khong hop le";
  // An empty error means the file must be read. Only then are the two counts compared.
  struct Row {
    const char* text;
    const char* error;
    std::size_t records = 0;
    std::size_t skipped = 0;
  };
  // A wrong or absent version, or orders that are no array, refuses the whole file, while unknown
  // keys are ignored. Within the array a record may lack fields, but a memo that is no string or
  // an amount such as "0123" or "1.000" costs that record alone.
  const Row rows[] = {
      {R"({"version": 1, "orders": []})", ""},
      {R"({"version": 1, "orders": [{"time": "t", "memo": "M"}], "other": 2})", "", 1},
      {R"({"version": 2, "orders": []})", kDamaged},
      {R"({"orders": []})", kDamaged},
      {R"({"version": 1})", kDamaged},
      {R"({"version": 1, "orders": {}})", kDamaged},
      {R"([1, 2])", kDamaged},
      // One bad record among good ones: left out and counted, the others read.
      {R"({"version": 1, "orders": [3, {"memo": "A"}]})", "", 1, 1},
      {R"({"version": 1, "orders": [{"memo": 5}, {"memo": "A"}]})", "", 1, 1},
      {R"({"version": 1, "orders": [{"amount": "0123"}, {"memo": "A"}, {"amount": "1.000"}]})", "",
       1, 2},
      {R"({"version": 1, "orders": [{"version": 2, "amount": "012"}]})", "", 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    put(row.text);
    EXPECT_EQ(errorOf([&] { readOrderLog(file); }), row.error);
    if (*row.error) continue;
    const OrderLogRead read = readOrderLogRecords(file);
    EXPECT_EQ(read.log.size(), row.records);
    EXPECT_EQ(read.skipped, row.skipped);
  }
  std::string many = R"({"version": 1, "orders": [)";
  // The loop runs one past the limit, giving 1001 empty records for a limit of 1000. The reader
  // keeps 1000 and counts the extra one as skipped.
  for (std::size_t i = 0; i <= kMaxOrderRecords; ++i) many += (i ? ",{}" : "{}");
  put(many + "]}");
  EXPECT_EQ(readOrderLogRecords(file).log.size(), kMaxOrderRecords);
  EXPECT_EQ(readOrderLogRecords(file).skipped, 1u);
  put("{");
  EXPECT_NE(errorOf([&] { readOrderLog(file); }), "");
}

// The longest fields a user can give, 1000 times over: the file still reads.
TEST_F(OrderLogFile, TheWriterNeverMakesAFileItsReaderRefuses) {
  OrderLog log;
  // Quotes and control characters are escaped in JSON, so this customer takes more bytes in the
  // file than in memory.
  const std::string customer = "\x01" + std::string(5000, '"') + "Nguyễn";
  for (std::size_t i = 0; i < kMaxOrderRecords + 5; ++i) {
    addOrderRecord(log, {std::string(100, '9'), "0123", std::string(200, 'M'), customer});
  }
  ASSERT_EQ(log.size(), kMaxOrderRecords);
  EXPECT_EQ(log[0].customer.size(), kMaxOrderCustomerBytes);
  EXPECT_EQ(log[0].memo.size(), kMaxOrderMemoBytes);
  // The reader skips a record whose amount starts with a zero, so adding "0123" stores an empty
  // amount and keeps the record readable.
  EXPECT_EQ(log[0].amount, "");
  writeOrderLog(file, log);
  const OrderLogRead read = readOrderLogRecords(file);
  EXPECT_EQ(read.log, log);
  EXPECT_EQ(read.skipped, 0u);
  // A cut never splits a character.
  OrderLog one;
  // The last letter takes three bytes in UTF-8 and only one is left below the limit, so it is
  // dropped whole and the result ends one byte short.
  addOrderRecord(one, {"t", "", "", std::string(kMaxOrderCustomerBytes - 1, 'a') + "ễ"});
  EXPECT_EQ(one[0].customer, std::string(kMaxOrderCustomerBytes - 1, 'a'));
}

// A file that is no list of orders is kept as a copy beside the new list.
TEST_F(OrderLogFile, ADamagedFileIsKeptAsACopy) {
  const std::string damaged = R"({"version": 2, "orders": [{"memo": "cu"}]})";
  put(damaged);
  // Instead of failing, this returns an empty log to add to and the path of the copy, whose name
  // carries the given stamp. The damaged content survives in that copy when the new list is
  // written over the file.
  OrderLogStart start = readOrderLogForAdding(file, "20261214-1930");
  EXPECT_TRUE(start.read.log.empty());
  EXPECT_EQ(start.keptCopy, folder / "ma-don-hong-20261214-1930.json");
  std::ifstream copy(start.keptCopy, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), damaged);
  addOrderRecord(start.read.log, {"2026-12-14 19:30", "5000", "DH 1", ""});
  writeOrderLog(file, start.read.log);
  EXPECT_EQ(readOrderLog(file).size(), 1u);
  // Again in the same minute: a copy of its own, the first one kept.
  put("{");
  // The same stamp would give the same name, so the second copy gets "-2" and the first is not
  // overwritten.
  start = readOrderLogForAdding(file, "20261214-1930");
  EXPECT_EQ(start.keptCopy, folder / "ma-don-hong-20261214-1930-2.json");
  EXPECT_TRUE(fs::exists(folder / "ma-don-hong-20261214-1930.json"));
  // A good file is read, nothing copied.
  writeOrderLog(file, sample());
  start = readOrderLogForAdding(file, "x");
  EXPECT_EQ(start.read.log, sample());
  EXPECT_TRUE(start.keptCopy.empty());
}

}  // namespace
}  // namespace quillmar
