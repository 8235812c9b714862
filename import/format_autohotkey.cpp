// AutoHotkey scripts: their hotstrings, "::abbr::text" and
// ":options:abbr::text", with continuation sections; the rest of a script is
// not read.
#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "engine/word_change.h"
#include "import/formats.h"
#include "import/import_budget.h"
#include "library/library_file.h"
#include "library/text_encoding.h"

namespace quillmar::import_detail {
namespace {

struct Hotstring {
  std::string_view options;
  std::string_view abbr;
  std::string_view text;
};

// `line` is trimmed at its start. The abbreviation may hold anything but "::".
std::optional<Hotstring> splitHotstring(std::string_view line) {
  if (!line.starts_with(':')) return std::nullopt;
  const std::size_t optionsEnd = line.find(':', 1);
  if (optionsEnd == npos) return std::nullopt;
  const std::string_view options = line.substr(1, optionsEnd - 1);
  if (options.find_first_of(" \t") != npos) return std::nullopt;
  const std::size_t abbrEnd = line.find("::", optionsEnd + 1);
  if (abbrEnd == npos || abbrEnd == optionsEnd + 1) return std::nullopt;
  return Hotstring{options, line.substr(optionsEnd + 1, abbrEnd - optionsEnd - 1),
                   line.substr(abbrEnd + 2)};
}

// The options a hotstring's text depends on.
struct Options {
  bool raw = false;   // R
  bool text = false;  // T
  bool code = false;  // X
};

// The last mention of an option decides; a 0 after it turns it off ("X0").
// `from`: the defaults of "#Hotstring" lines above, kept as their result so
// each line costs only its own options.
Options withOptions(Options from, std::string_view options) {
  for (std::size_t i = 0; i < options.size(); ++i) {
    const bool on = !(i + 1 < options.size() && options[i + 1] == '0');
    switch (options[i] & ~0x20) {
      case 'R':
        from.raw = on;
        break;
      case 'T':
        from.text = on;
        break;
      case 'X':
        from.code = on;
        break;
      default:
        break;
    }
  }
  return from;
}

// A space or tab followed by ";" starts a comment in a one-line text.
std::string_view withoutComment(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ';' && (text[i - 1] == ' ' || text[i - 1] == '\t')) {
      const std::size_t last = text.find_last_not_of(" \t", i - 1);
      return last == npos ? std::string_view{} : text.substr(0, last + 1);
    }
  }
  return text;
}

// Keys that move the cursor, hold a modifier or do anything but type.
bool isActionKey(std::string_view key) {
  static const std::unordered_set<std::string_view> kKeys = {
      "left",    "right",      "up",          "down",      "home",      "end",    "pgup",
      "pgdn",    "pageup",     "pagedown",    "bs",        "backspace", "del",    "delete",
      "ins",     "insert",     "esc",         "escape",    "ctrl",      "lctrl",  "rctrl",
      "control", "lcontrol",   "rcontrol",    "alt",       "lalt",      "ralt",   "shift",
      "lshift",  "rshift",     "lwin",        "rwin",      "appskey",   "click",  "capslock",
      "numlock", "scrolllock", "printscreen", "pause",     "ctrlbreak", "sleep",  "help",
      "blind",   "asc",        "wheelup",     "wheeldown", "lbutton",   "rbutton"};
  if (kKeys.contains(key)) return true;
  if (key.size() >= 2 && key[0] == 'f' &&
      std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  for (std::string_view prefix : {"numpad", "browser_", "volume_", "media_", "launch_"}) {
    if (key.starts_with(prefix)) return true;
  }
  return false;
}

// "{U+1EA1}" -> the character; nothing when it is not one.
std::optional<char32_t> unicodeKey(std::string_view key) {
  if (!key.starts_with("u+") || key.size() < 3 || key.size() > 8) return std::nullopt;
  char32_t c = 0;
  for (char h : key.substr(2)) {
    const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    c = c * 16 + static_cast<char32_t>(digit);
  }
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

// Backtick escapes; without the R or T option also the braced keys:
// {Space} {Tab} {Enter}, {{} {}} and other braced characters, {U+XXXX}, with
// a count ("{Enter 2}"). A key that moves the cursor or holds a modifier
// makes the entry skipped; other braced words stay as written, so
// "{ten_khach}" becomes a placeholder.
// `out` null: only measured, into `measure`, so that a text its counts make
// too long for the text or the library file is never made.
void ahkText(std::string_view text, bool raw, TextNotes& notes, std::string* out,
             TextMeasurer& measure) {
  // Whole runs at a time: a count appends its key's bytes in one go, the
  // text between escapes and keys is copied as one piece.
  auto put = [&](std::string_view typed, std::size_t times = 1) {
    if (!out) return measure.put(typed, times);
    if (typed.size() == 1) {
      out->append(times, typed[0]);
    } else {
      for (std::size_t k = 0; k < times; ++k) out->append(typed);
    }
  };
  std::size_t run = 0;  // where the text not yet put starts
  auto putRun = [&](std::size_t upTo) {
    if (upTo > run) put(text.substr(run, upTo - run));
  };
  NextMark close(text, "}");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '`' && i + 1 < text.size()) {
      putRun(i);
      const char e = text[++i];
      const char typed = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
      put(std::string_view(&typed, 1));
      run = i + 1;
      continue;
    }
    if (!raw && c == '{') {
      const std::size_t end = close.from(i + 2);  // "{}}" closes at i + 2
      if (end != npos && end - i <= kLongestName) {
        const std::string_view inner = text.substr(i + 1, end - i - 1);
        const std::size_t space = inner.find(' ');
        // Compared as a view: its length is looked at before any bytes.
        const std::string lowered = asciiLower(inner.substr(0, space));
        const std::string_view key = lowered;
        const std::string_view arg =
            space == npos ? std::string_view{} : trimmed(inner.substr(space));
        std::size_t count = 1;
        const bool numeric =
            !arg.empty() && arg.size() <= 4 &&
            std::all_of(arg.begin(), arg.end(), [](char d) { return d >= '0' && d <= '9'; });
        if (numeric) std::from_chars(arg.data(), arg.data() + arg.size(), count);
        std::string typed;
        if (key == "raw" || key == "text") {
          putRun(i);
          raw = true;  // the rest is sent as written
          i = end;
          run = end + 1;
          continue;
        }
        if (key.size() == 1 && !isCodeChar(key[0])) {
          typed = key;
        } else if (key == "space") {
          typed = " ";
        } else if (key == "tab") {
          typed = "\t";
        } else if (key == "enter" || key == "return") {
          typed = "\n";
        } else if (const auto u = unicodeKey(key)) {
          std::u16string units;
          appendUtf16(units, *u);
          typed = utf16ToUtf8(units);
        } else if (isActionKey(key)) {
          notes.skipReason = std::string(kSkipKeys) + "{" + std::string(inner) + "}";
          return;
        }
        if (!typed.empty()) {
          if (!arg.empty() && !numeric) {  // "{Shift down}" and the like
            notes.skipReason = std::string(kSkipKeys) + "{" + std::string(inner) + "}";
            return;
          }
          putRun(i);
          put(typed, count);
          i = end;
          run = end + 1;
          continue;
        }
      }
    }
  }
  putRun(text.size());
}

