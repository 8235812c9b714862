/*
 * Exercises the live snippet library from conversion and editing to lookup, saving and loading.
 * The library is shared state, so the LiveLibraryTest fixture points it at a scratch file and
 * resets it around each test. updateSnippetAt, deleteSnippetAt, replaceLibrary and saveQrProfile
 * write that file, while setLiveSnippets and addSnippet change memory only. Round trips save, call
 * loadLibrary and compare the live state with a copy taken before. A failed save must leave both
 * the file and the live state as they were.
 */
#include <gtest/gtest.h>

#include <regex>

#include "library/library_file.h"
#include "library/placeholders.h"
#include "library/snippet_id.h"
#include "library/template_model.h"
#include "test_support.h"

namespace quillmar {
namespace {

using test::errorOf;

// Checks the shape only: upper-case hex digits in groups of 8-4-4-4-12. regex_match must cover the
// whole string, so extra characters fail. The static pattern is compiled once.
bool isUpperUuid(const std::string& id) {
  static const std::regex pattern("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  return std::regex_match(id, pattern);
}

using test::textSnippet;

TEST(SnippetId, FreshUpperCaseUuids) {
  const std::string a = newSnippetId();
  const std::string b = newSnippetId();
  EXPECT_TRUE(isUpperUuid(a)) << a;
  EXPECT_TRUE(isUpperUuid(b)) << b;
  EXPECT_NE(a, b);
}

TEST(Conversions, EmptyDocumentGivesOneBlankSnippetWithId) {
  const std::vector<Snippet> list = fromDocument({});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(hasContent(list[0]));
  EXPECT_TRUE(isUpperUuid(list[0].id));
  EXPECT_EQ(list[0].title, u"");
}

TEST(Conversions, InvalidUtf8TextBecomesEmpty) {
  LibraryDocument d;
  // The text ends in a UTF-8 lead byte with no continuation byte. That one broken sequence empties
  // the whole text, while the title of the same snippet is kept.
  d.snippets.push_back({"ok", ";a", "bad \xC3", "ID", "", "", false, false, 0});
  const std::vector<Snippet> list = fromDocument(d);
  EXPECT_EQ(list[0].title, u"ok");
  EXPECT_EQ(list[0].text, u"");
}

TEST(Conversions, HasContent) {
  // Text, a picture or the QR flag counts as content; a title and a code do not. The picture is
  // cleared again before the flag is set, so the last check rests on the flag alone.
  Snippet s = textSnippet(u"title", u";code", u"");
  EXPECT_FALSE(hasContent(s));
  s.imageData = "AAAA";
  EXPECT_TRUE(hasContent(s));
  s.imageData.clear();
  s.dynamicQR = true;
  EXPECT_TRUE(hasContent(s));
}

// Live library backed by library.json in a scratch folder.
class LiveLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The setter returns the function it replaces, so passing null is only a way to read the
    // current one. The next line puts it back at once, before anything can try to save.
    realReplace = setReplaceFileForTesting(nullptr);
    setReplaceFileForTesting(realReplace);
    setLibraryFilePath(dir.path / "library.json");
    resetLiveLibrary();
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, so a failing replace function installed by one
    // test does not reach the next.
    setReplaceFileForTesting(realReplace);
    resetLiveLibrary();
    setLibraryFilePath({});
  }
  // Whole file as raw bytes, for exact comparison before and after a failed save. A missing file
  // reads as an empty string.
  std::string fileBytes() const { return test::readBytes(dir.path / "library.json"); }

