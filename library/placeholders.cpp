/*
 * Finds brace placeholders in UTF-8 template text, turns them into form fields, puts answers in
 * their place, and separately folds UTF-16 text for accent-free search. Two scanners coexist:
 * nextPlaceholder knows only the bare {name} form and drives extractPlaceholders and
 * fillPlaceholders, while nextToken and tokenAt read the richer syntax for the field, fill and
 * limit functions. Callers resume at the end of the previous match and build their output in a new
 * string, so inserted values are not scanned again. fillTemplate derives its fields afresh through
 * templateFields, so keys agree between form and fill as long as both get the same text. The
 * search half shares one folding table, built on first use.
 */
#include "library/placeholders.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
  // A failed attempt resumes at the next "{" rather than after the text already read, so "{a{b}"
  // still yields {b}.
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
  // For "{ab}" at 0, begin is 0 and end is 4, so this takes 2 bytes from position 1.
  return text.substr(m.begin + 1, m.end - m.begin - 2);
}

// An empty value counts as blank too, because the search then finds nothing either.
bool isBlank(std::string_view value) {
  return value.find_first_not_of(" \r\n\t") == std::string_view::npos;
}

// plainLetter(toLowerLetter(unit)) for every UTF-16 unit, computed once.
const std::array<char16_t, 0x10000>& foldTable() {
  // A function-local static is initialized once even when several threads arrive together; later
  // calls only read it.
  static const auto table = [] {
    std::array<char16_t, 0x10000> t{};
    // The counter must be wider than 16 bits: a char16_t would wrap from 0xFFFF to 0 and the loop
    // would never end.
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

// One placeholder of the richer syntax (see the header), as written.
struct Token {
  std::size_t begin = 0, end = 0;  // at "{", after "}"
  // The views point into the scanned text, so a Token must not outlive it.
  std::string_view name;
  int offset = 0;  // days, for ngay and thu
  // Kept apart from the number because "+0" is an offset too, and tokenAt refuses a value mark
  // after it.
  bool hasOffset = false;
  std::string_view label;
  char valueMark = 0;      // '=' default, ':' choices, 0 none
  std::string_view value;  // after the mark
};

bool endsPart(char c) { return c == '{' || c == '}' || c == '\r' || c == '\n'; }

bool offsetName(std::string_view name) { return name == "ngay" || name == "thu"; }
bool automaticName(std::string_view name) {
  return offsetName(name) || name == "gio" || name == "clipboard";
}

bool validChoices(std::string_view list) {
  if (list.empty()) return false;
  for (std::size_t from = 0;;) {
    const std::size_t bar = list.find('|', from);
    // The last choice ends at the end of the list. "S|" leaves from at 2, equal to the size, so
    // the trailing empty choice is refused just like the one in "S||M".
    if ((bar == std::string_view::npos ? list.size() : bar) == from) return false;  // empty choice
    if (bar == std::string_view::npos) return true;
    from = bar + 1;
  }
}

// The placeholder starting at text[open] == '{', if it is one. Every part stops
// at the next brace or line break, so a scan of the whole text stays linear.
std::optional<Token> tokenAt(std::string_view text, std::size_t open) {
  const std::size_t n = text.size();
  std::size_t i = open + 1;
  if (i >= n || !isAsciiLetter(text[i])) return std::nullopt;
  Token t;
  t.begin = open;
  const std::size_t nameStart = i;
  while (i < n && isNameChar(text[i])) ++i;
  t.name = text.substr(nameStart, i - nameStart);
  // After any other name the sign is not consumed, so "{gia+1}" reaches the closing-brace test at
  // "+" and stays ordinary text.
  if (i < n && (text[i] == '+' || text[i] == '-') && offsetName(t.name)) {
    const int sign = text[i] == '-' ? -1 : 1;
    const std::size_t digits = ++i;
    // Reads up to five digits so that the test below can tell four from too many; the bound also
    // keeps the int far from overflow.
    while (i < n && i - digits < 5 && text[i] >= '0' && text[i] <= '9') {
      t.offset = t.offset * 10 + (text[i] - '0');
      ++i;
    }
    if (i == digits || i - digits > 4) return std::nullopt;
    t.offset *= sign;
    t.hasOffset = true;
  }
  if (i < n && text[i] == '#') {
    const std::size_t start = ++i;
    while (i < n && !endsPart(text[i]) && text[i] != '=' && text[i] != ':') ++i;
    if (i == start) return std::nullopt;
    t.label = text.substr(start, i - start);
  }
  // Everything up to the closing brace belongs to the value, a later "#", "=" or ":" included:
  // "{a=b#c}" has the default "b#c". An empty default is accepted, an empty choice list is not.
  if (i < n && (text[i] == '=' || text[i] == ':')) {
    if (t.hasOffset) return std::nullopt;
    t.valueMark = text[i];
    const std::size_t start = ++i;
    while (i < n && !endsPart(text[i])) ++i;
    t.value = text.substr(start, i - start);
    if (t.valueMark == ':' && !validChoices(t.value)) return std::nullopt;
  }
  // The loops above also stop at "{", a line break or the end of the text; only a "}" here
  // completes the placeholder.
  if (i >= n || text[i] != '}') return std::nullopt;
  t.end = i + 1;
  return t;
}

std::optional<Token> nextToken(std::string_view text, std::size_t from) {
  for (std::size_t open = text.find('{', from); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    if (auto t = tokenAt(text, open)) return t;
  }
  return std::nullopt;
}

// A default or choice list turns an automatic name into a typed field: "{gio=9h}" is filled by the
// user, while "{gio#Lúc}" stays automatic.
bool isAutomatic(const Token& t) { return t.valueMark == 0 && automaticName(t.name); }

// "ngay+1", "thu-2"; an offset of 0 is the plain name.
std::string keyOf(const Token& t) {
  // Label, default and choices are left out, so "{a#X}" and "{a=1}" share the key "a". The number
  // is rewritten without leading zeros: "ngay+01" becomes "ngay+1".
  std::string key(t.name);
  if (isAutomatic(t) && t.offset != 0)
    key += (t.offset > 0 ? "+" : "-") + std::to_string(std::abs(t.offset));
  return key;
}

std::string dayLabel(std::string_view what, int offset) {
  const std::string n = std::to_string(std::abs(offset));
  return std::string(what) + " (hôm nay " + (offset > 0 ? "+ " : "− ") + n + " ngày)";
}

std::string automaticLabel(const Token& t) {
  if (t.name == "gio") return "Giờ hiện tại";
  if (t.name == "clipboard") return "Nội dung vừa sao chép";
  if (t.name == "ngay") {
    if (t.offset == 0) return "Ngày hôm nay";
    if (t.offset == 1) return "Ngày mai";
    if (t.offset == -1) return "Hôm qua";
    return dayLabel("Ngày", t.offset);
  }
  // Only "thu" is left here, since callers pass automatic tokens alone.
  if (t.offset == 0) return "Thứ hôm nay";
  if (t.offset == 1) return "Thứ của ngày mai";
  if (t.offset == -1) return "Thứ của hôm qua";
  return dayLabel("Thứ", t.offset);
}

std::string typedLabel(std::string_view name) {
  if (name == "so_tien") return "Số tiền";
  if (name == "ma_don") return "Mã đơn";
  if (name == "ten_khach") return "Tên khách";
  return std::string(name);
}

// Counting in days carries over months and years: 31/12/2024 with offset 1 gives 01/01/2025. The
// context must hold a valid date.
std::chrono::sys_days dayFrom(const FillContext& c, int offset) {
  using namespace std::chrono;
  const year_month_day today{year{c.year}, month{static_cast<unsigned>(c.month)},
                             day{static_cast<unsigned>(c.day)}};
  return sys_days{today} + days{offset};
}

std::string dateText(const FillContext& c, int offset) {
  const std::chrono::year_month_day d{dayFrom(c, offset)};
  char out[16];
  std::snprintf(out, sizeof out, "%02u/%02u/%04d", static_cast<unsigned>(d.day()),
                static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
  return out;
}

std::string weekdayText(const FillContext& c, int offset) {
  static constexpr const char* names[] = {"Chủ nhật", "Thứ Hai", "Thứ Ba", "Thứ Tư",
                                          "Thứ Năm",  "Thứ Sáu", "Thứ Bảy"};
  // c_encoding counts from Sunday as 0 to Saturday as 6, so the order of names must not change.
  return names[std::chrono::weekday{dayFrom(c, offset)}.c_encoding()];
}

// The first `limit` code points of UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. With limit 2, "aéb" is
    // cut at byte 3, before "b", which leaves "aé" whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == limit) {
      return text.substr(0, i);
    }
  }
  return text;
}

