#include "library/placeholders.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "engine/text_conversion.h"
#include "engine/vowel_table.h"

namespace quillmar {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

struct Match {
  std::size_t begin;  // at "{"
  std::size_t end;    // after "}"
};

// Leftmost match of \{([A-Za-z][A-Za-z0-9_]*)\} at or after `from`. A hand scan
// instead of std::regex: the library's matcher recurses per character and a
// long name in a 1 MB text would overflow the stack.
std::optional<Match> nextPlaceholder(std::string_view text, std::size_t from) {
  for (std::size_t open = text.find('{', from); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    std::size_t i = open + 1;
    if (i >= text.size() || !isAsciiLetter(text[i])) continue;
    while (i < text.size() && isNameChar(text[i])) ++i;
    if (i < text.size() && text[i] == '}') return Match{open, i + 1};
  }
  return std::nullopt;
}

std::string_view nameOf(std::string_view text, const Match& m) {
  return text.substr(m.begin + 1, m.end - m.begin - 2);
}

bool isBlank(std::string_view value) {
  return value.find_first_not_of(" \r\n\t") == std::string_view::npos;
}

// plainLetter(toLowerLetter(unit)) for every UTF-16 unit, computed once.
const std::array<char16_t, 0x10000>& foldTable() {
  static const auto table = [] {
    std::array<char16_t, 0x10000> t{};
    for (std::uint32_t u = 0; u < t.size(); ++u) {
      t[u] = static_cast<char16_t>(plainLetter(toLowerLetter(static_cast<char32_t>(u))));
    }
    return t;
  }();
  return table;
}

void appendFolded(std::u16string& out, std::u16string_view text) {
  const auto& table = foldTable();
  for (const char16_t u : text) {
    // Marks of decomposed letters go: "Tie\u0302\u0301ng" folds as "tieng", as "Tiếng" does.
    if (!isCombiningMark(u)) out += table[u];
  }
}

}  // namespace

std::vector<std::string> extractPlaceholders(std::string_view text) {
  std::vector<std::string> names;
  std::unordered_set<std::string_view> seen;  // views into `text`: one hash per match
  for (auto m = nextPlaceholder(text, 0); m; m = nextPlaceholder(text, m->end)) {
    const std::string_view name = nameOf(text, *m);
    if (seen.insert(name).second) names.emplace_back(name);
  }
  return names;
}

bool tooManyPlaceholders(std::string_view text) {
  std::unordered_set<std::string_view> seen;
  for (auto m = nextPlaceholder(text, 0); m; m = nextPlaceholder(text, m->end)) {
    if (seen.insert(nameOf(text, *m)).second && seen.size() > kMaxPlaceholders) return true;
  }
  return false;
}

std::string fillPlaceholders(std::string_view text,
                             const std::map<std::string, std::string>& values) {
  std::string out;
  std::size_t position = 0;
  for (auto m = nextPlaceholder(text, 0); m; m = nextPlaceholder(text, m->end)) {
    const auto it = values.find(std::string(nameOf(text, *m)));
    if (it == values.end() || isBlank(it->second)) {
      throw std::runtime_error("Hay dien day du thong tin");
    }
    out.append(text.substr(position, m->begin - position));
    out.append(it->second);
    position = m->end;
  }
  out.append(text.substr(position));
  return out;
}

std::u16string foldForSearch(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  appendFolded(out, text);
  return out;
}

bool matchesSearch(const Snippet& snippet, std::u16string_view query) {
  if (!hasContent(snippet)) return false;
  // One buffer per thread: the filter calls this for every snippet per keystroke.
  thread_local std::u16string haystack;
  thread_local std::u16string needle;
  haystack.clear();
  appendFolded(haystack, snippet.title);
  haystack += u' ';
  appendFolded(haystack, snippet.trigger);
  haystack += u' ';
  appendFolded(haystack, snippet.text);
  needle.clear();
  appendFolded(needle, query);
  return haystack.find(needle) != std::u16string::npos;
}

std::vector<std::size_t> searchSnippets(const std::vector<Snippet>& snippets,
                                        std::u16string_view query) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < snippets.size(); ++i)
    if (matchesSearch(snippets[i], query)) found.push_back(i);
  return found;
}

}  // namespace quillmar
