#include "import/macro_import.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>

#include "library/base64.h"
#include "library/library_file.h"
#include "library/snippet_id.h"
#include "library/text_encoding.h"

namespace quillmar {
namespace {

// ---- Text helpers ------------------------------------------------------------

bool isCodeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The editor's rule: 2..64 characters of ";A-Za-z0-9_", ";" only first.
bool codeWellFormed(std::string_view trigger) {
  if (trigger.size() < 2 || trigger.size() > 64) return false;
  return std::all_of(trigger.begin() + 1, trigger.end(), isCodeChar);
}

// Lone LF or CR -> CR LF, as a multi-line edit box holds them.
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string withoutNul(std::string text) {
  std::erase(text, '\0');
  return text;
}

// The first line that is not blank, at most `limit` bytes cut at a character boundary.
std::string firstLine(std::string_view text, std::size_t limit) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  text.remove_prefix(start);
  std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  if (line.size() > limit) {
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    line = line.substr(0, end);
  }
  return std::string(line);
}

struct Line {
  std::size_t number;
  std::string_view text;  // without its line break
};

std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t number = 1;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({number++, line});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view trimmed(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// ---- Collecting entries --------------------------------------------------------

struct Entry {
  std::size_t position = 0;
  std::string code;   // as the source wrote it, without ";"
  std::string title;  // empty: taken from the code or the text
  std::string text;
  std::optional<std::vector<std::uint8_t>> picture;
  bool pictureRefused = false;
};

std::string_view pictureExtension(std::span<const std::uint8_t> b) {
  auto starts = [&](std::initializer_list<std::uint8_t> sig) {
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
  if (starts({0xFF, 0xD8, 0xFF})) return "jpg";
  if (starts({'B', 'M'})) return "bmp";
  if (starts({'I', 'I', 0x2A, 0x00}) || starts({'M', 'M', 0x00, 0x2A})) return "tiff";
  return {};
}

class Collector {
 public:
  explicit Collector(ToolFormat format) { result_.format = format; }

  void skip(std::size_t position, std::string_view reason) {
    result_.skipped.push_back({position, std::string(reason)});
  }

  void add(Entry entry) {
    std::string code = withoutNul(std::move(entry.code));
    std::string text = withCrLf(withoutNul(std::move(entry.text)));
    std::string title = withoutNul(std::move(entry.title));
    if (entry.pictureRefused) return skip(entry.position, kSkipPicture);
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    if (blank && !entry.picture) return skip(entry.position, kSkipEmpty);
    std::string trigger = code.empty() || code.front() == ';' ? code : ";" + code;
    if (!trigger.empty() && !codeWellFormed(trigger)) return skip(entry.position, kSkipBadCode);
    if (title.empty()) title = trigger.empty() ? firstLine(text, 80) : trigger.substr(1);
    if (title.empty()) title = "Ảnh";  // a picture without code or text
    if (text.size() > kMaxTextBytes || title.size() > kMaxTitleBytes) {
      return skip(entry.position, kSkipTooLong);
    }
    if (!trigger.empty() && !codes_.insert(asciiLower(trigger)).second) {
      return skip(entry.position, kSkipDuplicate);
    }
    FoundTemplate found{entry.position, {}};
    found.record.title = std::move(title);
    found.record.trigger = std::move(trigger);
    found.record.text = std::move(text);
    if (entry.picture) {
      found.record.fileExtension = std::string(pictureExtension(*entry.picture));
      found.record.imageData = base64Encode(*entry.picture);
    }
    result_.templates.push_back(std::move(found));
  }

  ToolImport take() { return std::move(result_); }

 private:
  ToolImport result_;
  std::unordered_set<std::string> codes_;
};

// ---- Vietnamese input methods' macro files: "key:text" ------------------------

bool isMacroHeader(std::string_view first) {
  return first.find("***") != std::string_view::npos &&
         first.find("version=") != std::string_view::npos;
}

// "\n" written as two characters is the only way such a line holds a line break.
std::string macroText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

ToolImport parseMacroFile(const std::vector<Line>& lines) {
  Collector out(ToolFormat::macroFile);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (trimmed(line.text).empty() || line.text.front() == ';') continue;
    const std::size_t colon = line.text.find(':');
    if (colon == std::string_view::npos) {
      out.skip(line.number, kSkipNoSeparator);
      continue;
    }
    out.add({line.number,
             std::string(line.text.substr(0, colon)),
             {},
             macroText(line.text.substr(colon + 1)),
             std::nullopt,
             false});
  }
  return out.take();
}

// ---- Tab-separated lists: "abbr<TAB>text" ---------------------------------------

// A text that starts with a double quote is a spreadsheet's quoted field: it
// may run over several lines and writes a quote as two. `i` is the index of
// the line it starts on and ends on the line it closes on.
std::string quotedField(const std::vector<Line>& lines, std::size_t& i, std::string_view start) {
  std::string out;
  std::string_view rest = start.substr(1);
  while (true) {
    for (std::size_t k = 0; k < rest.size(); ++k) {
      if (rest[k] != '"') {
        out += rest[k];
      } else if (k + 1 < rest.size() && rest[k + 1] == '"') {
        out += '"';
        ++k;
      } else {
        return out;  // anything after the closing quote is ignored
      }
    }
    if (i + 1 >= lines.size()) return out;  // unclosed: the rest of the file
    out += '\n';
    rest = lines[++i].text;
  }
}

ToolImport parseTabList(const std::vector<Line>& lines) {
  Collector out(ToolFormat::tabList);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (trimmed(line.text).empty()) continue;
    const std::size_t tab = line.text.find('\t');
    if (tab == std::string_view::npos) {
      out.skip(line.number, kSkipNoSeparator);
      continue;
    }
    std::string_view rest = line.text.substr(tab + 1);
    std::string text;
    if (rest.starts_with('"')) {
      text = quotedField(lines, i, rest);
    } else {
      text = std::string(rest.substr(0, rest.find('\t')));
    }
    out.add({line.number,
             std::string(trimmed(line.text.substr(0, tab))),
             {},
             std::move(text),
             std::nullopt,
             false});
  }
  return out.take();
}

// ---- AutoHotkey hotstrings: "::abbr::text", ":options:abbr::text" ---------------

struct Hotstring {
  std::string_view options;
  std::string_view abbr;
  std::string_view text;
};

// `line` is trimmed at its start. The abbreviation may hold anything but "::".
std::optional<Hotstring> splitHotstring(std::string_view line) {
  if (!line.starts_with(':')) return std::nullopt;
  const std::size_t optionsEnd = line.find(':', 1);
  if (optionsEnd == std::string_view::npos) return std::nullopt;
  const std::string_view options = line.substr(1, optionsEnd - 1);
  if (options.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  const std::size_t abbrEnd = line.find("::", optionsEnd + 1);
  if (abbrEnd == std::string_view::npos || abbrEnd == optionsEnd + 1) return std::nullopt;
  return Hotstring{options, line.substr(optionsEnd + 1, abbrEnd - optionsEnd - 1),
                   line.substr(abbrEnd + 2)};
}

bool hasOption(std::string_view options, char option) {
  for (char c : options) {
    if ((c & ~0x20) == option) return true;
  }
  return false;
}

// A space or tab followed by ";" starts a comment in a one-line text.
std::string_view withoutComment(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ';' && (text[i - 1] == ' ' || text[i - 1] == '\t')) {
      const std::size_t last = text.find_last_not_of(" \t", i - 1);
      return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
    }
  }
  return text;
}

