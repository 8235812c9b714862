// Rules per application: reading [Apps] lines (damaged ones included),
// matching a program and its window title, and what a rule decides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/app_rules.h"

namespace quillmar {
namespace {

// Makes a label for failure traces only: each UTF-16 unit from 0x80 up becomes '?', so "ê" prints
// as one '?' and a surrogate pair as two. Different inputs can give the same label, so compare the
// original strings, not these.
std::string u8(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The fields are filled by position, and the two flags have the same type, so swapping noTemplates
// and noQr would still compile. Tables that need only noQr therefore spell out false, true.
AppRule rule(std::u16string program, std::u16string title, RuleMode mode, bool noTemplates = false,
             bool noQr = false) {
  return {std::move(program), std::move(title), mode, noTemplates, noQr};
}

TEST(AppRules, ParsesLines) {
  // Spaces around the program, title and words are dropped. Only the first bar separates program
  // from title, so "chrome.exe | Kênh người bán | Shopee =Vi" keeps the second bar inside its
  // title. Empty words between commas are skipped as in "Vi,,", but a value with no word at all,
  // such as " , ", is emptyValue.
  const struct {
    std::u16string_view line;
    RuleLineError error;
    AppRule expected;
  } rows[] = {
      {u"zalo.exe=Vi", RuleLineError::none, rule(u"zalo.exe", u"", RuleMode::vietnamese)},
      {u"Code.exe=en", RuleLineError::none, rule(u"Code.exe", u"", RuleMode::english)},
      {u"chrome.exe|Shopee=NoQR", RuleLineError::none,
       rule(u"chrome.exe", u"Shopee", RuleMode::none, false, true)},
      {u"  excel.exe  =  En , NoTemplates,noqr ", RuleLineError::none,
       rule(u"excel.exe", u"", RuleMode::english, true, true)},
      {u"chrome.exe | Kênh người bán | Shopee =Vi", RuleLineError::none,
       rule(u"chrome.exe", u"Kênh người bán | Shopee", RuleMode::vietnamese)},
      {u"zalo.exe=Vi,,", RuleLineError::none, rule(u"zalo.exe", u"", RuleMode::vietnamese)},
      {u"zalo.exe", RuleLineError::noValue, {}},
      {u"=Vi", RuleLineError::badProgram, {}},
      {u"C:\\Apps\\zalo.exe=Vi", RuleLineError::badProgram, {}},
      {u"*.exe=En", RuleLineError::badProgram, {}},
      {u"|Shopee=NoQR", RuleLineError::badProgram, {}},
      {u"chrome.exe|  =NoQR", RuleLineError::emptyTitle, {}},
      {u"zalo.exe=", RuleLineError::emptyValue, {}},
      {u"zalo.exe= , ", RuleLineError::emptyValue, {}},
      {u"zalo.exe=Viet", RuleLineError::unknownWord, {}},
      {u"zalo.exe=Vi;En", RuleLineError::unknownWord, {}},
      {u"zalo.exe=Vi,En", RuleLineError::bothModes, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(u8(row.line));
    const RuleLineRead read = parseAppRuleLine(row.line);
    EXPECT_EQ(read.error, row.error);
    // A rule is present exactly when the error is none. This is an assertion that ends the test,
    // because the branch below relies on it to choose between comparing a rule and asking for an
    // error text.
    ASSERT_EQ(read.rule.has_value(), row.error == RuleLineError::none);
    if (read.rule) {
      EXPECT_EQ(*read.rule, row.expected);
    } else {
      EXPECT_STRNE(ruleLineErrorText(row.error), "");
    }
  }
}

// Damaged lines are reported and skipped; the lines after them still count.
TEST(AppRules, ReadsSectionPastDamagedLines) {
  // The empty line and the one starting with ';' are neither rules nor damage: they appear in
  // neither result list. They still take up a position, which matters for the line numbers checked
  // below.
  const std::vector<std::u16string> lines = {u"zalo.exe=Vi",   u"",
                                             u"; comment=Vi",  u"garbage",
                                             u"code.exe=En",   u"ZALO.EXE=En",
                                             u"x.exe=Foo",     u"chrome.exe|Shopee=NoQR",
                                             u"chrome.exe=Vi", u"chrome.exe|shopee=En"};
  const AppRules read = readAppRules(lines);
  const std::vector<AppRule> expected = {
      rule(u"zalo.exe", u"", RuleMode::vietnamese), rule(u"code.exe", u"", RuleMode::english),
      rule(u"chrome.exe", u"Shopee", RuleMode::none, false, true),
      rule(u"chrome.exe", u"", RuleMode::vietnamese)};
  EXPECT_EQ(read.rules, expected);
  // A second line for the same key loses, as the profile functions read the first.
  const std::vector<std::u16string> ignored = {u"garbage", u"ZALO.EXE=En", u"x.exe=Foo",
                                               u"chrome.exe|shopee=En"};
  EXPECT_EQ(read.ignored, ignored);
  // For each rule, the index of its line in the input, parallel to rules. The count includes
  // blank, comment and ignored lines: code.exe is the second rule but stands at 4, after the empty
  // line at 1, the comment at 2 and the garbage at 3.
  EXPECT_EQ(read.ruleLines, (std::vector<std::size_t>{0, 4, 7, 8}));
  // One heading, then each ignored line as it was written with its reason in brackets, joined by
  // line breaks with none at the end. A repeated key parses well alone, so its reason comes from
  // reading the whole section.
  EXPECT_EQ(ignoredLinesNotice(read),
            u"Bo qua dong khong doc duoc trong muc [Apps] cua settings.ini:\n"
            u"garbage (Thieu dau = trong quy tac)\n"
            u"ZALO.EXE=En (Quy tac nay da co)\n"
            u"x.exe=Foo (Quy tac chi nhan Vi, En, NoTemplates, NoQR)\n"
            u"chrome.exe|shopee=En (Quy tac nay da co)");
  EXPECT_TRUE(readAppRules({}).rules.empty());
  // With nothing ignored the text is empty, without even the heading.
  EXPECT_EQ(ignoredLinesNotice(readAppRules({})), u"");
}

// A damaged line and a rule of the same program: the page's edits act on
// the line of the rule it lists, the damaged one stays as it is.
TEST(AppRules, EditsActOnTheLineOfTheListedRule) {
  const std::vector<std::u16string> lines = {u"zalo.exe=Vi,En", u"zalo.exe=Vi", u"code.exe=En",
                                             u"Zalo.exe|Nhóm=NoQR"};
  const AppRules read = readAppRules(lines);
  ASSERT_EQ(read.rules.size(), 3u);
  ASSERT_EQ(read.ignored, std::vector<std::u16string>{u"zalo.exe=Vi,En"});
  const struct {
    const char* name;
    std::optional<std::size_t> at;  // none: delete rule 0
    AppRule rule;
    std::vector<std::u16string> expected;
  } rows[] = {
      {"changed in its place",
       0,
       rule(u"zalo.exe", u"", RuleMode::english),
       {u"zalo.exe=Vi,En", u"zalo.exe=En", u"code.exe=En", u"Zalo.exe|Nhóm=NoQR"}},
      {"renamed onto another listed rule: that line takes it, this one goes",
       1,
       rule(u"ZALO.exe", u"nhóm", RuleMode::vietnamese),
       {u"zalo.exe=Vi,En", u"zalo.exe=Vi", u"ZALO.exe|nhóm=Vi"}},
      {"new, for a listed program: its line, not the damaged one",
       std::nullopt,
       rule(u"zalo.exe", u"", RuleMode::none, true),
       {u"zalo.exe=Vi,En", u"zalo.exe=NoTemplates", u"code.exe=En", u"Zalo.exe|Nhóm=NoQR"}},
      {"new program: added",
       std::nullopt,
       rule(u"excel.exe", u"", RuleMode::english),
       {u"zalo.exe=Vi,En", u"zalo.exe=Vi", u"code.exe=En", u"Zalo.exe|Nhóm=NoQR", u"excel.exe=En"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row edits a fresh copy. The line numbers in read describe the unedited lines, so they
    // would no longer fit after an edit that removes one.
    std::vector<std::u16string> edited = lines;
    saveRuleLine(edited, read, row.at, row.rule);
    EXPECT_EQ(edited, row.expected);
  }
  std::vector<std::u16string> deleted = lines;
  deleteRuleLine(deleted, read, 0);
  EXPECT_EQ(deleted, (std::vector<std::u16string>{u"zalo.exe=Vi,En", u"code.exe=En",
                                                  u"Zalo.exe|Nhóm=NoQR"}));
}

// Every rule the page writes reads back the same.
TEST(AppRules, KeyAndValueReadBack) {
  const AppRule rules[] = {rule(u"zalo.exe", u"", RuleMode::vietnamese),
                           rule(u"chrome.exe", u"Shopee", RuleMode::none, false, true),
                           rule(u"excel.exe", u"Sổ 1", RuleMode::english, true, true),
                           rule(u"a.exe", u"", RuleMode::none, true, false)};
  for (const AppRule& r : rules) {
    // Key and value are joined with a bare '=', the same form the section lines have, so this
    // checks the writer and the parser against each other.
    const std::u16string line = appRuleKey(r) + u"=" + appRuleValue(r);
    SCOPED_TRACE(u8(line));
    const RuleLineRead read = parseAppRuleLine(line);
    ASSERT_TRUE(read.rule);
    EXPECT_EQ(*read.rule, r);
  }
  EXPECT_EQ(appRuleKey(rules[1]), u"chrome.exe|Shopee");
  // The words come out in a fixed order, mode first, then NoTemplates, then NoQR.
  EXPECT_EQ(appRuleValue(rules[2]), u"En,NoTemplates,NoQR");
  // The key is program plus title with case ignored. The mode and flags do not count, so rules
  // that decide different things can still collide.
  EXPECT_TRUE(sameRuleKey(rules[1], rule(u"CHROME.exe", u"shopee", RuleMode::english)));
  EXPECT_FALSE(sameRuleKey(rules[1], rule(u"chrome.exe", u"", RuleMode::none)));
}

// The rules page's changes to the section, as the profile functions make them.
TEST(AppRules, LinesChangeAsTheProfileFunctionsChangeThem) {
  using Lines = std::vector<std::u16string>;
  // Zalo.exe is here twice in different case, so the rows can show that only the first such line
  // is touched.
  const Lines file = {u"garbage", u"Zalo.exe=Vi", u"chrome.exe|Đơn=En", u"zalo.exe=En"};
  const struct {
    const char* what;
    bool remove;
    std::u16string_view key, value;
    Lines expected;
  } rows[] = {
      {"first of its key, case ignored, in place with its own key",
       false,
       u"ZALO.EXE",
       u"En,NoQR",
       {u"garbage", u"Zalo.exe=En,NoQR", u"chrome.exe|Đơn=En", u"zalo.exe=En"}},
      {"Vietnamese letters folded",
       false,
       u"CHROME.EXE|ĐƠN",
       u"Vi",
       {u"garbage", u"Zalo.exe=Vi", u"chrome.exe|Đơn=Vi", u"zalo.exe=En"}},
      {"a new key at the end",
       false,
       u"Code.exe",
       u"En",
       {u"garbage", u"Zalo.exe=Vi", u"chrome.exe|Đơn=En", u"zalo.exe=En", u"Code.exe=En"}},
      {"a line without = has its key too",
       false,
       u"garbage",
       u"Vi",
       {u"garbage=Vi", u"Zalo.exe=Vi", u"chrome.exe|Đơn=En", u"zalo.exe=En"}},
      {"removing takes the first line only",
       true,
       u"zalo.exe",
       u"",
       {u"garbage", u"chrome.exe|Đơn=En", u"zalo.exe=En"}},
      {"a key of another program's title rule is another key", true, u"chrome.exe", u"", file},
      {"nothing to remove", true, u"Code.exe", u"", file},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Lines lines = file;
    if (row.remove) {
      // Keys are compared whole, up to the '='. Removing "chrome.exe" therefore leaves
      // "chrome.exe|Đơn=En" alone, and a key that is not found changes nothing.
      removeAppsLine(lines, row.key);
    } else {
      // An existing line keeps its own spelling of the key and only its value is replaced: setting
      // ZALO.EXE gives "Zalo.exe=En,NoQR". This differs from saveRuleLine, which writes the key of
      // the new rule.
      setAppsLine(lines, row.key, row.value);
    }
    EXPECT_EQ(lines, row.expected);
  }
}

TEST(AppRules, MatchesProgramAndTitle) {
  // The chrome.exe rule without a title stands first on purpose: the title rules after it must
  // still win when their text occurs in the window title, so list order alone does not decide.
  const std::vector<AppRule> rules = {
      rule(u"chrome.exe", u"", RuleMode::vietnamese),
      rule(u"chrome.exe", u"Shopee", RuleMode::none, false, true),
      rule(u"chrome.exe", u"Kênh Người Bán", RuleMode::english),
      rule(u"Zalo.exe", u"", RuleMode::vietnamese),
  };
  const struct {
    std::u16string_view program, title;
    int expected;  // index in rules, -1 for none
  } rows[] = {
      {u"chrome.exe", u"Google - Chrome", 0},
      {u"CHROME.EXE", u"Shopee | Mua sắm - Chrome", 1},
      {u"chrome.exe", u"SHOPEE", 1},
      {u"chrome.exe", u"kênh người bán - Chrome", 2},  // Vietnamese letters fold too
      {u"chrome.exe", u"", 0},
      {u"zalo.exe", u"Shopee", 3},
      {u"zalo", u"Zalo", -1},
      {u"notepad.exe", u"Shopee", -1},
      {u"", u"", -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(u8(row.program) + " / " + u8(row.title));
    const AppRule* found = matchAppRule(rules, row.program, row.title);
    // The match points into rules itself, so subtracting the start of the array gives its index.
    // Such a pointer holds only while the vector is alive and not changed.
    EXPECT_EQ(found ? static_cast<int>(found - rules.data()) : -1, row.expected);
  }
  EXPECT_TRUE(hasTitleRules(rules, u"Chrome.exe"));
  EXPECT_FALSE(hasTitleRules(rules, u"zalo.exe"));
  // A title rule alone: other windows of the program have no rule.
  const std::vector<AppRule> onlyTitle = {rule(u"chrome.exe", u"Shopee", RuleMode::english)};
  EXPECT_EQ(matchAppRule(onlyTitle, u"chrome.exe", u"News"), nullptr);
  EXPECT_TRUE(isShellSurface(u"Shell_TrayWnd"));
  EXPECT_TRUE(isShellSurface(u"Progman"));
  EXPECT_FALSE(isShellSurface(u"CabinetWClass"));  // a File Explorer window is a program's
  // Both kinds of slash end a folder name, and a name without any slash is returned whole.
  EXPECT_EQ(programFileName(u"C:\\Program Files\\Zalo\\Zalo.exe"), u"Zalo.exe");
  EXPECT_EQ(programFileName(u"/usr/bin/wine/x.exe"), u"x.exe");
  EXPECT_EQ(programFileName(u"zalo.exe"), u"zalo.exe");
}

// A walk through programs coming to the front: (rule mode, mode the user has
// now) -> mode switched to, or none.
TEST(AppRules, ModeFollowsForeground) {
  constexpr int kKeep = -1;
  const struct {
    const char* step;
    RuleMode mode;
    bool current;
    int expected;  // 1 Vi, 0 En, kKeep: nothing changes
  } steps[] = {
      {"chat without rule", RuleMode::none, true, kKeep},
      {"editor: En", RuleMode::english, true, 0},
      {"editor again after Ctrl+Alt+0", RuleMode::english, true, 0},
      {"zalo: Vi", RuleMode::vietnamese, false, 1},
      {"back to chat: the user's Vi", RuleMode::none, true, 1},
      {"user toggles to En in chat, then the editor", RuleMode::english, false, 0},
      {"back to chat: the user's En", RuleMode::none, false, 0},
      {"chat again", RuleMode::none, false, kKeep},
  };
  // One memory serves all the steps, so their order matters. Entering the editor stores the user's
  // Vi; going on to zalo must not replace it with the En that the editor's rule set. Returning to
  // chat gives the stored mode back and uses it up, which is why the last step changes nothing.
  RuleModeMemory memory;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    const std::optional<bool> got = modeOnForeground(memory, s.mode, s.current);
    // The test is whether a value is present, not whether it is true: a present false means switch
    // to English, an empty result means leave the mode alone.
    EXPECT_EQ(got ? static_cast<int>(*got) : kKeep, s.expected);
  }
  // The rule counts as deciding only while the current mode equals the one it asks for.
  EXPECT_TRUE(ruleDecidesMode(RuleMode::english, false));
  EXPECT_FALSE(ruleDecidesMode(RuleMode::english, true));  // toggled while in front
  EXPECT_TRUE(ruleDecidesMode(RuleMode::vietnamese, true));
  EXPECT_FALSE(ruleDecidesMode(RuleMode::none, true));
}

TEST(AppRules, TemplatesAndCodesPerRule) {
  // The fields are the window, noTemplates and noQr, in that order.
  const ForegroundRule none{7, false, false}, noTemplates{7, true, false}, noQr{7, false, true},
      both{7, true, true};
  EXPECT_EQ(templateGate(none, true), TemplateGate::paste);
  EXPECT_EQ(templateGate(noQr, false), TemplateGate::paste);
  EXPECT_EQ(templateGate(noQr, true), TemplateGate::qrNotice);
  EXPECT_EQ(templateGate(noTemplates, false), TemplateGate::nothing);
  // noTemplates outweighs noQr: nothing happens, and the QR notice is not given either.
  EXPECT_EQ(templateGate(both, true), TemplateGate::nothing);

  // Vietnamese mode always composes; English only with codes wanted there.
  EXPECT_TRUE(keysReachComposer(true, false, noTemplates));
  EXPECT_FALSE(keysReachComposer(false, false, none));
  EXPECT_TRUE(keysReachComposer(false, true, none));
  // noTemplates takes away the only reason for keys to reach the composer in English mode, while
  // in Vietnamese mode it makes no difference.
  EXPECT_FALSE(keysReachComposer(false, true, noTemplates));

  // The flags reach the hook in one word and count only for their window.
  const ForegroundRule published{0x00ABCDEF, true, true};
  // Window and flags travel as a single 64-bit value, so a reader of the word cannot pair one
  // window with the flags of another.
  const uint64_t word = packForegroundRule(published);
  EXPECT_EQ(unpackForegroundRule(word).window, 0x00ABCDEFu);
  EXPECT_TRUE(foregroundRuleFor(word, 0x00ABCDEF).noTemplates);
  EXPECT_TRUE(foregroundRuleFor(word, 0x00ABCDEF).noQr);
  // The window differs only in its last hex digit, F against E, and both flags already read as
  // false.
  EXPECT_FALSE(foregroundRuleFor(word, 0x00ABCDEE).noTemplates);
  EXPECT_FALSE(foregroundRuleFor(word, 0x00ABCDEE).noQr);
  // The zero word carries no flags, even though its window number 0 matches the one asked for.
  EXPECT_FALSE(foregroundRuleFor(0, 0).noTemplates);
  // With all 32 window bits set, a flag stored among them would read as set. noTemplates staying
  // false shows that the flags have bits of their own.
  const uint64_t onlyQr = packForegroundRule({0xFFFFFFFF, false, true});
  EXPECT_FALSE(foregroundRuleFor(onlyQr, 0xFFFFFFFF).noTemplates);
  EXPECT_TRUE(foregroundRuleFor(onlyQr, 0xFFFFFFFF).noQr);
}

TEST(AppRules, Texts) {
  EXPECT_EQ(appRuleListText(rule(u"zalo.exe", u"", RuleMode::vietnamese)), u"zalo.exe  ·  Vi");
  EXPECT_EQ(appRuleListText(rule(u"chrome.exe", u"Shopee", RuleMode::english, true, true)),
            u"chrome.exe | Shopee  ·  En, không mẫu, không QR");
  EXPECT_EQ(tipWithRule(u"Quillmar Revuzeverar 0.6.0 • En • Telex", u"code.exe"),
            u"Quillmar Revuzeverar 0.6.0 • En • Telex • theo code.exe");
  // The result is cut to 127 UTF-16 units, however long the program name is; the 200 letters alone
  // would exceed that.
  EXPECT_EQ(tipWithRule(u"tip", std::u16string(200, u'x')).size(), 127u);
}

}  // namespace
}  // namespace quillmar