  // GoogleTest builds a new fixture object for each test, so each one gets its own empty folder,
  // removed when the fixture is destroyed.
  test::ScratchDir dir;
  ReplaceFileFn realReplace = nullptr;
};

TEST_F(LiveLibraryTest, StartsWithTwentyBlankSnippets) {
  EXPECT_EQ(liveSnippets()->size(), 20u);
  EXPECT_EQ(liveQrProfile(), QrProfile{});
  EXPECT_TRUE(liveQrProfile().randomMemo);
}

TEST_F(LiveLibraryTest, SaveGivesAnIdOnceAndWritesTheFile) {
  ASSERT_TRUE(updateSnippetAt(2, textSnippet(u"Báo giá", u";baogia", u"Giá {gia}")));
  const std::string id = snapshotLibrary().snippets[2].id;
  EXPECT_TRUE(isUpperUuid(id));
  // The edit starts from a snapshot and so carries the id back in. Saving must keep that id, not
  // issue another.
  Snippet again = snapshotLibrary().snippets[2];
  again.text = u"Giá mới";
  ASSERT_TRUE(updateSnippetAt(2, again));
  EXPECT_EQ(snapshotLibrary().snippets[2].id, id);

  // The 19 blanks were written with ids too, so the file loads again as it is live.
  const std::vector<Snippet> live = snapshotLibrary().snippets;
  // Replaces the live list with what the file holds. The copy taken just above makes the next
  // check a comparison of memory with file.
  loadLibrary();
  EXPECT_EQ(*liveSnippets(), live);
  EXPECT_EQ((*liveSnippets())[2].text, u"Giá mới");
  EXPECT_EQ((*liveSnippets())[2].id, id);
  // The 20 starting snippets have indexes 0 to 19. Index 20 is one past the end, and the call
  // returns false instead of appending.
  EXPECT_FALSE(updateSnippetAt(20, again));  // outside the list
}

TEST_F(LiveLibraryTest, DecomposedTemplatesSaveTitlesComposedAndPasteAsWritten) {
  // Accents are written as separate combining marks after their letters. Titles must come back
  // with the marks merged into single characters, but the text must keep this exact sequence.
  const std::u16string text = u"Tie\u0302\u0301ng Vie\u0323\u0302t";
  ASSERT_TRUE(updateSnippetAt(0, textSnippet(u"Ba\u0309ng gia\u0301", u";bg", text)));
  // The second title is only half composed: ê is already one character and the acute accent still
  // follows it. It must come out as ế all the same.
  replaceLibrary({snapshotLibrary().snippets[0], textSnippet(u"Hu\u00EA\u0301", u";hue", text)},
                 {});
  loadLibrary();
  const std::vector<Snippet> live = *liveSnippets();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].title, u"Bảng giá");
  EXPECT_EQ(live[1].title, u"Huế");
  EXPECT_EQ(live[0].text, text);  // pasted as written
  // Search ignores accents and case and looks in the text as well as the title: tieng is found in
  // both texts, bang gia only in the first title. The results are positions in the list.
  EXPECT_EQ(searchSnippets(live, u"tieng"), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(searchSnippets(live, u"bang gia"), (std::vector<std::size_t>{0}));
  ASSERT_TRUE(findByTrigger(u";hue"));
  EXPECT_EQ(findByTrigger(u";hue")->text, text);
}

TEST_F(LiveLibraryTest, EveryFieldSurvivesSaveAndLoad) {
  // The CRLF and the emoji, which takes two UTF-16 units, must both survive the trip through UTF-8
  // JSON unchanged.
  Snippet full = textSnippet(u"Chào khách", u";chao", u"Chào {ten_khach},\r\nĐơn {ma_don} 🙂");
  full.imageData =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJg"
      "gg==";
  full.fileExtension = "png";
  full.quickReply = true;
  full.hotkeySlot = 1;
  Snippet qr = textSnippet(u"QR", u";qr", u"");
  qr.dynamicQR = true;
  qr.hotkeySlot = 9;
  setLiveSnippets({full, qr});
  const QrProfile profile{"vcb", "0123456789", "NGUYỄN VĂN A", "50000", "Cảm ơn anh", false};
  saveQrProfile(profile);  // writes the whole library
  // Taken after the save, so the ids in it are the ones in the file.
  const LibrarySnapshot before = snapshotLibrary();
  // A saved snippet always has an id: the reader refuses a file with an empty one.
  EXPECT_TRUE(isUpperUuid(before.snippets[0].id));

  // Clears memory first, so the values compared below can only come from the file.
  resetLiveLibrary();
  loadLibrary();
  EXPECT_EQ(*liveSnippets(), before.snippets);
  EXPECT_EQ(liveQrProfile(), profile);
}

