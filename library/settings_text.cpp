#include "library/settings_text.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "library/text_encoding.h"

namespace quillmar {
namespace {

constexpr std::u16string_view kBlanks = u" \t";

std::u16string_view trimmed(std::u16string_view s) {
  const std::size_t b = s.find_first_not_of(kBlanks);
  if (b == std::u16string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

char16_t lowered(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool sameName(std::u16string_view a, std::u16string_view b) {
  a = trimmed(a);
  b = trimmed(b);
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return lowered(x) == lowered(y); });
}

// The section a line opens, or nothing.
std::optional<std::u16string_view> sectionOf(std::u16string_view line) {
  line = trimmed(line);
  if (!line.starts_with(u'[')) return std::nullopt;
  const std::size_t close = line.find(u']');
  if (close == std::u16string_view::npos) return std::nullopt;
  return line.substr(1, close - 1);
}

std::u16string_view keyOf(std::u16string_view line) {
  return trimmed(line.substr(0, line.find(u'=')));
}

std::u16string normalised(std::u16string_view line) {
  const std::size_t equals = line.find(u'=');
  if (equals == std::u16string_view::npos) return std::u16string(trimmed(line));
  std::u16string out(trimmed(line.substr(0, equals)));
  out += u'=';
  out += trimmed(line.substr(equals + 1));
  return out;
}

bool blank(std::u16string_view line) { return trimmed(line).empty(); }

// The lines of the first section named `section`: [first, end); first is
// npos when there is none.
struct Range {
  std::size_t header = std::u16string::npos;
  std::size_t first = std::u16string::npos;
  std::size_t end = 0;
};
Range sectionRange(const std::vector<std::u16string>& lines, std::u16string_view section) {
  Range r;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = sectionOf(lines[i]);
    if (!name) continue;
    if (r.first != std::u16string::npos) {
      r.end = i;
      return r;
    }
    if (sameName(*name, section)) {
      r.header = i;
      r.first = i + 1;
    }
  }
  r.end = lines.size();
  return r;
}

// Where a new line of the section goes: after its last line that is not blank.
std::size_t insertionPoint(const std::vector<std::u16string>& lines, const Range& r) {
  std::size_t at = r.end;
  while (at > r.first && blank(lines[at - 1])) --at;
  return at;
}

void addSection(std::vector<std::u16string>& lines, std::u16string_view section) {
  if (!lines.empty() && !blank(lines.back())) lines.emplace_back();
  lines.push_back(u"[" + std::u16string(section) + u"]");
}

}  // namespace

std::u16string settingsTextFromBytes(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    const bool big = bytes[0] == '\xFE';
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]);
      const auto b = static_cast<unsigned char>(bytes[i + 1]);
      text += static_cast<char16_t>(big ? (a << 8) | b : (b << 8) | a);
    }
    return text;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.empty()) return {};
  std::u16string text = utf8ToUtf16(bytes);
  if (!text.empty()) return text;
  text.reserve(bytes.size());
  for (const char c : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(c));
  return text;
}

std::string settingsBytesOf(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + text.size() * 2);
  for (const char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

std::vector<std::u16string> settingsLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::u16string joinedSettingsLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const std::u16string& line : lines) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

std::optional<std::u16string> settingsValue(const std::vector<std::u16string>& lines,
                                            std::u16string_view section, std::u16string_view key) {
  const Range r = sectionRange(lines, section);
  if (r.first == std::u16string::npos) return std::nullopt;
  for (std::size_t i = r.first; i < r.end; ++i) {
    const std::u16string_view line = lines[i];
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos || !sameName(line.substr(0, equals), key)) continue;
    std::u16string_view value = trimmed(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::u16string(value);
  }
  return std::nullopt;
}

std::vector<std::u16string> settingsSection(const std::vector<std::u16string>& lines,
                                            std::u16string_view section) {
  std::vector<std::u16string> out;
  const Range r = sectionRange(lines, section);
  if (r.first == std::u16string::npos) return out;
  for (std::size_t i = r.first; i < r.end; ++i) {
    if (!blank(lines[i])) out.push_back(normalised(lines[i]));
  }
  return out;
}

