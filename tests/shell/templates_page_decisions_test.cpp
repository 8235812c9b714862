// The templates page's decisions: listing, highlight, editor texts, the
// unsaved-changes comparison and what a save refuses.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "library/placeholders.h"
#include "library/template_model.h"
#include "shell/templates_page_decisions.h"
#include "tests/snippet_text.h"

namespace quillmar {
namespace {

using test::textSnippet;

// 20 snippets of which only the 8th and the 18th have content.
std::vector<Snippet> twoFilled() {
  // The positions 7 and 17 count from zero and reappear as bare numbers in the tests below, so
  // moving an entry here changes their expected results.
  std::vector<Snippet> list(20);
  list[7] = textSnippet(u"Báo giá sản phẩm", u";baogia", u"Giá hôm nay là…");
  list[17] = textSnippet(u"Giao hàng", u";giao", u"Ngày mai giao hàng nhé.");
  return list;
}

TEST(TemplateList, ListsOnlySnippetsWithContentInLibraryOrder) {
  std::vector<Snippet> list = twoFilled();
  auto listed = searchSnippets(list, u"");
  EXPECT_EQ(listed, (std::vector<std::size_t>{7, 17}));
  EXPECT_EQ(listPositionOf(listed, 17), 1);  // the 18th current: highlight on line 2
  EXPECT_EQ(countText(listed.size()), u"2 mẫu");

  list[7].text.clear();
  listed = searchSnippets(list, u"");
  EXPECT_EQ(listed, (std::vector<std::size_t>{17}));
  EXPECT_EQ(listPositionOf(listed, 17), 0);

  list[17].text.clear();
  listed = searchSnippets(list, u"");
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(listPositionOf(listed, 17), -1);
  EXPECT_EQ(countText(0), u"0 mẫu");
}

TEST(TemplateList, SearchFiltersWithoutMovingTheCurrentTemplate) {
  const std::vector<Snippet> list = twoFilled();
  struct Case {
    std::u16string query;
    std::vector<std::size_t> listed;
    int highlightOf8th;
  };
  // Queries typed without Vietnamese marks still match: "bao gia" finds "Báo giá sản phẩm". The
  // last column is the line of snippet 7, or -1 when the query hides it.
  const Case cases[] = {
      {u"bao gia", {7}, 0},
      {u"ngay mai", {17}, -1},  // found by its text, not its title; the 8th is filtered out
      {u"khong co", {}, -1},
      {u"", {7, 17}, 0},
  };
  for (const Case& c : cases) {
    // Narrowing unit by unit garbles anything beyond ASCII, which is acceptable because the string
    // only labels a failure.
    SCOPED_TRACE(std::string(c.query.begin(), c.query.end()));
    const auto listed = searchSnippets(list, c.query);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(listPositionOf(listed, 7), c.highlightOf8th);
  }
}

TEST(TemplateList, SearchIndexListsWhatTheSearchRuleMatches) {
  std::vector<Snippet> list = twoFilled();
  // Becomes index 20. Its capitals with marks check that both case and marks are folded, including
  // Đ to d.
  list.push_back(textSnippet(u"ĐƯỜNG", u";duong", u"Giao Tận Nơi"));
  list.push_back(textSnippet(u"Chỉ tiêu đề", u";rong", u""));  // no content: never listed
  const SearchIndex index = buildSearchIndex(list);
  for (std::u16string query : {u"", u"bao", u"BAO GIA", u"duong", u"đường", u"tan noi", u";giao",
                               u"a ;", u"rong", u" ", u"khong co"}) {
    SCOPED_TRACE(std::string(query.begin(), query.end()));
    // searchSnippets serves as the reference: the prebuilt index has to give the same indices in
    // the same order for each query, the empty one and a single space included.
    EXPECT_EQ(filterTemplates(index, query), searchSnippets(list, query));
  }
  // Agreement alone would also hold if both functions missed the same snippet, so one answer is
  // fixed by hand.
  EXPECT_EQ(filterTemplates(index, u"duong"), (std::vector<std::size_t>{20}));
}

TEST(TemplateList, PositionsOutsideTheListMapToNoSnippet) {
  const std::vector<std::size_t> listed{7, 17};
  EXPECT_EQ(snippetAtPosition(listed, 0), 7);
  EXPECT_EQ(snippetAtPosition(listed, 1), 17);
  EXPECT_EQ(snippetAtPosition(listed, 2), -1);
  EXPECT_EQ(snippetAtPosition(listed, -1), -1);  // LB_ERR
}

TEST(TemplateList, ItemLinesAndEditorTexts) {
  // The same snippet is changed step by step down to the hotkey, so each block of expectations
  // depends on the ones before it.
  Snippet s = textSnippet(u"", u";chao", u"Xin chào");
  EXPECT_EQ(listTitle(s), u";chao");  // no title: the trigger on both lines
  EXPECT_EQ(listSecondLine(s), u";chao");
  EXPECT_EQ(pictureStatusLabel(s), u"Chưa đính kèm ảnh");
  EXPECT_EQ(editorStatusText(s), u"Văn bản · Sửa xong bấm Lưu mẫu.");

  s.imageData = "iVBORw0KGgo=";
  EXPECT_EQ(listSecondLine(s), u";chao · Ảnh");
  EXPECT_EQ(pictureStatusLabel(s), u"Đã đính kèm ảnh · Được lưu cùng mẫu");
  EXPECT_EQ(editorStatusText(s), u"Văn bản + ảnh · Sửa xong bấm Lưu mẫu.");

  // The picture is still attached at this point, yet all three texts speak of the QR code only.
  s.dynamicQR = true;  // QR wins over the picture
  s.hotkeySlot = 3;
  EXPECT_EQ(listSecondLine(s), u";chao · QR");
  EXPECT_EQ(pictureStatusLabel(s), u"Tạo QR mới mỗi lần dán.");
  EXPECT_EQ(editorStatusText(s), u"QR chuyển khoản · Ctrl+Alt+3 · Sửa xong bấm Lưu mẫu.");

  // Slot 0 stands for no hotkey.
  EXPECT_EQ(hotkeyButtonText(0), u"Chưa gán  ▾");
  EXPECT_EQ(hotkeyButtonText(9), u"Ctrl + Alt + 9  ▾");
  EXPECT_EQ(qrButtonText(true), u"QR · Đang bật");
  EXPECT_EQ(qrButtonText(false), u"QR chuyển khoản");
}

TEST(TemplateList, DraftDiffersByTextsAndDraftOptions) {
  Snippet stored = textSnippet(u"Báo giá", u";baogia", u"Giá");
  stored.hotkeySlot = 2;
  const EditorTexts same{stored.title, stored.trigger, stored.text};
  EXPECT_FALSE(draftDiffers(stored, stored, same));

  EditorTexts noSemicolon = same;
  noSemicolon.trigger = u"baogia";  // the ";" is added only on save: a change
  EXPECT_TRUE(draftDiffers(stored, stored, noSemicolon));
  EditorTexts spaced = same;
  spaced.title += u" ";  // exactly as typed, no trimming
  EXPECT_TRUE(draftDiffers(stored, stored, spaced));

  // The texts stay equal from here on, and the draft is reset from stored before each change, so
  // every expectation rests on a single differing option.
  Snippet draft = stored;
  draft.hotkeySlot = 0;
  EXPECT_TRUE(draftDiffers(stored, draft, same));
  draft = stored;
  draft.dynamicQR = true;
  EXPECT_TRUE(draftDiffers(stored, draft, same));
  draft = stored;
  draft.imageData = "AAAA";
  EXPECT_TRUE(draftDiffers(stored, draft, same));
  draft = stored;
  draft.quickReply = true;  // not an editor option
  EXPECT_FALSE(draftDiffers(stored, draft, same));
}

// Replaces the shared live snippet list for each test and puts the old one back afterwards.
// Without that, results would depend on whichever test ran before.
class PrepareSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lock covers only the swap and is released when SetUp ends, so the test bodies call
    // prepareSave without holding it.
    std::lock_guard lock(libraryMutex());
    // Holding this pointer keeps the earlier list alive after it has been replaced.
    saved_ = liveSnippets();
    // Index 1 alone has a trigger. Saving to index 0 can therefore clash with ";baogia", while
    // saving to index 1 meets only its own.
    SnippetList list(3);
    list[1] = textSnippet(u"Khác", u";baogia", u"x");
    setLiveSnippets(std::move(list));
  }
  void TearDown() override {
    std::lock_guard lock(libraryMutex());
    setLiveSnippets(*saved_);
  }
  std::shared_ptr<const SnippetList> saved_;
};

