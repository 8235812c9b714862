// settings.ini's text: the encodings an editor leaves, the reading the profile
// functions do, and a save's changes made over lines written by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/settings_text.h"
#include "library/text_encoding.h"

namespace quillmar {
namespace {

using Lines = std::vector<std::u16string>;

TEST(SettingsText, EveryEncodingOfAnEditorReadsTheSame) {
  const std::u16string text = u"[Apps]\r\nchrome.exe|Đơn hàng=Vi\r\n";
  const std::string utf8 = utf16ToUtf8(text);
  // The big-endian form is built by hand, the mark FE FF first and then each unit's high byte
  // before its low one: Đ, U+0110, becomes 01 10.
  std::string be = "\xFE\xFF";
  for (const char16_t u : text) {
    be += static_cast<char>(u >> 8);
    be += static_cast<char>(u & 0xFF);
  }
  for (const std::string& bytes : {settingsBytesOf(text), "\xEF\xBB\xBF" + utf8, utf8, be}) {
    EXPECT_EQ(settingsTextFromBytes(bytes), text);
  }
  // An ANSI file is no UTF-8: its bytes stay one character each.
  EXPECT_EQ(settingsTextFromBytes("a=\xE0"), u"a=\u00E0");
  // The length is given because the bytes end in a zero, at which a plain C string would stop
  // after three. The literal is split after \xFE because the letter a is a hex digit and would be
  // taken into that escape.
  EXPECT_EQ(settingsBytesOf(u"a"), std::string("\xFF\xFE"
                                               "a\0",
                                               4));
}

TEST(SettingsText, ValuesAndSectionsReadAsTheProfileFunctionsReadThem) {
  // Line ends are mixed on purpose: CR LF, a lone LF and a lone CR each end a line. VNI and
  // [Keyboard] both occur twice, differing in case.
  const Lines lines = settingsLines(
      u"[keyboard]\r\n vni = \"1\" \r\nVNI=0\n[ Apps ]\n\n zalo.exe = Vi \rgarbage\r\n"
      u"[Keyboard]\r\nModern=0\r\n");
  EXPECT_EQ(settingsValue(lines, u"Keyboard", u"VNI"), u"1");  // the first one counts
  // Modern stands only under the second [Keyboard], and a repeated section is not read on into.
  EXPECT_EQ(settingsValue(lines, u"Keyboard", u"Modern"), std::nullopt);
  EXPECT_EQ(settingsValue(lines, u"Other", u"VNI"), std::nullopt);
  // The blank line is dropped and the spaces around name and value go, while a line without "=" is
  // still handed back.
  EXPECT_EQ(settingsSection(lines, u"apps"), (Lines{u"zalo.exe=Vi", u"garbage"}));
}

TEST(SettingsText, AValueIsSetInItsPlaceOrAdded) {
  Lines lines = settingsLines(u"; mine\r\n[Keyboard]\r\nVNI = 0\r\n\r\n[Apps]\r\nx=Vi\r\n");
  // The three calls take the three cases: a key that is there is rewritten in place as VNI=1,
  // losing its spaces; a missing key goes after the section's last line, before the blank one; a
  // missing section is added at the end behind a blank line.
  setSettingsValue(lines, u"keyboard", u"VNI", u"1");
  setSettingsValue(lines, u"Keyboard", u"Modern", u"0");
  setSettingsValue(lines, u"Appearance", u"Dark", u"1");
  EXPECT_EQ(lines, (Lines{u"; mine", u"[Keyboard]", u"VNI=1", u"Modern=0", u"", u"[Apps]", u"x=Vi",
                          u"", u"[Appearance]", u"Dark=1"}));
}

// The rules page changed its list from `before` to `after` while the file
// got lines by hand: the page's changes are made, the hand's lines stay.
TEST(SettingsText, ASectionChangesOnlyWhereTheProgramChangedIt) {
  const struct {
    const char* name;
    std::u16string file;
    Lines before, after;
    Lines expected;  // the whole file's lines
  } rows[] = {
      {"a line added by hand stays beside the page's new rule",
       u"[Apps]\r\nzalo.exe=Vi\r\nnotepad.exe=En\r\n",
       {u"zalo.exe=Vi"},
       {u"zalo.exe=Vi", u"chrome.exe=NoQR"},
       {u"[Apps]", u"zalo.exe=Vi", u"notepad.exe=En", u"chrome.exe=NoQR"}},
      {"a changed value keeps its place and the hand's spelling elsewhere",
       u"[Apps]\r\n a.exe = Vi \r\nb.exe=En\r\n[Later]\r\nk=v\r\n",
       {u"a.exe=Vi", u"b.exe=En"},
       {u"a.exe=Vi", u"b.exe=Vi,NoQR"},
       {u"[Apps]", u" a.exe = Vi ", u"b.exe=Vi,NoQR", u"[Later]", u"k=v"}},
      {"the damaged line shown goes, the rule of the same program stays",
       u"[Apps]\r\nzalo.exe=Vi,En\r\nzalo.exe=Vi\r\n",
       {u"zalo.exe=Vi,En", u"zalo.exe=Vi"},
       {u"zalo.exe=Vi"},
       {u"[Apps]", u"zalo.exe=Vi"}},
      {"the rule goes, the damaged line of the same program stays",
       u"[Apps]\r\nzalo.exe=Vi,En\r\nzalo.exe=Vi\r\n",
       {u"zalo.exe=Vi,En", u"zalo.exe=Vi"},
       {u"zalo.exe=Vi,En"},
       {u"[Apps]", u"zalo.exe=Vi,En"}},
      {"a line removed by hand meanwhile stays removed",
       u"[Apps]\r\nb.exe=En\r\n",
       {u"a.exe=Vi", u"b.exe=En"},
       {u"b.exe=En"},
       {u"[Apps]", u"b.exe=En"}},
      {"no section yet",
       u"[Keyboard]\r\nVNI=1\r\n",
       {},
       {u"a.exe=Vi"},
       {u"[Keyboard]", u"VNI=1", u"", u"[Apps]", u"a.exe=Vi"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Lines lines = settingsLines(row.file);
    // Only the difference between before and after is applied, and lines are told apart by name
    // and value together: with two zalo.exe lines, just the one absent from after goes. A line in
    // both lists is not rewritten, so " a.exe = Vi " keeps its spaces.
    ASSERT_TRUE(changeSettingsSection(lines, u"Apps", row.before, row.after));
    EXPECT_EQ(lines, row.expected);
  }
  Lines lines = settingsLines(u"[Apps]\r\na=Vi\r\n");
  const Lines same = lines;
  // Each of these would not read back as the one rule it was given as: no "=", a section header,
  // two lines, an empty name.
  for (const std::u16string& bad : {u"only-here", u"[Apps2]=Vi", u"x=a\r\nb=Vi", u"=Vi"}) {
    EXPECT_FALSE(changeSettingsSection(lines, u"Apps", {u"a=Vi"}, {u"a=Vi", bad}));
    // A refusal must leave the lines as they were, with no part of the change made; the same lines
    // also serve the next round.
    EXPECT_EQ(lines, same);
  }
}

}  // namespace
}  // namespace quillmar
