#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/usage_counts.h"
#include "test_support.h"

namespace quillmar {
namespace {

std::string idOf(int n) {
  std::string id = "00000000-0000-4000-8000-000000000000";
  const std::string tail = std::to_string(n);
  id.replace(id.size() - tail.size(), tail.size(), tail);
  return id;
}

std::vector<Snippet> library(int n) {
  std::vector<Snippet> snippets;
  for (int i = 0; i < n; ++i) {
    Snippet s = test::textSnippet(u"Mẫu", u";m", u"x");
    s.id = idOf(i);
    snippets.push_back(s);
  }
  return snippets;
}

std::vector<std::size_t> all(std::size_t n) {
  std::vector<std::size_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = i;
  return v;
}

TEST(UsageCounts, MostUsedAndLatestFirstLibraryOrderAmongEquals) {
  const auto snippets = library(6);
  struct Row {
    std::vector<int> pastes;  // templates pasted, in order
    std::vector<std::size_t> order;
  };
  const Row rows[] = {
      {{}, {0, 1, 2, 3, 4, 5}},            // nothing counted: library order
      {{4}, {4, 0, 1, 2, 3, 5}},           // once is enough to come first
      {{4, 2}, {2, 4, 0, 1, 3, 5}},        // the latest before an equal count
      {{3, 3, 3, 5}, {3, 5, 0, 1, 2, 4}},  // three pastes beat one later
      {{3, 3, 1, 1}, {1, 3, 0, 2, 4, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.pastes));
    UsageCounts counts;
    for (int p : row.pastes) countUse(counts, snippets[p].id);
    EXPECT_EQ(orderByUse(snippets, all(6), counts), row.order);
  }
  // A favourite of long ago gives way to a template used much lately.
  UsageCounts counts;
  for (int i = 0; i < 5; ++i) countUse(counts, snippets[0].id);
  for (int i = 0; i < 40; ++i) countUse(counts, snippets[1].id);
  for (int i = 0; i < 40; ++i) countUse(counts, snippets[2].id);
  EXPECT_EQ(orderByUse(snippets, all(6), counts), (std::vector<std::size_t>{2, 1, 0, 3, 4, 5}));
  // Search results: only the matching indexes, reordered the same way.
  EXPECT_EQ(orderByUse(snippets, {0, 3, 2}, counts), (std::vector<std::size_t>{2, 0, 3}));
  // A template without an id is never counted.
  countUse(counts, "");
  EXPECT_EQ(counts.pastes, 85u);
}

TEST(UsageCounts, KeepsAtMostTheLibraryLimit) {
  UsageCounts counts;
  for (std::size_t i = 0; i <= kMaxUsageRecords; ++i) countUse(counts, idOf(static_cast<int>(i)));
  EXPECT_EQ(counts.records.size(), kMaxUsageRecords);
  // The oldest single paste went.
  EXPECT_EQ(counts.records.front().id, idOf(1));
  EXPECT_EQ(counts.records.back().id, idOf(static_cast<int>(kMaxUsageRecords)));
}

TEST(UsageCounts, WrittenFileReadsBackAndDamageIsRefused) {
  const test::ScratchDir dir;
  const std::filesystem::path file = dir.path / std::string(kUsageFileName);
  EXPECT_EQ(readUsage(file), UsageCounts{});  // absent: nothing counted
  UsageCounts counts;
  countUse(counts, idOf(1));
  countUse(counts, idOf(2));
  countUse(counts, idOf(1));
  writeUsage(file, counts);
  EXPECT_EQ(readUsage(file), counts);
  // Only ids and numbers are in the file.
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("Mẫu"), std::string::npos);

  for (
      const char* bad : {
          R"({"version":2,"pastes":1,"templates":[]})",
          R"({"version":1,"templates":[]})",
          R"({"version":1,"pastes":1,"templates":[{"id":"x y","count":1,"last":1}]})",
          R"({"version":1,"pastes":1,"templates":[{"id":"ab","count":0,"last":1}]})",
          R"({"version":1,"pastes":1,"templates":[{"id":"ab","count":1,"last":2}]})",
          R"({"version":1,"pastes":2,"templates":[{"id":"ab","count":1,"last":1},{"id":"ab","count":1,"last":2}]})",
          R"({"version":1,"pastes":1,"templates":[{"id":"ab","count":-1,"last":1}]})",
      }) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(test::errorOf([&] { parseUsage(nlohmann::json::parse(bad)); }),
              "File so lan dung khong hop le");
  }
}

}  // namespace
}  // namespace quillmar
