/*
 * Checks mergeDocuments, which joins an incoming library to the current one, on small documents
 * built in memory. Current records come first and unaltered in the result; incoming ones follow in
 * their own order, after known ids are skipped, taken triggers renamed and taken hotkey slots
 * cleared. The tests give every record a chosen id, so that ids collide only where a test wants
 * it, then compare the merged list or the text of the refusal.
 */
#include <gtest/gtest.h>

#include "library/backup.h"
#include "test_support.h"

namespace quillmar {
namespace {

SnippetRecord record(std::string id, std::string trigger, int slot = 0) {
  return {"t", std::move(trigger), "x", std::move(id), "", "", false, false, slot};
}

// Pads n to twelve digits, so the id keeps the 8-4-4-4-12 shape of a UUID and distinct n give
// distinct ids.
std::string idOf(int n) {
  char id[40];
  std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", n);
  return id;
}

TEST(Merge, KeepsCurrentAndSkipsKnownIds) {
  LibraryDocument current;
  current.snippets = {record("AAAAAAAA-0000-0000-0000-000000000001", ";a", 1)};
  current.qrProfile.bankID = "VCB";
  LibraryDocument incoming;
  incoming.snippets = {record("aaaaaaaa-0000-0000-0000-000000000001", ";x"),  // same id, other case
                       record(idOf(2), ";new", 2)};
  incoming.qrProfile.bankID = "BIDV";
  const LibraryDocument merged = mergeDocuments(current, incoming);
  ASSERT_EQ(merged.snippets.size(), 2u);
  EXPECT_EQ(merged.snippets[0], current.snippets[0]);
  EXPECT_EQ(merged.snippets[1], incoming.snippets[1]);
  // The profile comes from the current document even though the incoming one names a bank.
  EXPECT_EQ(merged.qrProfile.bankID, "VCB");
  // Importing what is already there adds nothing.
  EXPECT_EQ(mergeDocuments(merged, merged), merged);
}

// Triggers are compared without regard to case, and a taken one gets the lowest free suffix from
// _2 up while keeping its incoming spelling: with ;baogia and ;baogia_2 current, ;BaoGia becomes
// ;BaoGia_3. Names added earlier in the same merge count as taken too.
TEST(Merge, RenamesTakenTriggers) {
  struct Row {
    std::vector<std::string> current;
    std::vector<std::string> incoming;
    std::vector<std::string> added;
  };
  const Row rows[] = {
      {{";baogia"}, {";BaoGia"}, {";BaoGia_2"}},
      {{";baogia", ";baogia_2"}, {";BaoGia"}, {";BaoGia_3"}},
      {{";baogia"}, {"baogia"}, {";baogia_2"}},
      {{"baogia"}, {";BAOGIA"}, {";BAOGIA_2"}},  // current triggers get ";" for the compare
      {{}, {";a", ";A", ";a"}, {";a", ";A_2", ";a_3"}},
      {{";b"}, {"", ""}, {"", ""}},  // empty triggers are never renamed
      {{";a_2"}, {";a", ";a"}, {";a", ";a_3"}},
  };
  for (const Row& row : rows) {
    LibraryDocument current, incoming;
    int n = 0;
    // n runs on through both loops, so no incoming id equals a current one and each incoming
    // record reaches the trigger check.
    for (const auto& t : row.current) current.snippets.push_back(record(idOf(n++), t));
    for (const auto& t : row.incoming) incoming.snippets.push_back(record(idOf(n++), t));
    const LibraryDocument merged = mergeDocuments(current, incoming);
    std::vector<std::string> added;
    for (std::size_t i = row.current.size(); i < merged.snippets.size(); ++i) {
      added.push_back(merged.snippets[i].trigger);
    }
    SCOPED_TRACE(testing::PrintToString(row.incoming));
    EXPECT_EQ(added, row.added);
  }
}

TEST(Merge, AnotherToolsCodesCompareExactly) {
  LibraryDocument current, incoming;
  current.snippets = {record(idOf(0), ";alpha")};
  incoming.snippets = {record(idOf(1), ";Alpha"), record(idOf(2), ";alpha"),
                       record(idOf(3), "Alpha")};
  std::vector<std::string> added;
  for (const auto& r : mergeDocuments(current, incoming, CodeCase::exact).snippets) {
    added.push_back(r.trigger);
  }
  // Alpha first gains its ";" and then meets the ;Alpha added just before, so it becomes ;Alpha_2,
  // which does not clash with ;alpha_2 when case counts.
  EXPECT_EQ(added, (std::vector<std::string>{";alpha", ";Alpha", ";alpha_2", ";Alpha_2"}));
}

TEST(Merge, RefusesAddedTemplatesWithTooManyFields) {
  LibraryDocument current, incoming;
  std::string many;
  // The loop includes 16, which gives 17 distinct fields, one more than allowed.
  for (int i = 0; i <= 16; ++i) many += "{f" + std::to_string(i) + "}";
  current.snippets = {record(idOf(0), ";a")};
  current.snippets[0].text = many;  // already in the library: kept
  incoming.snippets = {record(idOf(1), ";b"), record(idOf(0), ";c")};
  incoming.snippets[1].text = many;  // a known id is skipped before any check
  EXPECT_EQ(mergeDocuments(current, incoming).snippets.size(), 2u);
  incoming.snippets[0].text = many;
  EXPECT_EQ(test::errorOf([&] { mergeDocuments(current, incoming); }), "Mau co qua 16 o can dien");
}

TEST(Merge, ClearsTakenHotkeySlots) {
  LibraryDocument current, incoming;
  current.snippets = {record(idOf(0), "", 3)};
  incoming.snippets = {record(idOf(1), "", 3), record(idOf(2), "", 4), record(idOf(3), "", 4),
                       record(idOf(4), "", 0)};
  const LibraryDocument merged = mergeDocuments(current, incoming);
  std::vector<int> slots;
  for (const auto& r : merged.snippets) slots.push_back(r.hotkeySlot);
  // The current record holds slot 3, so the first incoming one drops to 0. Of the two asking for
  // slot 4 the earlier keeps it. Slot 0 means no hotkey and may repeat.
  EXPECT_EQ(slots, (std::vector<int>{3, 0, 4, 0, 0}));
}

TEST(Merge, AtMost5000) {
  LibraryDocument current, incoming;
  for (int i = 0; i < 4000; ++i) current.snippets.push_back(record(idOf(i), ""));
  for (int i = 4000; i < 5000; ++i) incoming.snippets.push_back(record(idOf(i), ""));
  EXPECT_EQ(mergeDocuments(current, incoming).snippets.size(), 5000u);
  incoming.snippets.push_back(record(idOf(5000), ""));
  EXPECT_EQ(test::errorOf([&] { mergeDocuments(current, incoming); }), "Qua 5000 mau");
  // A known id does not count.
  incoming.snippets.back().id = idOf(0);
  EXPECT_EQ(mergeDocuments(current, incoming).snippets.size(), 5000u);
}

}  // namespace
}  // namespace quillmar