// Backtick escapes; without the R or T option also {Enter}, {Tab} and the
// braced special characters ({{} {}} {!} {+} {^} {#}). Other keys stay as
// written, so "{ten_khach}" becomes a placeholder.
std::string ahkText(std::string_view text, bool raw) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '`' && i + 1 < text.size()) {
      const char e = text[++i];
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
      continue;
    }
    if (!raw && c == '{') {
      const std::size_t close = text.find('}', i + 2);  // "{}}" closes at i + 2
      if (close != std::string_view::npos) {
        const std::string key = asciiLower(std::string(text.substr(i + 1, close - i - 1)));
        const bool special = key.size() == 1 && !isCodeChar(key[0]);
        if (key == "enter" || key == "tab" || special) {
          out += key == "enter" ? "\n" : key == "tab" ? "\t" : key;
          i = close;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

ToolImport parseAutoHotkey(const std::vector<Line>& lines) {
  Collector out(ToolFormat::autohotkey);
  bool inComment = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = trimmed(lines[i].text);
    if (inComment) {
      inComment = !line.starts_with("*/");
      continue;
    }
    if (line.starts_with("/*")) {
      inComment = line.find("*/") == std::string_view::npos;
      continue;
    }
    const std::optional<Hotstring> hs = splitHotstring(line);
    if (!hs) continue;  // the rest of a script is not ours to read
    const std::size_t number = lines[i].number;
    const bool raw = hasOption(hs->options, 'R') || hasOption(hs->options, 'T');
    const std::string_view oneLine = withoutComment(hs->text);
    std::string text;
    if (!trimmed(oneLine).empty()) {
      text = ahkText(oneLine, raw);
    } else if (i + 1 < lines.size() && trimmed(lines[i + 1].text).starts_with('(')) {
      // Continuation section: the lines up to the one starting with ")".
      std::string body;
      std::size_t k = i + 2;
      for (; k < lines.size() && !trimmed(lines[k].text).starts_with(')'); ++k) {
        if (!body.empty() || k > i + 2) body += '\n';
        body += lines[k].text;
      }
      i = k;
      text = ahkText(body, raw);
    } else {
      out.skip(number, kSkipNotText);  // the action is script code on the next lines
      continue;
    }
    if (hasOption(hs->options, 'X')) {
      out.skip(number, kSkipNotText);
      continue;
    }
    out.add({number, std::string(hs->abbr), {}, std::move(text), std::nullopt, false});
  }
  return out.take();
}

bool looksLikeAutoHotkey(const std::vector<Line>& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const Line& l) { return splitHotstring(trimmed(l.text)).has_value(); });
}