TEST_F(PrepareSave, TriggerFormThenUniqueness) {
  struct Case {
    std::u16string typed;
    std::u16string stored;  // empty when refused
    // An empty caption marks a row that must be accepted. The stored column can't tell, since a
    // snippet with no trigger is accepted with an empty one too.
    std::string_view caption;
  };
  // 64 units with the semicolon is the longest trigger accepted; a row below adds one more letter
  // and is refused.
  const std::u16string sixtyFour = u";" + std::u16string(63, u'a');
  const Case cases[] = {
      {u"baogia2", u";baogia2", ""},
      {u";a", u";a", ""},
      {sixtyFour, sixtyFour, ""},
      {u";BAOGIA", u";BAOGIA", ""},  // letter case makes another trigger
      {u"", u"", ""},                // no trigger at all
      {u";", u"", kTriggerFormatMessage.caption},
      {u";bao;gia", u"", kTriggerFormatMessage.caption},
      {u";bao gia", u"", kTriggerFormatMessage.caption},
      {u";báo", u"", kTriggerFormatMessage.caption},
      {sixtyFour + u"a", u"", kTriggerFormatMessage.caption},
      {u"baogia", u"", kTriggerTakenMessage.caption},  // normalised first, then taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    const auto result = prepareSave(textSnippet(u"Tên", c.typed, u"Nội dung"), 0);
    if (c.caption.empty()) {
      // std::get throws on the wrong alternative, so the ASSERT has to stop the test first.
      ASSERT_TRUE(std::holds_alternative<Snippet>(result));
      EXPECT_EQ(std::get<Snippet>(result).trigger, c.stored);
    } else {
      ASSERT_TRUE(std::holds_alternative<EditorMessage>(result));
      EXPECT_EQ(std::get<EditorMessage>(result).caption, c.caption);
    }
  }
}