TEST_F(LiveLibraryTest, FailedSavesChangeNothing) {
  // One good save first, so there is a file whose bytes can be compared after the failures.
  ASSERT_TRUE(updateSnippetAt(0, textSnippet(u"Một", u";mot", u"1")));
  const std::string bytes = fileBytes();
  const LibrarySnapshot before = snapshotLibrary();

  // The final move fails.
  setReplaceFileForTesting(
      [](const std::filesystem::path&, const std::filesystem::path&) { return false; });
  // A save writes library.json.tmp and then moves it over library.json, so a failed move leaves
  // the old file whole. Updating and deleting report this by returning false, while saveQrProfile
  // and replaceLibrary raise an error.
  EXPECT_FALSE(updateSnippetAt(0, textSnippet(u"Hai", u";hai", u"2")));
  EXPECT_FALSE(deleteSnippetAt(0));
  EXPECT_EQ(errorOf([] {
              saveQrProfile({"970436", "123456", "", "", "", false});
            }),
            "Khong luu duoc file");
  EXPECT_EQ(errorOf([] { replaceLibrary({}, {}); }), "Khong luu duoc file");
  EXPECT_EQ(fileBytes(), bytes);
  EXPECT_EQ(snapshotLibrary().snippets, before.snippets);
  EXPECT_EQ(snapshotLibrary().profile, before.profile);

  // The temporary file cannot be written.
  setReplaceFileForTesting(realReplace);
  std::filesystem::remove(dir.path / "library.json.tmp");  // left by the failed move
  // A folder under the temporary file's name cannot be opened for writing, so the save now fails
  // one step earlier, with a different message. The leftover file had to go first because it held
  // that name.
  std::filesystem::create_directory(dir.path / "library.json.tmp");
  EXPECT_FALSE(updateSnippetAt(0, textSnippet(u"Hai", u";hai", u"2")));
  EXPECT_EQ(errorOf([] { saveQrProfile({}); }), "Khong ghi duoc file");
  EXPECT_EQ(fileBytes(), bytes);
  EXPECT_EQ(snapshotLibrary().snippets, before.snippets);
  EXPECT_EQ(snapshotLibrary().profile, before.profile);
}

TEST_F(LiveLibraryTest, DeleteLeavesABlankWithANewId) {
  ASSERT_TRUE(updateSnippetAt(0, textSnippet(u"Một", u";mot", u"1")));
  ASSERT_TRUE(updateSnippetAt(1, textSnippet(u"Hai", u";hai", u"2")));
  const std::string oldId = snapshotLibrary().snippets[0].id;
  // Deleting blanks the slot in place. The list stays at 20 entries and index 0 is the blank, so
  // Hai does not move down from index 1.
  ASSERT_TRUE(deleteSnippetAt(0));
  const Snippet blank = snapshotLibrary().snippets[0];
  EXPECT_FALSE(hasContent(blank));
  EXPECT_EQ(blank.title, u"");
  EXPECT_TRUE(isUpperUuid(blank.id));
  EXPECT_NE(blank.id, oldId);
  EXPECT_EQ(snapshotLibrary().snippets.size(), 20u);
  EXPECT_FALSE(findByTrigger(u";mot"));
  // Index 0 is free again and comes first.
  EXPECT_EQ(addSnippet(), 0u);
}

