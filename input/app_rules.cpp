#include "input/app_rules.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_set>

#include "engine/vowel_table.h"

namespace quillmar {
namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The result is a view into the caller's text, so that text must outlive it. Blank text gives an
// empty view.
std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Letter case folded for ASCII and the Vietnamese letters (window titles are
// often Vietnamese: "Đơn hàng" matches "đơn").
char16_t fold(char16_t c) {
  // Half of a surrogate pair is no letter by itself, so it passes unchanged.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  return static_cast<char16_t>(toLowerLetter(c));
}

std::u16string folded(std::u16string_view s) {
  std::u16string out(s);
  std::transform(out.begin(), out.end(), out.begin(), fold);
  return out;
}

// Folding maps one unit to one unit, so texts of different length cannot match. The size check
// must come first: std::equal reads as many units from b as a has.
bool equalFolded(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// An empty piece would be found in every text; matchAppRule sorts out empty title pieces before it
// asks.
bool containsFolded(std::u16string_view text, std::u16string_view piece) {
  return folded(text).find(folded(piece)) != std::u16string::npos;
}

// A file name, not a path or a pattern.
bool validProgram(std::u16string_view program) {
  if (program.empty()) return false;
  for (char16_t c : program) {
    // Control characters and those Windows forbids in file names. The slashes and the colon are
    // what turn a full path away.
    if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
      return false;
  }
  return true;
}

RuleLineRead failed(RuleLineError error) { return {std::nullopt, error}; }

}  // namespace

RuleLineRead parseAppRuleLine(std::u16string_view line) {
  // The first "=" splits the line, so a title piece cannot contain one: "a.exe|x=y=En" has the
  // title piece "x" and the value "y=En", refused as an unknown word.
  const std::size_t equals = line.find(u'=');
  if (equals == std::u16string_view::npos) return failed(RuleLineError::noValue);
  const std::u16string_view key = trim(line.substr(0, equals));
  AppRule rule;
  const std::size_t bar = key.find(u'|');
  // Without a bar, `bar` is npos and substr takes the whole key. Only the first bar splits; later
  // ones belong to the title piece.
  rule.program = trim(key.substr(0, bar));
  if (!validProgram(rule.program)) return failed(RuleLineError::badProgram);
  if (bar != std::u16string_view::npos) {
    rule.titlePiece = trim(key.substr(bar + 1));
    // An empty title piece means every window, so a bar with nothing after it must not pass as a
    // plain rule.
    if (rule.titlePiece.empty()) return failed(RuleLineError::emptyTitle);
  }
  std::u16string_view value = line.substr(equals + 1);
  bool vi = false, en = false, anyWord = false;
  // One word per round; on the last, `comma` is npos and substr takes the rest. Empty words are
  // passed over, so "En,,NoQR," reads as En and NoQR.
  while (true) {
    const std::size_t comma = value.find(u',');
    const std::u16string_view word = trim(value.substr(0, comma));
    if (!word.empty()) {
      anyWord = true;
      if (equalFolded(word, u"vi")) {
        vi = true;
      } else if (equalFolded(word, u"en")) {
        en = true;
      } else if (equalFolded(word, u"notemplates")) {
        rule.noTemplates = true;
      } else if (equalFolded(word, u"noqr")) {
        rule.noQr = true;
      } else {
        return failed(RuleLineError::unknownWord);
      }
    }
    if (comma == std::u16string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  // Reached by "a.exe=" and also by "a.exe=,", where each word is empty.
  if (!anyWord) return failed(RuleLineError::emptyValue);
  // Tested after the loop, so the order of the words does not matter and a repeated "Vi,Vi" is
  // accepted. An unknown word anywhere is reported before this.
  if (vi && en) return failed(RuleLineError::bothModes);
  rule.mode = vi ? RuleMode::vietnamese : en ? RuleMode::english : RuleMode::none;
  return {std::move(rule), RuleLineError::none};
}

const char* ruleLineErrorText(RuleLineError error) {
  switch (error) {
    case RuleLineError::none:
      return "";
    case RuleLineError::noValue:
      return "Thieu dau = trong quy tac";
    case RuleLineError::badProgram:
      return "Ten chuong trinh khong hop le (chi ghi ten file, vi du zalo.exe)";
    case RuleLineError::emptyTitle:
      return "Thieu phan ten cua so sau dau |";
    case RuleLineError::emptyValue:
      return "Quy tac chua chon gi";
    case RuleLineError::unknownWord:
      return "Quy tac chi nhan Vi, En, NoTemplates, NoQR";
    case RuleLineError::bothModes:
      return "Chon Vi hoac En, khong chon ca hai";
    case RuleLineError::duplicateKey:
      return "Quy tac nay da co";
  }
  return "";
}

namespace {

// One text per program and title piece, as sameRuleKey compares them ("|" is
// no part of a program's name).
std::u16string foldedKey(const AppRule& rule) {
  return folded(rule.program) + u"|" + folded(rule.titlePiece);
}

}  // namespace

AppRules readAppRules(std::span<const std::u16string> lines) {
  AppRules out;
  std::unordered_set<std::u16string> keys;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& line = lines[i];
    const std::u16string_view text = trim(line);
    if (text.empty() || text.front() == u';') continue;
    RuleLineRead read = parseAppRuleLine(text);
    if (!read.rule || !keys.insert(foldedKey(*read.rule)).second) {
      out.ignored.push_back(line);
      continue;
    }
    out.rules.push_back(std::move(*read.rule));
    out.ruleLines.push_back(i);
  }
  return out;
}

void saveRuleLine(std::vector<std::u16string>& lines, const AppRules& read,
                  std::optional<std::size_t> at, const AppRule& rule) {
  const std::u16string line = appRuleKey(rule) + u"=" + appRuleValue(rule);
  std::optional<std::size_t> same;  // the listed rule of the new key
  for (std::size_t i = 0; i < read.rules.size(); ++i) {
    if (sameRuleKey(read.rules[i], rule)) same = i;
  }
  if (!at && !same) {
    lines.push_back(line);
    return;
  }
  const std::size_t place = read.ruleLines[same ? *same : *at];
  lines[place] = line;
  if (at && same && *at != *same) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(read.ruleLines[*at]));
  }
}

void deleteRuleLine(std::vector<std::u16string>& lines, const AppRules& read, std::size_t at) {
  if (at < read.ruleLines.size() && read.ruleLines[at] < lines.size()) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(read.ruleLines[at]));
  }
}