void setSettingsValue(std::vector<std::u16string>& lines, std::u16string_view section,
                      std::u16string_view key, std::u16string_view value) {
  Range r = sectionRange(lines, section);
  if (r.first == std::u16string::npos) {
    addSection(lines, section);
    lines.push_back(std::u16string(key) + u"=" + std::u16string(value));
    return;
  }
  for (std::size_t i = r.first; i < r.end; ++i) {
    const std::u16string_view line = lines[i];
    if (line.find(u'=') == std::u16string_view::npos || !sameName(keyOf(line), key)) continue;
    lines[i] = std::u16string(keyOf(line)) + u"=" + std::u16string(value);
    return;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertionPoint(lines, r)),
               std::u16string(key) + u"=" + std::u16string(value));
}

bool isStorableSettingsLine(std::u16string_view line) {
  const std::size_t equals = line.find(u'=');
  return equals != std::u16string_view::npos && !keyOf(line).empty() &&
         line.find_first_of(u"\r\n") == std::u16string_view::npos &&
         !trimmed(line).starts_with(u'[') && !trimmed(line).starts_with(u';');
}

bool changeSettingsSection(std::vector<std::u16string>& lines, std::u16string_view section,
                           const std::vector<std::u16string>& before,
                           const std::vector<std::u16string>& after) {
  if (before == after) return true;
  // What the program changed, line by line: each line of `before` matched
  // with one equal line of `after` stays; the others were removed or added.
  std::vector<std::u16string> removed, added;
  {
    std::unordered_map<std::u16string, std::size_t> inAfter, inBefore;
    for (const std::u16string& line : after) ++inAfter[line];
    for (const std::u16string& line : before) ++inBefore[line];
    for (const std::u16string& line : before) {
      auto it = inAfter.find(line);
      if (it != inAfter.end() && it->second > 0) {
        --it->second;
      } else {
        removed.push_back(normalised(line));
      }
    }
    for (const std::u16string& line : after) {
      auto it = inBefore.find(line);
      if (it != inBefore.end() && it->second > 0) {
        --it->second;
      } else {
        added.push_back(line);
      }
    }
  }
  for (const std::u16string& line : added) {
    if (!isStorableSettingsLine(line)) return false;
  }
  std::vector<std::u16string> out = lines;
  Range r = sectionRange(out, section);
  if (r.first == std::u16string::npos) {
    addSection(out, section);
    r = sectionRange(out, section);
  }
  // The section's lines as the file holds them now; a removed line takes the
  // first line equal to it, and an added line with its key takes its place.
  std::vector<std::u16string> inSection(out.begin() + static_cast<std::ptrdiff_t>(r.first),
                                        out.begin() + static_cast<std::ptrdiff_t>(r.end));
  std::unordered_map<std::u16string, std::vector<std::size_t>> places;  // reversed file order
  for (std::size_t i = inSection.size(); i-- > 0;) {
    if (!blank(inSection[i])) places[normalised(inSection[i])].push_back(i);
  }
  std::vector<bool> gone(inSection.size(), false);
  std::unordered_map<std::u16string, std::vector<std::size_t>> freed;  // by key, lowered
  auto lowKey = [](std::u16string_view line) {
    std::u16string key(keyOf(line));
    for (char16_t& c : key) c = lowered(c);
    return key;
  };
  for (const std::u16string& line : removed) {
    auto it = places.find(line);
    if (it == places.end() || it->second.empty()) continue;  // gone by hand already
    const std::size_t i = it->second.back();
    it->second.pop_back();
    gone[i] = true;
    freed[lowKey(inSection[i])].push_back(i);
  }
  for (auto& [key, at] : freed) std::reverse(at.begin(), at.end());
  std::vector<std::u16string> appended;
  std::vector<std::optional<std::u16string>> replacement(inSection.size());
  for (const std::u16string& line : added) {
    auto it = freed.find(lowKey(line));
    if (it != freed.end() && !it->second.empty()) {
      replacement[it->second.back()] = line;
      it->second.pop_back();
    } else {
      appended.push_back(line);
    }
  }
  std::vector<std::u16string> section2;
  for (std::size_t i = 0; i < inSection.size(); ++i) {
    if (replacement[i]) {
      section2.push_back(*replacement[i]);
    } else if (!gone[i]) {
      section2.push_back(inSection[i]);
    }
  }
  std::size_t at = section2.size();
  while (at > 0 && blank(section2[at - 1])) --at;
  section2.insert(section2.begin() + static_cast<std::ptrdiff_t>(at), appended.begin(),
                  appended.end());
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(r.first),
            out.begin() + static_cast<std::ptrdiff_t>(r.end));
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(r.first), section2.begin(), section2.end());
  lines = std::move(out);
  return true;
}

}  // namespace quillmar