// Measured first, then made when it fits.
std::string ahkText(std::string_view text, bool raw, TextNotes& notes) {
  TextMeasurer measurer;
  ahkText(text, raw, notes, nullptr, measurer);
  if (!notes.skipReason.empty()) return {};
  const TextMeasure m = measurer.done();
  notes.measured = m;
  // NULs are taken out of a made text: with them only the raw limit is sure.
  if (m.bytes > notes.limit || (m.nulBytes == 0 && (m.bytes + m.loneBreaks > kMaxTextBytes ||
                                                    m.storedBytes > notes.storedLimit))) {
    notes.overLimit = true;
    return {};
  }
  std::string out;
  out.reserve(m.bytes);
  ahkText(text, raw, notes, &out, measurer);
  return out;
}

// "#Hotstring" followed by options sets them for the hotstrings below it.
std::optional<std::string_view> hotstringDefaults(std::string_view line) {
  if (!startsWithNoCase(line, "#hotstring") || line.size() == 10 ||
      (line[10] != ' ' && line[10] != '\t')) {
    return std::nullopt;
  }
  const std::string_view rest = trimmed(line.substr(10));
  if (startsWithNoCase(rest, "endchars") || startsWithNoCase(rest, "nomouse") ||
      startsWithNoCase(rest, "reset")) {
    return std::nullopt;
  }
  return rest.substr(0, rest.find_first_of(" \t"));
}

}  // namespace

void parseAutoHotkey(LineReader lines, Collector& out) {
  bool inComment = false;
  Options defaults;
  Line current;
  while (true) {
    lines.forgetRead();
    const LineReader before = lines;
    if (!lines.next(current)) break;
    out.checkCancel();
    const std::string_view line = trimmed(current.text);
    if (inComment) {
      inComment = !line.starts_with("*/");
      continue;
    }
    if (line.starts_with("/*")) {
      inComment = line.find("*/") == npos;
      continue;
    }
    if (const auto options = hotstringDefaults(line)) {
      defaults = withOptions(defaults, *options);
      continue;
    }
    const std::optional<Hotstring> hs = splitHotstring(line);
    if (!hs) continue;  // the rest of a script is not ours to read
    const std::size_t number = current.number;
    const std::size_t piece = lines.piece();
    const Options options = withOptions(defaults, hs->options);
    const bool raw = options.raw || options.text;
    std::string_view text = withoutComment(hs->text);
    Line next;
    if (trimmed(text).empty()) {
      if (!lines.peek(next) || !trimmed(next.text).starts_with('(')) {
        out.skip(number, kSkipNotText);  // the action is script code on the next lines
        continue;
      }
      // Continuation section: the lines up to the one starting with ")".
      lines.next(next);
      Line body;
      std::string_view first, last;
      while (lines.next(body) && !trimmed(body.text).starts_with(')')) {
        if (first.data() == nullptr) first = body.text;
        last = body.text;
      }
      if (lines.piece() != piece) {
        // The section runs into the next piece: read it again from one.
        lines = before;
        lines.join(piece);
        continue;
      }
      text = first.data() == nullptr
                 ? std::string_view{}
                 : std::string_view(first.data(), static_cast<std::size_t>(
                                                      last.data() + last.size() - first.data()));
      if (text.empty()) {
        out.skip(number, kSkipEmpty);
        continue;
      }
    }
    if (options.code) {
      out.skip(number, kSkipNotText);
      continue;
    }
    out.add({number, hs->abbr, {}, {}},
            [text, raw](TextNotes& notes) { return ahkText(text, raw, notes); });
  }
}

bool looksLikeAutoHotkey(LineReader lines) {
  // A hotstring holds "::" after its abbreviation: only the lines holding
  // one are looked at, each once.
  const std::string_view text = lines.rest();
  for (std::size_t at = text.find("::"); at != npos;) {
    const std::size_t lineStart = text.rfind('\n', at) + 1;  // npos + 1 == 0
    const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (splitHotstring(trimmed(line))) return true;
    if (lineEnd == text.size()) break;
    at = text.find("::", lineEnd + 1);
  }
  return false;
}

}  // namespace quillmar::import_detail