std::u16string appRuleKey(const AppRule& rule) {
  std::u16string key = rule.program;
  if (!rule.titlePiece.empty()) key.append(u"|").append(rule.titlePiece);
  return key;
}

// What the rule sets, in the order Vi, En, no templates, no QR, each by its
// name in `names`, joined by `separator`.
std::u16string settingsText(const AppRule& rule, const std::array<std::u16string_view, 4>& names,
                            std::u16string_view separator) {
  // Same order as `names`, since one index walks both: a new setting needs a place in both arrays
  // and in each caller's list.
  const bool set[] = {rule.mode == RuleMode::vietnamese, rule.mode == RuleMode::english,
                      rule.noTemplates, rule.noQr};
  std::u16string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!set[i]) continue;
    if (!text.empty()) text.append(separator);
    text.append(names[i]);
  }
  return text;
}

// A rule that sets nothing gives an empty value, which parseAppRuleLine refuses with emptyValue.
std::u16string appRuleValue(const AppRule& rule) {
  return settingsText(rule, {u"Vi", u"En", u"NoTemplates", u"NoQR"}, u",");
}

bool sameRuleKey(const AppRule& a, const AppRule& b) {
  return equalFolded(a.program, b.program) && equalFolded(a.titlePiece, b.titlePiece);
}

namespace {

std::vector<std::u16string>::iterator lineOfKey(std::vector<std::u16string>& lines,
                                                std::u16string_view key) {
  // A line without "=" is compared whole, so "zalo.exe" alone is found too, and setAppsLine turns
  // it into "zalo.exe=En".
  return std::find_if(lines.begin(), lines.end(), [&](const std::u16string& line) {
    const std::u16string_view text = line;
    return equalFolded(trim(text.substr(0, text.find(u'='))), trim(key));
  });
}

}  // namespace

void setAppsLine(std::vector<std::u16string>& lines, std::u16string_view key,
                 std::u16string_view value) {
  const auto line = lineOfKey(lines, key);
  if (line == lines.end()) {
    lines.push_back(std::u16string(key) + u"=" + std::u16string(value));
  } else {
    *line = std::u16string(trim(std::u16string_view(*line).substr(0, line->find(u'=')))) + u"=" +
            std::u16string(value);
  }
}

void removeAppsLine(std::vector<std::u16string>& lines, std::u16string_view key) {
  if (const auto line = lineOfKey(lines, key); line != lines.end()) lines.erase(line);
}

const AppRule* matchAppRule(std::span<const AppRule> rules, std::u16string_view program,
                            std::u16string_view title) {
  // The first plain rule is only remembered while the search goes on: with "a.exe=Vi" above
  // "a.exe|x=En", a title containing "x" still gets the second. The pointer returned leads into
  // `rules` and lasts no longer than that storage.
  const AppRule* plain = nullptr;
  for (const AppRule& rule : rules) {
    if (!equalFolded(rule.program, program)) continue;
    if (rule.titlePiece.empty()) {
      if (!plain) plain = &rule;
    } else if (containsFolded(title, rule.titlePiece)) {
      return &rule;
    }
  }
  return plain;
}

bool hasTitleRules(std::span<const AppRule> rules, std::u16string_view program) {
  return std::any_of(rules.begin(), rules.end(), [&](const AppRule& r) {
    return !r.titlePiece.empty() && equalFolded(r.program, program);
  });
}