TEST_F(LiveLibraryTest, AddReusesEmptySnippetsThenAppendsUpTo5000) {
  // Index 1 has a title and a code but no content, so it counts as free and is reused. Once it
  // gets text below, no slot is free and the next add appends at index 3.
  SnippetList list(3, textSnippet(u"t", u"", u"x"));
  list[1] = textSnippet(u"only a title", u";code", u"");
  setLiveSnippets(list);
  EXPECT_EQ(addSnippet(), 1u);
  list[1] = textSnippet(u"only a title", u";code", u"y");
  setLiveSnippets(list);
  // Holds on to the published list while addSnippet appends. The append must publish a new list,
  // so this one still has 3 entries.
  const std::shared_ptr<const SnippetList> before = liveSnippets();
  EXPECT_EQ(addSnippet(), 3u);
  EXPECT_EQ(liveSnippets()->size(), 4u);
  Snippet appended = (*liveSnippets())[3];
  EXPECT_EQ(appended.id.size(), 36u);  // with its id, for a backup made before any save
  // The id is different on each run, so it is cleared before comparing the rest with a default
  // snippet.
  appended.id.clear();
  EXPECT_EQ(appended, Snippet{});
  EXPECT_EQ(before->size(), 3u);  // a list once published never changes
  EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json"));  // nothing saved

  // Each of the 5000 has content, so no slot can be reused and adding would need number 5001.
  setLiveSnippets(SnippetList(5000, textSnippet(u"t", u"", u"x")));
  EXPECT_EQ(errorOf([] { addSnippet(); }), "Toi da 5000 mau");
  EXPECT_EQ(liveSnippets()->size(), 5000u);
}

TEST_F(LiveLibraryTest, LookupByTriggerAndHotkey) {
  SnippetList list = {textSnippet(u"a", u";baogia", u"A"), textSnippet(u"b", u";BaoGia", u"B"),
                      textSnippet(u"c", u";dup", u"C"),    textSnippet(u"d", u";dup", u"D"),
                      textSnippet(u"e", u";empty", u""),   textSnippet(u"f", u"", u"F")};
  // Two snippets share slot 2 on purpose. The first of them has no content, yet it must win over
  // the later one that has.
  list[4].hotkeySlot = 2;
  list[5].hotkeySlot = 2;
  list[1].hotkeySlot = 5;
  setLiveSnippets(list);

  ASSERT_TRUE(findByTrigger(u";baogia"));
  EXPECT_EQ(findByTrigger(u";baogia")->text, u"A");
  EXPECT_EQ(findByTrigger(u";BaoGia")->text, u"B");  // case-sensitive
  EXPECT_FALSE(findByTrigger(u";BAOGIA"));
  EXPECT_FALSE(findByTrigger(u"baogia"));
  EXPECT_FALSE(findByTrigger(u";dup"));    // two matches expand nothing
  EXPECT_FALSE(findByTrigger(u";empty"));  // no content
  // A hotkey finds the first holder, content or not.
  ASSERT_TRUE(findByHotkey(2));
  EXPECT_EQ(findByHotkey(2)->title, u"e");
  EXPECT_EQ(findByHotkey(5)->title, u"b");
  EXPECT_FALSE(findByHotkey(7));
}

