#include <gtest/gtest.h>

#include "dialogs/picker.h"
#include "library/placeholders.h"
#include "tests/snippet_text.h"

namespace quillmar {
namespace {

constexpr auto snippet = test::textSnippet;

std::vector<Snippet> library() {
  std::vector<Snippet> l = {
      snippet(u"Báo giá", u";baogia", u"Giá {gia}"),       // 0
      snippet(u"Chào", u";chao", u"Gửi anh BÁO GIÁ mới"),  // 1: in the text
      snippet(u"", u"", u""),                              // 2: blank, never listed
      snippet(u"Ảnh", u";anh", u""),                       // 3: picture only
      snippet(u"QR", u"", u""),                            // 4: QR flag only
      snippet(u"Báo giá cũ", u";bg", u""),                 // 5: nothing to paste
      snippet(u"Đặt hàng", u";dathang", u"Đơn {ma}"),      // 6
  };
  l[3].imageData = "iVBORw0KGgo=";
  l[3].fileExtension = "png";
  l[4].dynamicQR = true;
  return l;
}

TEST(PickerResults, AccentFreeSearchOverContentTemplates) {
  struct Row {
    std::u16string query;
    std::vector<std::size_t> want;
  };
  const Row rows[] = {
      {u"", {0, 1, 3, 4, 6}}, {u"bao gia", {0, 1}}, {u"BÁO GIÁ", {0, 1}},
      {u"bao  gia", {}},  // as typed, not trimmed or squeezed
      {u" bao", {1}},     // the space before "BÁO" in the text
      {u";chao", {1}},        {u"dat hang", {6}},   {u"dd", {}},  // đ folds to d once
      {u"{ma}", {6}},         {u"khong co", {}},    {u"qr", {4}},
  };
  const std::vector<Snippet> l = library();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.query.begin(), row.query.end()));
    EXPECT_EQ(searchSnippets(l, row.query), row.want);
  }
}

TEST(PickerResults, LineIsTitleFourSpacesTrigger) {
  EXPECT_EQ(pickerLine(snippet(u"Báo giá", u";baogia", u"x")), u"Báo giá    ;baogia");
  EXPECT_EQ(pickerLine(snippet(u"QR", u"", u"")), u"QR    ");
}

TEST(PickerSelection, ArrowsMoveOneLineClamped) {
  struct Row {
    int current, count, step, want;
  };
  const Row rows[] = {
      {0, 5, +1, 1},  {3, 5, +1, 4},  {4, 5, +1, 4},  // Down on the last line stays
      {4, 5, -1, 3},  {0, 5, -1, 0},                  // Up on the first line stays
      {-1, 5, +1, 0}, {-1, 5, -1, 0},                 // nothing selected: the first line
      {0, 1, +1, 0},  {0, 1, -1, 0},  {-1, 0, +1, -1}, {-1, 0, -1, -1},  // empty list
      {7, 5, -1, 0},                                                     // stale position
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.current) + " of " + std::to_string(row.count) + " step " +
                 std::to_string(row.step));
    EXPECT_EQ(movePickerSelection(row.current, row.count, row.step), row.want);
  }
}

}  // namespace
}  // namespace quillmar