TEST_F(PrepareSave, TitleAndContentAreNeeded) {
  // The QR option counts as content on its own, so an empty text is no obstacle here.
  Snippet qrOnly = textSnippet(u"Chuyển khoản", u"", u"");
  qrOnly.dynamicQR = true;
  EXPECT_TRUE(std::holds_alternative<Snippet>(prepareSave(qrOnly, 0)));
  EXPECT_TRUE(std::holds_alternative<Snippet>(prepareSave(textSnippet(u"T", u"", u"x"), 0)));

  // One lacks a title, the other content. Their trigger is well formed and free, so the refusal
  // can't come from the trigger checks.
  const Snippet refused[] = {textSnippet(u"", u";ma", u"Nội dung"),
                             textSnippet(u"Tên", u";ma", u"")};
  for (const Snippet& s : refused) {
    const auto result = prepareSave(s, 0);
    ASSERT_TRUE(std::holds_alternative<EditorMessage>(result));
    EXPECT_EQ(std::get<EditorMessage>(result).caption, kNothingToSaveMessage.caption);
  }
  // The own trigger of the snippet being saved is no clash.
  EXPECT_TRUE(std::holds_alternative<Snippet>(prepareSave(textSnippet(u"K", u";baogia", u"y"), 1)));
}

TEST(DeleteQuestion, TheAnswerActsOnlyOnTheTemplateItAskedAbout) {
  std::vector<Snippet> before = twoFilled();
  before[7].id = "7A1D3C0E-0000-4000-8000-000000000007";
  before[17].id = "7A1D3C0E-0000-4000-8000-000000000017";
  // The question remembers both the index and the id. An index alone could point at a different
  // template once the list has changed.
  const std::string asked = before[7].id;
  struct Row {
    const char* what;
    std::size_t askedIndex;
    std::string askedId;
    std::size_t current;
    std::size_t liveSize;  // the live list cut to this length
    std::string idNowAt3;  // the 4th snippet's id now; empty = as before
    bool deletes;
  };
  // In the third row the index still equals the current one, but snippet 17 carries another id
  // than the one asked about. In the fourth, index 7 lies beyond a list of 5 and has to be
  // refused. Two empty ids at the same index count as the same unsaved template, until it gains an
  // id.
  const Row rows[] = {
      {"nothing changed", 7, asked, 7, 20, "", true},
      {"another template chosen meanwhile", 7, asked, 17, 20, "", false},
      {"same place, another template (import, delete)", 17, asked, 17, 20, "", false},
      {"the list became shorter (import)", 7, asked, 7, 5, "", false},
      {"a never-saved template, still unsaved", 3, "", 3, 20, "", true},
      {"it was saved meanwhile and got its id", 3, "", 3, 20, "0F0E", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh copy per row keeps a shortened list or a changed id from reaching the next row. The
    // shortest has 5 entries, so index 3 exists in all of them.
    std::vector<Snippet> live(before.begin(),
                              before.begin() + static_cast<std::ptrdiff_t>(row.liveSize));
    if (!row.idNowAt3.empty()) live[3].id = row.idNowAt3;
    EXPECT_EQ(deleteTargetUnchanged(row.askedIndex, row.askedId, row.current, live), row.deletes);
  }
}

TEST(PlaceholderName, AsciiLetterThenLettersDigitsUnderscore) {
  // Digits and underscores are allowed only after the first letter, so "ma_don2" passes while
  // "2ma" and "_ten" fail. Letters with marks, spaces, hyphens and braces are refused anywhere in
  // the name.
  const std::pair<std::u16string, bool> cases[] = {
      {u"ten_khach", true}, {u"ma_don2", true},    {u"A", true},     {u"2ma", false},
      {u"mã_đơn", false},   {u"ten khach", false}, {u" ten", false}, {u"ten-khach", false},
      {u"", false},         {u"a}b{x", false},     {u"ten}", false}, {u"_ten", false},
  };
  for (const auto& [name, valid] : cases) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_EQ(isPlaceholderName(name), valid);
  }
}

}  // namespace
}  // namespace quillmar