// ---- espanso match files (YAML) ------------------------------------------------

// "[[name]]" -> "{name}" where the name is one the program's placeholders allow.
std::string espansoText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "[[") {
      const std::size_t close = text.find("]]", i + 2);
      if (close != std::string_view::npos) {
        const std::string_view name = text.substr(i + 2, close - i - 2);
        const bool valid =
            !name.empty() &&
            ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) &&
            std::all_of(name.begin(), name.end(), isCodeChar);
        if (valid) {
          out += '{';
          out += name;
          out += '}';
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

std::optional<std::string> scalarAt(const YAML::Node& match, const char* key) {
  const YAML::Node value = match[key];
  if (!value || !value.IsScalar()) return std::nullopt;
  return value.Scalar();
}

ToolImport parseEspanso(std::string_view text, const PictureLoader& loadPicture) {
  const YAML::Node root = YAML::Load(std::string(text));
  Collector out(ToolFormat::espanso);
  const YAML::Node matches = root.IsMap() ? root["matches"] : YAML::Node();
  if (!matches || !matches.IsSequence()) throw std::runtime_error(kUnknownFormatMessage);
  std::size_t number = 0;
  for (const YAML::Node& match : matches) {
    ++number;
    const std::size_t line =
        match.Mark().line >= 0 ? static_cast<std::size_t>(match.Mark().line) + 1 : number;
    if (!match.IsMap()) {
      out.skip(line, kSkipEmpty);
      continue;
    }
    std::vector<std::string> triggers;
    if (const auto one = scalarAt(match, "trigger")) triggers.push_back(*one);
    if (const YAML::Node many = match["triggers"]; many && many.IsSequence()) {
      for (const YAML::Node& t : many) {
        if (t.IsScalar()) triggers.push_back(t.Scalar());
      }
    }
    if (triggers.empty()) {
      out.skip(line, kSkipBadCode);  // regex and other triggers cannot become a code
      continue;
    }
    Entry entry{line, {}, scalarAt(match, "label").value_or(""), {}, std::nullopt, false};
    const auto replace = scalarAt(match, "replace");
    const auto form = replace ? replace : scalarAt(match, "form");
    if (form) {
      // A "|" block ends with a line break that would send the message early.
      std::string_view body = *form;
      while (body.ends_with('\n')) body.remove_suffix(1);
      entry.text = espansoText(body);
    }
    if (const auto path = scalarAt(match, "image_path"); path && !path->empty()) {
      entry.picture = loadPicture ? loadPicture(*path) : std::nullopt;
      entry.pictureRefused = !entry.picture;
    }
    // One template per trigger: each reached the same text in espanso.
    for (const std::string& trigger : triggers) {
      Entry each = entry;
      // espanso's habit is a ":" in front of the word; the code gets ";" instead.
      each.code = trigger.substr(std::min(trigger.find_first_not_of(':'), trigger.size()));
      out.add(std::move(each));
    }
  }
  return out.take();
}

bool looksLikeEspanso(const std::vector<Line>& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const Line& l) { return l.text.starts_with("matches:"); });
}

