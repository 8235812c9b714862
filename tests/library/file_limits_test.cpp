// Every save applies the reader's limits: just inside a limit the library is
// written and loads again; just outside, the reader's message is raised before
// anything is written, and the file and the live library stay as they were.
#include <gtest/gtest.h>

#include <functional>

#include "library/backup.h"
#include "library/library_file.h"
#include "library/snippet_id.h"
#include "library/template_model.h"
#include "test_support.h"

namespace quillmar {
namespace {

using test::errorOf;
using test::textSnippet;

constexpr char kPixelPng[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJg"
    "gg==";

Snippet withText(std::u16string text) { return textSnippet(u"t", u"", std::move(text)); }

// Stores both values unchecked, so a row can offer a save the pairs that the reader would refuse.
Snippet withPicture(std::string extension, std::string data) {
  Snippet s = textSnippet(u"t", u"", u"");
  s.fileExtension = std::move(extension);
  s.imageData = std::move(data);
  return s;
}

Snippet withSlot(std::int32_t slot) {
  Snippet s = withText(u"x");
  s.hotkeySlot = slot;
  return s;
}

Snippet withId(std::string id) {
  Snippet s = withText(u"x");
  s.id = std::move(id);
  return s;
}

// The list is made on demand, so the large texts and the lists of thousands exist only while their
// row is being tried.
struct Row {
  const char* what;
  std::function<SnippetList()> make;
  std::string message;  // "" = saves and loads
};

class FileLimitsTest : public testing::Test {
 protected:
  // The path is set first, so that the save below goes to the scratch folder. That save gives each
  // test a file on disk and one live snippet, which the edit at index 0 and the unchanged checks
  // rely on.
  void SetUp() override {
    setLibraryFilePath(dir.path / "library.json");
    resetLiveLibrary();
    replaceLibrary({withText(u"before")}, QrProfile{});
  }
  // The path and the live library outlast the fixture object, so both are cleared here, while the
  // scratch folder still exists.
  void TearDown() override {
    resetLiveLibrary();
    setLibraryFilePath({});
  }
  std::string fileBytes() const { return test::readBytes(dir.path / "library.json"); }

  // The file and the live list as they were, and no temporary file.
  void expectUnchanged(const std::string& bytes, const SnippetList& live) const {
    EXPECT_EQ(fileBytes(), bytes);
    EXPECT_EQ(*liveSnippets(), live);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
  }

  test::ScratchDir dir;
};

// A thousand of these are 1000 units but 2000 bytes, which shows that the limits count UTF-8 bytes
// and not UTF-16 units.
const std::u16string kUhorn = u"\u01B0";  // ư: two bytes in UTF-8

// The list as the reader gives it back: every trigger with its ";".
SnippetList asLoaded(SnippetList list) {
  for (Snippet& s : list) s.trigger = normalizeTrigger(s.trigger);
  return list;
}

std::u16string repeat(std::u16string_view unit, std::size_t n) {
  std::u16string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// A trigger is measured with the ";" it will get: 255 letters without it come to 256 bytes and
// fit, 256 letters come to 257 and do not. The refused text is 999,999 letters and one two-byte
// letter, so it has 1,000,001 bytes in only 1,000,000 units, and a check on units would let it
// through.
const Row kRows[] = {
    {"title of 2000 bytes",
     [] { return SnippetList{textSnippet(repeat(kUhorn, 1000), u"", u"x")}; }, ""},
    {"title of 2001 bytes",
     [] { return SnippetList{textSnippet(repeat(kUhorn, 1000) + u"a", u"", u"x")}; },
     "Mau qua dai"},
    {"trigger of 256 bytes",
     [] { return SnippetList{textSnippet(u"t", u";" + std::u16string(255, u'a'), u"x")}; }, ""},
    {"trigger of 257 bytes",
     [] { return SnippetList{textSnippet(u"t", u";" + std::u16string(256, u'a'), u"x")}; },
     "Mau qua dai"},
    {"trigger of 255 bytes without its ;",
     [] { return SnippetList{textSnippet(u"t", std::u16string(255, u'a'), u"x")}; }, ""},
    {"trigger of 256 bytes without its ;",
     [] { return SnippetList{textSnippet(u"t", std::u16string(256, u'a'), u"x")}; }, "Mau qua dai"},
    {"text of 1,000,000 bytes",
     [] { return SnippetList{withText(std::u16string(1'000'000, u'a'))}; }, ""},
    {"text of 1,000,001 bytes",
     [] { return SnippetList{withText(std::u16string(999'999, u'a') + kUhorn)}; }, "Mau qua dai"},
    {"hotkey slot 9", [] { return SnippetList{withSlot(9)}; }, ""},
    {"hotkey slot 10", [] { return SnippetList{withSlot(10)}; }, "Phim tat khong hop le"},
    {"hotkey slot -1", [] { return SnippetList{withSlot(-1)}; }, "Phim tat khong hop le"},
    {"picture", [] { return SnippetList{withPicture("png", kPixelPng)}; }, ""},
    {"picture extension PNG", [] { return SnippetList{withPicture("PNG", kPixelPng)}; },
     "Dinh dang anh khong ho tro"},
    {"picture without extension", [] { return SnippetList{withPicture("", kPixelPng)}; },
     "Dinh dang anh khong ho tro"},
    {"picture data not Base64", [] { return SnippetList{withPicture("png", "abc")}; },
     "Anh base64 khong hop le"},
    {"picture of no bytes", [] { return SnippetList{withPicture("png", "====")}; }, "Anh rong"},
    {"id not a UUID", [] { return SnippetList{withId("x")}; }, "Ma mau khong hop le"},
    {"ids differing in case",
     [] {
       // Ids are compared without regard to case, so these two count as a duplicate although each
       // is a valid UUID.
       return SnippetList{withId("0A1B2C3D-0000-4000-8000-00000000000A"),
                          withId("0a1b2c3d-0000-4000-8000-00000000000a")};
     },
     "Ma mau khong hop le"},
    {"5000 snippets", [] { return SnippetList(5000, withText(u"x")); }, ""},
    {"5001 snippets", [] { return SnippetList(5001, withText(u"x")); },
     "Ban sao luu khong duoc ho tro"},
};

TEST_F(FileLimitsTest, EveryLimitJustInsideAndJustOutside) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    // A row that saves leaves its list behind as the live library, so the state to compare with is
    // taken again for each row.
    const std::string bytes = fileBytes();
    const SnippetList live = *liveSnippets();
    const std::string error = errorOf([&] { replaceLibrary(row.make(), QrProfile{}); });
    EXPECT_EQ(error, row.message);
    if (!row.message.empty()) {
      expectUnchanged(bytes, live);
      continue;
    }
    // The reloaded list is compared with what the save left live rather than with the row's own
    // list, whose snippets may have no id yet.
    const SnippetList saved = *liveSnippets();
    // Emptying the live library first makes sure that the list compared below comes from the file
    // and is not left over from the save.
    resetLiveLibrary();
    EXPECT_EQ(errorOf([] { loadLibrary(); }), "");
    EXPECT_EQ(*liveSnippets(), asLoaded(saved));
  }
}

// The editor's path: one element changed; a refused save returns false.
TEST_F(FileLimitsTest, SnippetSavesAreRefusedBeforeWriting) {
  for (const Row& row : kRows) {
    const SnippetList list = row.make();
    // An edit at index 0 needs exactly one snippet, and rows that bring their own id are left to
    // the test above. This drops both id rows and the lists of 5000 and 5001.
    if (list.size() != 1 || !list[0].id.empty()) continue;
    SCOPED_TRACE(row.what);
    const std::string bytes = fileBytes();
    const SnippetList live = *liveSnippets();
    EXPECT_EQ(updateSnippetAt(0, list[0]), row.message.empty());
    if (row.message.empty()) {
      const SnippetList saved = *liveSnippets();
      loadLibrary();
      EXPECT_EQ(*liveSnippets(), asLoaded(saved));
    } else {
      expectUnchanged(bytes, live);
    }
  }
}

TEST_F(FileLimitsTest, QrProfileSaveChecksTheWholeLibrary) {
  // A list that was never saved (here set directly) is checked with the profile.
  setLiveSnippets({withSlot(12)});
  // The file still holds the list saved in SetUp, so it is valid while the live list, with slot
  // 12, is not.
  const std::string bytes = fileBytes();
  EXPECT_EQ(errorOf([] {
              saveQrProfile(QrProfile{"vcb", "1", "", "", "", true});
            }),
            "Phim tat khong hop le");
  EXPECT_EQ(fileBytes(), bytes);
  // The refusal is about the slot and not the bank, yet the new profile must not stay in memory
  // either.
  EXPECT_EQ(liveQrProfile(), QrProfile{});
}

SnippetRecord record(std::string id, std::string trigger) {
  SnippetRecord r;
  r.id = std::move(id);
  r.title = "t";
  r.text = "x";
  r.trigger = std::move(trigger);
  return r;
}

// A taken trigger gets "_2": at the end of the limit that would outgrow it.
TEST(MergeLimits, RenamedTriggerStaysWithinTheLimit) {
  // This is 256 bytes, exactly the limit, so "_2" would make it 258. The next one is 254 bytes,
  // and its suffix brings it to 256, the longest name still allowed.
  const std::string longest = ";" + std::string(255, 'a');
  const std::string fits = ";" + std::string(253, 'a');
  const auto merge = [](const std::string& trigger) {
    LibraryDocument current, incoming;
    // The two ids differ in their last digit, so the incoming record counts as new and reaches the
    // rename instead of being skipped.
    current.snippets = {record("0A1B2C3D-0000-4000-8000-00000000000A", trigger)};
    incoming.snippets = {record("0A1B2C3D-0000-4000-8000-00000000000B", trigger)};
    return mergeDocuments(current, incoming);
  };
  EXPECT_EQ(errorOf([&] { merge(longest); }), "Mau qua dai");
  LibraryDocument merged;
  EXPECT_EQ(errorOf([&] { merged = merge(fits); }), "");
  ASSERT_EQ(merged.snippets.size(), 2u);
  EXPECT_EQ(merged.snippets[1].trigger, fits + "_2");
  // The merged document also has to pass the check made before writing, so a renamed trigger
  // cannot block a later save.
  EXPECT_EQ(errorOf([&] { checkDocumentForWriting(merged); }), "");
}

TEST(LegacyLimits, FitCutsAtCharacterBoundaries) {
  struct CutRow {
    std::u16string title, trigger, text;
    std::size_t titleUnits, triggerUnits, textUnits;
  };
  const std::u16string emoji = u"\U0001F600";  // 4 bytes, 2 units
  const CutRow rows[] = {
      {repeat(kUhorn, 1001), u"", u"", 1000, 0, 0},
      {std::u16string(1999, u'a') + kUhorn, u"", u"", 1999, 0, 0},  // ư would end at 2001
      {std::u16string(1998, u'a') + kUhorn, u"", u"", 1999, 0, 0},  // ends at 2000: kept
      {u"", u";" + std::u16string(300, u'b'), u"", 0, 256, 0},
      {u"", std::u16string(300, u'b'), u"", 0, 255, 0},  // the reader adds ";"
      {u"", u"", std::u16string(999'997, u'c') + emoji, 0, 0, 999'997},
      {u"", u"", std::u16string(999'996, u'c') + emoji, 0, 0, 999'998},
      {u"", u"", std::u16string(999'999, u'c') + u"\xD800", 0, 0, 999'999},  // lone: 3 bytes
      {u"short", u";ok", u"text", 5, 3, 4},
  };
  for (const CutRow& r : rows) {
    Snippet s = textSnippet(r.title, r.trigger, r.text);
    fitToFileLimits(s);
    EXPECT_EQ(s.title.size(), r.titleUnits);
    EXPECT_EQ(s.trigger.size(), r.triggerUnits);
    EXPECT_EQ(s.text.size(), r.textUnits);
    EXPECT_EQ(errorOf([&] {
                SnippetList list{s};
                list[0].id = newSnippetId();
                checkDocumentForWriting(toDocument(list, QrProfile{}));
              }),
              "");
  }
}

}  // namespace
}  // namespace quillmar
