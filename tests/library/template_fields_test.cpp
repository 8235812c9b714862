/*
 * Pins down how template text with {…} fields is filled in and how its fields are listed for a
 * form. Each test passes in a FillContext with a fixed date, time and clipboard text, so the
 * expected strings do not depend on the day of the run. fillTemplate combines the text, the
 * answers by field key and that context, and either returns the filled text or raises an error
 * whose message test::errorOf captures. templateFields reads the same spellings but returns the
 * fields with label, starting value and kind.
 */
#include <gtest/gtest.h>

#include "library/placeholders.h"
#include "test_support.h"

namespace quillmar {
namespace {

// The default time has a one-digit hour and minute, so {gio} has to pad both: FieldsTheFormShows
// expects 09:05 from it. Clipboard text is left unset; tests that need it assign it afterwards.
FillContext at(int year, int month, int day, int hour = 9, int minute = 5) {
  FillContext c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  return c;
}

TEST(TemplateFields, AutomaticValues) {
  struct Row {
    FillContext now;
    std::string_view text;
    std::string_view filled;
  };
  // Offsets move by calendar days. {ngay+365} from 14/12/2026 lands on the same date in 2027
  // because no 29 February lies between.
  const Row rows[] = {
      {at(2026, 12, 14), "{ngay}", "14/12/2026"},
      {at(2026, 1, 31), "{ngay+1}", "01/02/2026"},  // into the next month
      {at(2026, 3, 1), "{ngay-1}", "28/02/2026"},   // back over a short February
      {at(2024, 3, 1), "{ngay-1}", "29/02/2024"},   // leap day
      {at(2024, 2, 28), "{ngay+1}", "29/02/2024"},
      {at(2024, 2, 29), "{ngay+1}", "01/03/2024"},
      {at(2026, 12, 31), "{ngay+1}", "01/01/2027"},  // into the next year
      {at(2027, 1, 1), "{ngay-1}", "31/12/2026"},
      {at(2026, 12, 14), "{ngay+365}", "14/12/2027"},
      {at(2026, 12, 14), "{ngay+0} {ngay-0}", "14/12/2026 14/12/2026"},
      {at(2026, 12, 14, 0, 0), "{gio}", "00:00"},
      {at(2026, 12, 14, 23, 59), "{gio}", "23:59"},
      // 14/12/2026 is a Monday: one row per weekday, and across a week.
      {at(2026, 12, 14), "{thu}", "Thứ Hai"},
      {at(2026, 12, 14), "{thu+1}", "Thứ Ba"},
      {at(2026, 12, 14), "{thu+2}", "Thứ Tư"},
      {at(2026, 12, 14), "{thu+3}", "Thứ Năm"},
      {at(2026, 12, 14), "{thu+4}", "Thứ Sáu"},
      {at(2026, 12, 14), "{thu+5}", "Thứ Bảy"},
      {at(2026, 12, 14), "{thu+6}", "Chủ nhật"},
      {at(2026, 12, 14), "{thu-1}", "Chủ nhật"},
      {at(2026, 12, 14), "{thu+7}", "Thứ Hai"},
      {at(2024, 2, 29), "{thu}", "Thứ Năm"},
      // Not placeholders: other names take no offset, N has 1 to 4 digits.
      {at(2026, 12, 14), "{gio+1} {ngay+} {ngay+12345} {ngay+1=x}",
       "{gio+1} {ngay+} {ngay+12345} {ngay+1=x}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // No answers are given, so each value comes from the context alone. The last row also shows
    // that text which is not a placeholder passes through unchanged instead of raising an error.
    EXPECT_EQ(fillTemplate(row.text, {}, row.now), row.filled);
  }
}

TEST(TemplateFields, ClipboardIsInsertedLiterally) {
  FillContext c = at(2026, 12, 14);
  // The clipboard holds text that looks like fields. A second pass over the inserted text would
  // turn its {ngay} into the date and refuse {ten_khach} for lack of an answer.
  c.clipboard = "0912 345 678 {ten_khach} {ngay}";
  EXPECT_EQ(fillTemplate("Số {clipboard}, ngày {ngay}", {}, c),
            "Số 0912 345 678 {ten_khach} {ngay}, ngày 14/12/2026");
  // The first 2000 characters, counted as characters, not bytes.
  c.clipboard.clear();
  // This letter takes two bytes in UTF-8: 2001 of them make 4002 bytes, and the cut must leave
  // 4000. Cutting at 2000 bytes would keep only 1000 letters.
  for (int i = 0; i < 2001; ++i) c.clipboard += "ơ";
  const auto fields = templateFields("{clipboard}", c);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].initial.size(), 2000u * std::string_view("ơ").size());
  // Nothing on the clipboard: the field must be filled by hand.
  c.clipboard.clear();
  EXPECT_EQ(test::errorOf([&] { fillTemplate("{clipboard}", {}, c); }),
            "Hay dien day du thong tin");
  // An answer under the key replaces the missing clipboard text. It is not scanned either: {tay}
  // has no answer, yet nothing is refused.
  EXPECT_EQ(fillTemplate("{clipboard}", {{"clipboard", "sửa {tay}"}}, c), "sửa {tay}");
}

TEST(TemplateFields, FieldsTheFormShows) {
  FillContext c = at(2026, 12, 14);
  c.clipboard = "0912345678";
  using K = FieldKind;
  // Entries follow the order of first appearance, one per key. The later {ten_khach=em} adds
  // nothing, and {ngay+01} is the same field as {ngay+1}. Without a # label, so_tien and ma_don
  // still get a readable one, while ghi_chu and mau show their key. Choice fields start with an
  // empty value.
  const std::vector<TemplateField> expected = {
      {"ten_khach", "Tên khách", "anh/chị", {}, K::typed},
      {"size", "Cỡ áo", "", {"S", "M", "L"}, K::choice},
      {"ngay+1", "Ngày mai", "15/12/2026", {}, K::date},
      {"ngay-3", "Ngày (hôm nay − 3 ngày)", "11/12/2026", {}, K::date},
      {"thu", "Thứ hôm nay", "Thứ Hai", {}, K::weekday},
      {"gio", "Giờ giao", "09:05", {}, K::time},
      {"clipboard", "Nội dung vừa sao chép", "0912345678", {}, K::clipboard},
      {"so_tien", "Số tiền", "", {}, K::typed},
      {"ma_don", "Mã đơn", "", {}, K::typed},
      {"ghi_chu", "ghi_chu", "", {}, K::typed},
      {"mau", "mau", "", {"đỏ", "xanh lá"}, K::choice},
  };
  // The first spelling of a field gives its label and default.
  const std::string text =
      "{ten_khach#Tên khách=anh/chị} {size#Cỡ áo:S|M|L} {ngay+1} {ngay-3} {thu} {gio#Giờ giao} "
      "{clipboard} {so_tien} {ma_don} {ghi_chu} {mau:đỏ|xanh lá} {ten_khach=em} {ngay+01}";
  EXPECT_EQ(templateFields(text, c), expected);
  // Broken spellings stay text.
  for (std::string_view plain :
       {"{a:}", "{a:S||M}", "{a:|S}", "{a#}", "{a#x{b}", "{a=x\ny}", "{1a=x}", "{a b=c}"}) {
    SCOPED_TRACE(plain);
    // Checks only that no field has the key a. A row such as {a#x{b} also contains {b}, and the
    // test makes no claim about that.
    for (const TemplateField& f : templateFields(plain, c)) EXPECT_NE(f.key, "a");
  }
  // An equals sign with nothing after it is a valid spelling, unlike {a:} and {a#} above.
  EXPECT_EQ(templateFields("{a=}", c), (std::vector<TemplateField>{{"a", "a", "", {}, K::typed}}));
}

TEST(TemplateFields, AnswersDefaultsAndRefusals) {
  const FillContext c = at(2026, 12, 14);
  const std::string text = "Chào {ten_khach=anh/chị}, áo cỡ {size:S|M|L|XL}, giao {ngay+1}.";
  struct Row {
    std::map<std::string, std::string> answers;
    std::string_view filled;  // empty: refused with `error`
    std::string_view error;
  };
  // An answer wins over the default or automatic value. Row one answers only size, so ten_khach
  // becomes anh/chị and ngay+1 becomes 15/12/2026. An answer that is present but empty or only
  // whitespace is refused, not replaced by the default. Choices must match exactly, so m and M
  // with a trailing space both fail.
  const Row rows[] = {
      {{{"size", "M"}}, "Chào anh/chị, áo cỡ M, giao 15/12/2026.", ""},
      {{{"size", "XL"}, {"ten_khach", "chị Lan"}, {"ngay+1", "thứ Sáu"}},
       "Chào chị Lan, áo cỡ XL, giao thứ Sáu.",
       ""},
      {{}, "", "Hay dien day du thong tin"},  // a list has no default
      {{{"size", "m"}}, "", "Hay chon mot trong: S, M, L, XL"},
      {{{"size", "M "}}, "", "Hay chon mot trong: S, M, L, XL"},
      {{{"size", "M"}, {"ten_khach", " \r\n\t"}}, "", "Hay dien day du thong tin"},
      {{{"size", "M"}, {"ngay+1", ""}}, "", "Hay dien day du thong tin"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filled);
    if (row.filled.empty()) {
      EXPECT_EQ(test::errorOf([&] { fillTemplate(text, row.answers, c); }), row.error);
    } else {
      EXPECT_EQ(fillTemplate(text, row.answers, c), row.filled);
    }
  }
  // Old templates: plain names are asked as before, answers inserted literally.
  EXPECT_EQ(fillTemplate("{a} {b} {a}", {{"a", "{b}"}, {"b", "2"}}, c), "{b} 2 {b}");
  EXPECT_EQ(test::errorOf([&] { fillTemplate("{a}", {}, c); }), "Hay dien day du thong tin");
}

TEST(TemplateFields, SixteenCountsOnlyFieldsTheUserFills) {
  // Six automatic fields and sixteen typed ones make 22 in the text, still within the limit. Typed
  // fields count even with a default, so the choice field added below is the seventeenth.
  std::string text = "{ngay} {ngay+1} {gio} {thu} {thu+2} {clipboard} ";
  for (int i = 1; i <= 16; ++i) text += "{f" + std::to_string(i) + "=x} ";
  EXPECT_FALSE(tooManyPlaceholders(text));
  EXPECT_TRUE(tooManyPlaceholders(text + "{size:S|M}"));
}

TEST(TemplateFields, InsertionBodies) {
  for (std::string_view good :
       {"ten_khach", "ngay+1", "thu-2", "gio", "clipboard", "ten_khach=anh/chị", "size:S|M|L",
        "ten_khach#Tên khách", "size#Cỡ áo:S|M|L", "ten_khach#Tên khách=anh/chị"}) {
    EXPECT_TRUE(isPlaceholderBody(good)) << good;
  }
  // Braces inside a body are refused because they would split it: a}b{x between braces reads as
  // {a}, a plain b and {x}.
  for (std::string_view bad :
       {"", " ten", "2ma", "mã_đơn", "ten khach", "ten}", "a}b{x", "size:", "gio+1", "a=b}{c"}) {
    EXPECT_FALSE(isPlaceholderBody(bad)) << bad;
  }
}

}  // namespace
}  // namespace quillmar