TEST_F(LiveLibraryTest, TriggerRules) {
  setLiveSnippets({textSnippet(u"a", u";baogia", u"A"), textSnippet(u"b", u"", u"B")});
  struct Row {
    std::u16string typed;
    std::u16string normalized;
    const EditorMessage* message;
  };
  // The leading semicolon comes on top: 63 letters give a code of 64 characters, which is
  // accepted, and 64 letters give 65, which is refused.
  const std::u16string max(63, u'x');
  const std::u16string tooLong(64, u'x');
  const Row rows[] = {
      {u";Bao_gia2", u";Bao_gia2", nullptr},
      {u"chao", u";chao", nullptr},
      {u"", u"", nullptr},
      {u";BaoGia", u";BaoGia", nullptr},  // differs only by case: allowed
      {max, u";" + max, nullptr},
      {tooLong, u";" + tooLong, &kTriggerFormatMessage},
      {u";", u";", &kTriggerFormatMessage},
      {u";bao gia", u";bao gia", &kTriggerFormatMessage},
      {u";bao;gia", u";bao;gia", &kTriggerFormatMessage},
      {u";giá", u";giá", &kTriggerFormatMessage},
      {u";baogia", u";baogia", &kTriggerTakenMessage},
      {u"baogia", u";baogia", &kTriggerTakenMessage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(row.typed).size()));
    // Normalizing only puts a semicolon in front when the code is not empty and lacks one. Bad
    // characters stay in, for validateTrigger to report. So baogia becomes ;baogia and is then
    // found to be taken.
    const std::u16string code = normalizeTrigger(row.typed);
    EXPECT_EQ(code, row.normalized);
    // The second argument is the index of the snippet being edited. Snippet 1 has no code of its
    // own, so ;baogia clashes with snippet 0; the check after the loop asks for snippet 0 itself.
    const auto message = validateTrigger(code, 1);
    if (row.message == nullptr) {
      EXPECT_FALSE(message) << message->text;
    } else {
      ASSERT_TRUE(message);
      EXPECT_EQ(message->text, row.message->text);
      EXPECT_EQ(message->caption, row.message->caption);
    }
  }
  EXPECT_FALSE(validateTrigger(u";baogia", 0));  // its own code
}

TEST_F(LiveLibraryTest, SavePreconditionAndHotkeyRule) {
  SnippetList list = {textSnippet(u"a", u"", u"A"), textSnippet(u"b", u"", u"B")};
  list[0].hotkeySlot = 3;
  setLiveSnippets(list);
  // Arguments are the slot and the index of the snippet that wants it. Snippet 0 holds slot 3, so
  // snippet 1 is refused while snippet 0 may keep it.
  EXPECT_EQ(checkHotkeySlot(3, 1)->text, "Phím tắt này đã được gán cho mẫu khác.");
  EXPECT_EQ(checkHotkeySlot(3, 1)->caption, "Phím tắt");
  EXPECT_FALSE(checkHotkeySlot(3, 0));
  EXPECT_FALSE(checkHotkeySlot(4, 1));
  EXPECT_FALSE(checkHotkeySlot(0, 0));

  EXPECT_FALSE(checkSnippetForSave(textSnippet(u"t", u"", u"x")));
  // A title and a code are not enough without content. Further down, content without a title is
  // refused too.
  const auto missing = checkSnippetForSave(textSnippet(u"t", u";code", u""));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->text, "Nhập tên mẫu và nội dung, ảnh hoặc chọn QR trước khi lưu.");
  EXPECT_EQ(missing->caption, "Lưu mẫu");
  EXPECT_TRUE(checkSnippetForSave(textSnippet(u"", u"", u"x")));
  std::u16string fields;
  // The letters a to p give exactly 16 different fields, the most allowed. Adding {q} makes 17.
  for (char16_t c = u'a'; c <= u'p'; ++c) fields += u"{" + std::u16string(1, c) + u"}";
  EXPECT_FALSE(checkSnippetForSave(textSnippet(u"t", u"", fields)));  // 16
  const auto many = checkSnippetForSave(textSnippet(u"t", u"", fields + u"{q}"));
  ASSERT_TRUE(many);
  EXPECT_EQ(many->text, "Mẫu có quá 16 ô cần điền. Hãy bớt ô {…} để biểu mẫu vừa màn hình.");
}

TEST_F(LiveLibraryTest, LoadingAnEmptyLibraryGivesOneBlank) {
  // The file is valid but holds no snippets. Loading still leaves one blank entry with an id, as
  // fromDocument does for an empty document.
  writeJsonAtomically(libraryFilePath(), buildLibraryJson({}));
  loadLibrary();
  ASSERT_EQ(liveSnippets()->size(), 1u);
  EXPECT_TRUE(isUpperUuid((*liveSnippets())[0].id));
}

}  // namespace
}  // namespace quillmar