std::u16string ignoredLinesNotice(const AppRules& read) {
  if (read.ignored.empty()) return {};
  std::u16string text(u"Bo qua dong khong doc duoc trong muc [Apps] cua settings.ini:");
  for (const std::u16string& line : read.ignored) {
    // A line that parses now can only have been ignored as a duplicate.
    const RuleLineRead again = parseAppRuleLine(line);
    const std::string_view why =
        ruleLineErrorText(again.rule ? RuleLineError::duplicateKey : again.error);
    text.append(u"\n").append(trim(line)).append(u" (");
    // Each byte becomes one unit, so the texts of ruleLineErrorText must stay ASCII; a letter with
    // diacritics would come out as several wrong units.
    for (char c : why) text.push_back(static_cast<char16_t>(c));  // ASCII
    text.append(u")");
  }
  return text;
}

bool isShellSurface(std::u16string_view windowClass) {
  constexpr std::u16string_view kShell[] = {u"Shell_TrayWnd",
                                            u"Shell_SecondaryTrayWnd",
                                            u"Progman",
                                            u"WorkerW",
                                            u"NotifyIconOverflowWindow",
                                            u"#32769",
                                            u"Windows.UI.Core.CoreWindow",
                                            u"TopLevelWindowForOverflowXamlIsland",
                                            u"XamlExplorerHostIslandWindow"};
  return std::find(std::begin(kShell), std::end(kShell), windowClass) != std::end(kShell);
}

std::u16string_view programFileName(std::u16string_view path) {
  // A path without a slash is returned whole, and one that ends in a slash gives an empty name.
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::optional<bool> modeOnForeground(RuleModeMemory& memory, RuleMode mode, bool current) {
  if (mode == RuleMode::none) {
    if (!memory.ruled) return std::nullopt;
    // Cleared so that the next program without a mode rule changes nothing.
    memory.ruled = false;
    return memory.userMode;
  }
  // Saved only on entering from an unruled program. With the user in Vietnamese, an English rule,
  // then a Vietnamese rule, then no rule give false, true, true: the last is the saved mode. A
  // toggle made inside a ruled program is not saved.
  if (!memory.ruled) memory.userMode = current;
  memory.ruled = true;
  return mode == RuleMode::vietnamese;
}

bool ruleDecidesMode(RuleMode mode, bool vietnamese) {
  return mode != RuleMode::none && (mode == RuleMode::vietnamese) == vietnamese;
}

// Bits 0 to 31 hold the window, bit 32 noTemplates, bit 33 noQr: window 0x1A2B with only noQr
// packs to 0x200001A2B. unpackForegroundRule must keep the same layout.
uint64_t packForegroundRule(const ForegroundRule& rule) {
  return uint64_t{rule.window} | (rule.noTemplates ? uint64_t{1} << 32 : 0) |
         (rule.noQr ? uint64_t{1} << 33 : 0);
}

ForegroundRule unpackForegroundRule(uint64_t word) {
  return {static_cast<uint32_t>(word), (word >> 32 & 1) != 0, (word >> 33 & 1) != 0};
}

ForegroundRule foregroundRuleFor(uint64_t word, uint32_t window) {
  const ForegroundRule rule = unpackForegroundRule(word);
  // A null window gets no flags, even when the word holds window 0 as well.
  if (window == 0 || rule.window != window) return {window, false, false};
  return rule;
}

TemplateGate templateGate(const ForegroundRule& rule, bool qrTemplate) {
  // Tested before noQr, so with both flags set a QR template is dropped without a notice.
  if (rule.noTemplates) return TemplateGate::nothing;
  if (rule.noQr && qrTemplate) return TemplateGate::qrNotice;
  return TemplateGate::paste;
}

bool keysReachComposer(bool vietnamese, bool codesInEn, const ForegroundRule& rule) {
  // noTemplates closes only the English path; Vietnamese typing goes on, and templateGate decides
  // about the paste.
  return vietnamese || (codesInEn && !rule.noTemplates);
}

std::u16string appRuleListText(const AppRule& rule) {
  std::u16string text = rule.program;
  if (!rule.titlePiece.empty()) text.append(u" | ").append(rule.titlePiece);
  // For display only: parseAppRuleLine does not know the Vietnamese words. The file takes
  // appRuleKey and appRuleValue.
  return text.append(u"  ·  ").append(
      settingsText(rule, {u"Vi", u"En", u"không mẫu", u"không QR"}, u", "));
}

std::u16string tipWithRule(std::u16string_view tip, std::u16string_view program) {
  std::u16string out(tip);
  out.append(u" • theo ").append(program);
  // The cut falls on the end, so the program's name goes first: a tip of 120 units leaves room for
  // " • theo" and no name.
  if (out.size() > 127) out.resize(127);
  return out;
}

}  // namespace quillmar
