// Rules per application: the [Apps] section of settings.ini says, per program
// (optionally per piece of its window title), which mode to type in, and
// whether templates or transfer QR codes may be pasted there. Reading,
// matching and what a rule means are platform-free; the Win32 side only finds
// the program in front and carries the decision out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

enum class RuleMode : uint8_t { none, vietnamese, english };

struct AppRule {
  std::u16string program;     // file name, e.g. "zalo.exe"; compared without letter case
  std::u16string titlePiece;  // empty: every window of the program
  RuleMode mode = RuleMode::none;
  bool noTemplates = false;  // codes and hotkeys do nothing there
  bool noQr = false;         // a QR template gives a notice instead of pasting
  bool operator==(const AppRule&) const = default;
};

enum class RuleLineError : uint8_t {
  none,
  noValue,       // no "=" in the line
  badProgram,    // empty, or a path instead of a file name
  emptyTitle,    // "|" with nothing after it
  emptyValue,    // nothing after "="
  unknownWord,   // a word other than Vi, En, NoTemplates, NoQR
  bothModes,     // Vi and En together
  duplicateKey,  // the same program and title piece again (the first line counts)
};

// One "key=value" line of the section: the rule, or why it cannot be one.
// Spaces around the key, the value and each word are ignored, and so is the
// letter case of the words.
struct RuleLineRead {
  std::optional<AppRule> rule;
  RuleLineError error = RuleLineError::none;
};
RuleLineRead parseAppRuleLine(std::u16string_view line);

// Short message for a line that cannot be read (UTF-8, program style).
const char* ruleLineErrorText(RuleLineError error);

struct AppRules {
  std::vector<AppRule> rules;           // in file order
  std::vector<std::u16string> ignored;  // lines that could not be read, as written
  std::vector<std::size_t> ruleLines;   // each rule's index in the section's lines
};

// The section's lines in file order. Empty lines and ";" comments are skipped;
// every other line that is not a rule is reported in `ignored`, never a reason
// to stop reading. Linear in the lines.
AppRules readAppRules(std::span<const std::u16string> lines);

// The key and value a rule is written with; parseAppRuleLine(key + "=" +
// value) gives the rule back.
std::u16string appRuleKey(const AppRule& rule);    // "chrome.exe|Shopee"
std::u16string appRuleValue(const AppRule& rule);  // "En,NoQR"

// The same program and title piece, letter case ignored: one line in the file.
bool sameRuleKey(const AppRule& a, const AppRule& b);

// The section's lines changed as the profile functions change the file: the
// first line whose key (the text before "=") is `key`, letter case ignored,
// takes `value` and keeps its place and key; without one, "key=value" is
// added at the end. removeAppsLine drops that first line.
void setAppsLine(std::vector<std::u16string>& lines, std::u16string_view key,
                 std::u16string_view value);
void removeAppsLine(std::vector<std::u16string>& lines, std::u16string_view key);

// The page's edits, on the line of the rule it lists (`read` of these lines),
// never on a damaged line of the same program: `rule` written in the place of
// rule number `at` (or, when its key is another listed rule's, in that one's
// place, `at`'s line removed); without `at`, in the place of the listed rule
// of its key, else added at the end. deleteRuleLine removes rule `at`'s line.
void saveRuleLine(std::vector<std::u16string>& lines, const AppRules& read,
                  std::optional<std::size_t> at, const AppRule& rule);
void deleteRuleLine(std::vector<std::u16string>& lines, const AppRules& read, std::size_t at);

// The rule for a window of `program` (file name) titled `title`: a rule whose
// title piece is in the title wins over the program's plain rule; among
// several, the first in file order. Null when none applies.
const AppRule* matchAppRule(std::span<const AppRule> rules, std::u16string_view program,
                            std::u16string_view title);

// Some rule of `program` names a title piece: its title changes must be followed.
bool hasTitleRules(std::span<const AppRule> rules, std::u16string_view program);

// What the user is told about the lines `readAppRules` skipped: each line and
// why (program style, no diacritics); empty when none was skipped.
std::u16string ignoredLinesNotice(const AppRules& read);

// The shell's own surfaces (taskbar, desktop, tray overflow, start menu) come
// to the front on the way from one program to another: they neither apply a
// rule nor count as the program used last.
bool isShellSurface(std::u16string_view windowClass);

// The file name at the end of a full path ("C:\\A\\zalo.exe" -> "zalo.exe").
std::u16string_view programFileName(std::u16string_view path);

// The mode outside ruled programs is the user's: a rule's mode applies each
// time its program comes to the front, and leaving the ruled programs for one
// without a mode rule gives back the mode the user had before.
struct RuleModeMemory {
  bool ruled = false;    // the program in front has a mode rule
  bool userMode = true;  // the mode before the first ruled program came to the front
};
// The mode to switch to (true: Vietnamese) when a program whose rule says
// `mode` comes to the front while the mode is `current`; nothing to change when empty.
std::optional<bool> modeOnForeground(RuleModeMemory& memory, RuleMode mode, bool current);

// The rule's mode is the mode now (shown on the tray icon and in its tip);
// after a toggle in that program it is the user's choice instead.
bool ruleDecidesMode(RuleMode mode, bool vietnamese);

// What the hook thread needs of the rule for the program in front, in one
// word: the window the rule was found for, and its two template flags.
struct ForegroundRule {
  uint32_t window = 0;  // window handles are 32-bit values, also in 64-bit processes
  bool noTemplates = false;
  bool noQr = false;
};
uint64_t packForegroundRule(const ForegroundRule& rule);
ForegroundRule unpackForegroundRule(uint64_t word);
// The flags for `window`: none when the published rule is about another
// window (the program's own windows, or a change not seen yet).
ForegroundRule foregroundRuleFor(uint64_t word, uint32_t window);

// A template about to be pasted into a window with these flags.
enum class TemplateGate : uint8_t { paste, nothing, qrNotice };
TemplateGate templateGate(const ForegroundRule& rule, bool qrTemplate);

// Keys reach the composer in Vietnamese mode, and in English mode when codes
// are wanted there too (the composer then follows only trigger codes).
bool keysReachComposer(bool vietnamese, bool codesInEn, const ForegroundRule& rule);

// A line of the page's list: "chrome.exe | Shopee  ·  En, không mẫu, không QR".
std::u16string appRuleListText(const AppRule& rule);

// The tray tip with the program whose rule chose the mode, cut to 127 units.
std::u16string tipWithRule(std::u16string_view tip, std::u16string_view program);

}  // namespace quillmar