// ---- Beeftext backups (JSON) ----------------------------------------------------

// "#{input:name}" -> "{name}"; other variables stay as written.
std::string beeftextText(std::string_view text) {
  std::string out;
  constexpr std::string_view kInput = "#{input:";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kInput.size()) == kInput) {
      const std::size_t close = text.find('}', i + kInput.size());
      if (close != std::string_view::npos) {
        out += '{';
        out += text.substr(i + kInput.size(), close - i - kInput.size());
        out += '}';
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string stringAt(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ToolImport parseBeeftext(const nlohmann::json& root) {
  Collector out(ToolFormat::beeftext);
  std::size_t number = 0;
  for (const nlohmann::json& combo : root.at("combos")) {
    ++number;
    if (!combo.is_object()) {
      out.skip(number, kSkipEmpty);
      continue;
    }
    out.add({number, stringAt(combo, "keyword"), stringAt(combo, "name"),
             beeftextText(stringAt(combo, "snippet")), std::nullopt, false});
  }
  return out.take();
}

// ---- Decoding --------------------------------------------------------------------

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string fromUtf16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) throw std::runtime_error(kBrokenUtf16Message);
  auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 >= bytes.size()) throw std::runtime_error(kBrokenUtf16Message);
      const char16_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) throw std::runtime_error(kBrokenUtf16Message);
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      throw std::runtime_error(kBrokenUtf16Message);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace

std::string decodeToolText(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return fromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return fromUtf16(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // A NUL byte in text is UTF-16 without its mark: refused, never read as Latin.
  if (bytes.find('\0') != std::string_view::npos ||
      (!bytes.empty() && utf8ToUtf16(bytes).empty())) {
    throw std::runtime_error(kNotUtf8Message);
  }
  return std::string(bytes);
}

ToolImport parseToolFile(std::string_view bytes, const PictureLoader& loadPicture) {
  const std::string text = decodeToolText(bytes);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '{') {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_object() && root.contains("combos") && root["combos"].is_array()) {
      return parseBeeftext(root);
    }
    throw std::runtime_error(kUnknownFormatMessage);
  }
  const std::vector<Line> lines = splitLines(text);
  if (lines.empty()) throw std::runtime_error(kUnknownFormatMessage);
  if (isMacroHeader(lines.front().text)) return parseMacroFile(lines);
  if (looksLikeEspanso(lines)) return parseEspanso(text, loadPicture);
  if (looksLikeAutoHotkey(lines)) return parseAutoHotkey(lines);
  // A header line, then abbreviation and text separated by a tab.
  if (lines.size() >= 2 && lines[1].text.find('\t') != std::string_view::npos) {
    return parseTabList(lines);
  }
  throw std::runtime_error(kUnknownFormatMessage);
}