// The context matters only for automatic tokens. A choice field gets no initial value, so it has
// to be answered.
TemplateField fieldOf(const Token& t, const FillContext& context) {
  TemplateField f;
  f.key = keyOf(t);
  if (isAutomatic(t)) {
    f.label = automaticLabel(t);
    if (t.name == "ngay") {
      f.kind = FieldKind::date;
      f.initial = dateText(context, t.offset);
    } else if (t.name == "thu") {
      f.kind = FieldKind::weekday;
      f.initial = weekdayText(context, t.offset);
    } else if (t.name == "gio") {
      f.kind = FieldKind::time;
      char out[8];
      std::snprintf(out, sizeof out, "%02d:%02d", context.hour, context.minute);
      f.initial = out;
    } else {
      f.kind = FieldKind::clipboard;
      f.initial = firstCharacters(context.clipboard, kClipboardFieldLength);
    }
  } else {
    f.label = typedLabel(t.name);
    if (t.valueMark == '=') f.initial = std::string(t.value);
    if (t.valueMark == ':') {
      f.kind = FieldKind::choice;
      for (std::size_t from = 0;;) {
        const std::size_t bar = t.value.find('|', from);
        // For the last choice bar is npos and the length becomes huge; substr cuts it off at the
        // end of the value.
        f.choices.emplace_back(t.value.substr(from, bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
      }
    }
  }
  // Comes last so that a written label replaces the automatic or typed one.
  if (!t.label.empty()) f.label = std::string(t.label);
  return f;
}

}  // namespace

std::vector<TemplateField> templateFields(std::string_view text, const FillContext& context) {
  std::vector<TemplateField> fields;
  std::unordered_set<std::string> seen;
  for (auto t = nextToken(text, 0); t; t = nextToken(text, t->end)) {
    // Later spellings of a known key are dropped, together with their label, default and choices.
    if (seen.insert(keyOf(*t)).second) fields.push_back(fieldOf(*t, context));
  }
  return fields;
}

std::optional<std::string> refusedAnswer(const TemplateField& field, std::string_view value) {
  if (isBlank(value)) return "Hay dien day du thong tin";
  if (field.choices.empty()) return std::nullopt;
  // The comparison is exact, byte for byte: "s" or "S " is refused where the choice is "S".
  for (const std::string& choice : field.choices) {
    if (choice == value) return std::nullopt;
  }
  std::string message = "Hay chon mot trong: ";
  for (std::size_t i = 0; i < field.choices.size(); ++i) {
    if (i) message += ", ";
    message += field.choices[i];
  }
  return message;
}

std::string fillTemplate(std::string_view text, const std::map<std::string, std::string>& answers,
                         const FillContext& context) {
  std::map<std::string, TemplateField> fields;
  // The pair's key is copied before its field is moved from, because a pair initializes first
  // before second.
  for (TemplateField& f : templateFields(text, context)) fields.emplace(f.key, std::move(f));
  std::string out;
  std::size_t position = 0;
  for (auto t = nextToken(text, 0); t; t = nextToken(text, t->end)) {
    // Cannot miss: the same scan over the same text produced these keys.
    const TemplateField& field = fields.at(keyOf(*t));
    const auto answer = answers.find(field.key);
    // An answer that is present but blank does not fall back to the initial value; it is refused
    // below. An answer also overrides an automatic field, and keys the text does not use are
    // ignored.
    const std::string& value = answer == answers.end() ? field.initial : answer->second;
    if (auto refused = refusedAnswer(field, value)) throw std::runtime_error(*refused);
    out.append(text.substr(position, t->begin - position));
    out.append(value);
    position = t->end;
  }
  out.append(text.substr(position));
  return out;
}

bool isPlaceholderBody(std::string_view body) {
  const std::string text = "{" + std::string(body) + "}";
  const auto t = tokenAt(text, 0);
  // The end must be checked as well: the body "a}{b" gives "{a}{b}", where a valid placeholder
  // ends at 3 of 6 bytes.
  return t && t->end == text.size();
}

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
  std::unordered_set<std::string_view> seen;  // names of typed fields; views into `text`
  for (auto t = nextToken(text, 0); t; t = nextToken(text, t->end)) {
    // The name alone serves as key for a typed field, so no strings are built. The size is tested
    // only after a new name, and the 17th returns true.
    if (!isAutomatic(*t) && seen.insert(t->name).second && seen.size() > kMaxPlaceholders)
      return true;
  }
  return false;
}

std::string fillPlaceholders(std::string_view text,
                             const std::map<std::string, std::string>& values) {
  std::string out;
  std::size_t position = 0;
  for (auto m = nextPlaceholder(text, 0); m; m = nextPlaceholder(text, m->end)) {
    const auto it = values.find(std::string(nameOf(text, *m)));
    // Unlike fillTemplate there are no defaults here: each name found needs an entry in values.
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
  // clear() normally keeps the capacity, so repeated calls seldom allocate.
  haystack.clear();
  appendFolded(haystack, snippet.title);
  // The space keeps a query from matching across the end of one field and the start of the next,
  // unless the query itself has a space there.
  haystack += u' ';
  appendFolded(haystack, snippet.trigger);
  haystack += u' ';
  appendFolded(haystack, snippet.text);
  needle.clear();
  appendFolded(needle, query);
  // An empty needle is found at position 0, which also holds for a query made only of combining
  // marks.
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
