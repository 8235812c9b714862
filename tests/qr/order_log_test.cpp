/*
 * Tests the list of past orders in memory and as a JSON file. addOrderRecord puts a new record in
 * front and drops the oldest past the limit, so the positions that searchOrders returns count from
 * the newest. Writing goes through a temporary file and a replaceable move step, which lets a test
 * make the last step fail. Reading treats a missing file as an empty log but throws on a damaged
 * one.
 */
#include "qr/order_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../error_text.h"
#include "library/library_file.h"
#include "library/text_encoding.h"

namespace quillmar {
namespace {

using test::errorOf;
namespace fs = std::filesystem;

// The folder is named after the running test, so tests do not see each other's files. Clearing it
// first removes what an aborted run left behind.
struct OrderLogFile : ::testing::Test {
  fs::path folder;
  fs::path file;
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("quillmar-orders-" + std::string(
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = folder / std::string(kOrderLogFileName);
  }
  void TearDown() override { fs::remove_all(folder); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the test reads it.
  void put(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
};

// Because additions go in front, log[0] is the last record here and log[2] the first.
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
  // Amounts 1 to 1005 go in; the newest thousand are 1005 down to 6.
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
  // Query and columns are both folded, and a match may be partial: "dh 004" finds DH 0042 and DH
  // 0041. The amount matches as plain digits and in its dotted form.
  const Row rows[] = {
      {"", {0, 1, 2}},
      {"anh", {2}},       // Ánh
      {"TRAN THI", {2}},  // Trần Thị
      {"binh", {0}},
      {"Bình", {0}},
      {"dh 004", {1, 2}},
      {"0042", {1}},
      {"1.200.000", {1}},  // as shown
      {"1200000", {1}},    // as typed
      {"350.000đ", {2}},
      {"10:30", {1}},
      {"xyz", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.query);
    EXPECT_EQ(searchOrders(log, utf8ToUtf16(row.query)), row.found);
  }
}

TEST(OrderLog, Lines) {
  const OrderLog log = sample();
  EXPECT_EQ(orderLine(log[2]), "14/12 09:05\t350.000đ\tDH 0041\tTrần Thị Ánh");
  // An order without an amount shows a dash, which keeps the tab-separated columns in place.
  EXPECT_EQ(orderLine(log[0]), "14/12 11:00\t–\tCAM ON\tNguyễn Văn Bình");
}

TEST_F(OrderLogFile, WrittenAndReadBack) {
  EXPECT_TRUE(readOrderLog(file).empty());  // none yet
  const OrderLog log = sample();
  writeOrderLog(file, log);
  EXPECT_EQ(readOrderLog(file), log);
  fs::path temporary = file;
  // Appending keeps the .json ending and adds .tmp after it, which is the name the writer must
  // have cleaned up.
  temporary += ".tmp";
  EXPECT_FALSE(fs::exists(temporary));

  writeOrderLog(file, {});
  EXPECT_TRUE(readOrderLog(file).empty());
}

// Takes the place of the final move and reports failure without touching either file.
bool refuseMove(const fs::path&, const fs::path&) { return false; }

TEST_F(OrderLogFile, AFailedMoveKeepsTheOldFile) {
  const OrderLog log = sample();
  writeOrderLog(file, log);
  const ReplaceFileFn previous = setReplaceFileForTesting(refuseMove);
  OrderLog longer = log;
  addOrderRecord(longer, {"2026-12-14 12:00", "5000", "DH 0043", ""});
  EXPECT_EQ(errorOf([&] { writeOrderLog(file, longer); }), "Khong luu duoc file");
  // The hook is shared state, so it must be put back or later writes would fail. The check above
  // is an EXPECT, so this line runs even when that one fails.
  setReplaceFileForTesting(previous);
  EXPECT_EQ(readOrderLog(file), log);
}

TEST_F(OrderLogFile, DamagedFilesAreRefused) {
  constexpr const char* kDamaged = "File ma don khong hop le";
  struct Row {
    const char* text;
    const char* error;
  };
  // Unknown keys and absent record fields are accepted. A version other than 1, a wrong type, or
  // an amount that is not plain digits without a leading zero refuses the whole file.
  const Row rows[] = {
      {R"({"version": 1, "orders": []})", ""},
      {R"({"version": 1, "orders": [{"time": "t", "memo": "M"}], "other": 2})", ""},
      {R"({"version": 2, "orders": []})", kDamaged},
      {R"({"orders": []})", kDamaged},
      {R"({"version": 1})", kDamaged},
      {R"({"version": 1, "orders": {}})", kDamaged},
      {R"({"version": 1, "orders": [3]})", kDamaged},
      {R"({"version": 1, "orders": [{"memo": 5}]})", kDamaged},
      {R"({"version": 1, "orders": [{"amount": "012"}]})", kDamaged},
      {R"({"version": 1, "orders": [{"amount": "1.000"}]})", kDamaged},
      {R"([1, 2])", kDamaged},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    put(row.text);
    EXPECT_EQ(errorOf([&] { readOrderLog(file); }), row.error);
  }
  std::string many = R"({"version": 1, "orders": [)";
  // The <= writes one record more than the limit. Reading refuses such a file instead of cutting
  // the list.
  for (std::size_t i = 0; i <= kMaxOrderRecords; ++i) many += (i ? ",{}" : "{}");
  put(many + "]}");
  EXPECT_EQ(errorOf([&] { readOrderLog(file); }), kDamaged);
  put("{");
  // Broken JSON has to give an error, but its wording is left open here.
  EXPECT_NE(errorOf([&] { readOrderLog(file); }), "");
}

}  // namespace
}  // namespace quillmar