PictureLoader pictureLoaderBeside(const std::filesystem::path& folder) {
  return [folder](std::string_view written) -> std::optional<std::vector<std::uint8_t>> {
    std::error_code error;
    const std::u16string wide = utf8ToUtf16(written);
    if (wide.empty()) return std::nullopt;
    const std::filesystem::path path = folder / std::filesystem::path(wide);
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > kMaxPictureBytes) return std::nullopt;
    // The signature first: a file that is no picture is never read further.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const std::size_t head = std::min<std::size_t>(bytes.size(), 8);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(head)) ||
        pictureExtension(std::span(bytes).first(head)).empty()) {
      return std::nullopt;
    }
    if (!in.read(reinterpret_cast<char*>(bytes.data() + head),
                 static_cast<std::streamsize>(bytes.size() - head))) {
      return std::nullopt;
    }
    return bytes;
  };
}

ToolImport readToolFile(const std::filesystem::path& file) {
  const std::uintmax_t size = std::filesystem::file_size(file);
  if (size > kMaxFileBytes) throw std::runtime_error("File qua 200 MB");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Khong doc duoc file");
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  return parseToolFile(bytes, pictureLoaderBeside(file.parent_path()));
}

std::string_view formatName(ToolFormat format) {
  switch (format) {
    case ToolFormat::macroFile:
      return "macro của bộ gõ";
    case ToolFormat::tabList:
      return "danh sách tab";
    case ToolFormat::espanso:
      return "espanso";
    case ToolFormat::beeftext:
      return "Beeftext";
    case ToolFormat::autohotkey:
      return "AutoHotkey";
  }
  return {};
}

std::string_view positionWord(ToolFormat format) {
  return format == ToolFormat::beeftext ? "mục" : "dòng";
}

std::vector<SnippetRecord> recordsToMerge(const ToolImport& found) {
  std::vector<SnippetRecord> records;
  records.reserve(found.templates.size());
  for (const FoundTemplate& t : found.templates) {
    records.push_back(t.record);
    records.back().id = newSnippetId();
  }
  return records;
}

void convertPictures(
    ToolImport& found,
    const std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>& toPng) {
  std::vector<FoundTemplate> kept;
  for (FoundTemplate& t : found.templates) {
    if (!t.record.imageData.empty()) {
      try {
        t.record.imageData = base64Encode(toPng(base64Decode(t.record.imageData)));
        t.record.fileExtension = "png";
      } catch (const std::exception&) {
        found.skipped.push_back({t.position, std::string(kSkipPicture)});
        continue;
      }
    }
    kept.push_back(std::move(t));
  }
  found.templates = std::move(kept);
  std::stable_sort(
      found.skipped.begin(), found.skipped.end(),
      [](const SkippedEntry& a, const SkippedEntry& b) { return a.position < b.position; });
}

std::string importPreviewText(const ToolImport& found, std::size_t shown) {
  const std::string_view word = positionWord(found.format);
  std::string text = "File " + std::string(formatName(found.format)) + ": " +
                     std::to_string(found.templates.size()) + " mẫu sẽ được nhập, " +
                     std::to_string(found.skipped.size()) + " " + std::string(word) + " bỏ qua.";
  for (std::size_t i = 0; i < found.skipped.size() && i < shown; ++i) {
    const SkippedEntry& s = found.skipped[i];
    text += "\n- " + std::string(word) + " " + std::to_string(s.position) + ": " + s.reason;
  }
  if (found.skipped.size() > shown) {
    text += "\n- … và " + std::to_string(found.skipped.size() - shown) + " " + std::string(word) +
            " khác";
  }
  text +=
      "\n\nCó: nhập thêm vào các mẫu hiện có (mã đã dùng thành mã_2, mã_3…).\nKhông: không "
      "nhập.\n\nApp sẽ sao lưu dữ liệu cũ trước khi nhập.";
  return text;
}

}  // namespace quillmar
