#include "engine/text_conversion.h"

#include <array>
#include <optional>

#include "engine/english_words.h"
#include "engine/legacy_encodings.h"
#include "engine/tone_placement.h"
#include "engine/vowel_table.h"

namespace quillmar {
namespace {

// Rows of the vowel table.
enum Row : int { kA = 0, kAw = 1, kAa = 2, kE = 3, kEe = 4, kO = 6, kOo = 7, kOw = 8, kU = 9 };
enum Shape { circumflex, breve, horn };

// The row a shape mark gives an unshaped row, or -1.
int shapedRow(int row, Shape shape) {
  switch (shape) {
    case circumflex:
      return row == kA ? kAa : row == kE ? kEe : row == kO ? kOo : -1;
    case breve:
      return row == kA ? kAw : -1;
    case horn:
      return row == kO ? kOw : row == kU ? 10 : -1;
  }
  return -1;
}

char32_t letterAt(int row, int tone, bool upper) {
  return upper ? kUpperVowels[row][tone] : kLowerVowels[row][tone];
}

// A vowel being built from its base and marks.
struct Vowel {
  int row;
  int tone;
  bool upper;
};

std::optional<Vowel> vowelOf(char32_t ch) {
  const auto cell = vowelCell(ch);
  if (!cell) return std::nullopt;
  return Vowel{cell->row, cell->column, !isLowerForm(ch)};
}

bool addShape(Vowel& v, Shape shape) {
  const int row = shapedRow(v.row, shape);
  if (row < 0) return false;
  v.row = row;
  return true;
}

bool addTone(Vowel& v, int tone) {
  if (v.tone != 0) return false;
  v.tone = tone;
  return true;
}

// Combining marks of Vietnamese letters; U+0340/U+0341 are the old grave and acute.
int toneOfMark(char16_t mark) {
  switch (mark) {
    case 0x0301:
    case 0x0341:
      return 1;
    case 0x0300:
    case 0x0340:
      return 2;
    case 0x0309:
      return 3;
    case 0x0303:
      return 4;
    case 0x0323:
      return 5;
    default:
      return 0;
  }
}

std::optional<Shape> shapeOfMark(char16_t mark) {
  switch (mark) {
    case 0x0302:
      return circumflex;
    case 0x0306:
      return breve;
    case 0x031B:
      return horn;
    default:
      return std::nullopt;
  }
}

bool isLetter(char32_t ch) {
  return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || ch == kLowerDd ||
         ch == kUpperDd || isVowel(ch);
}

// ---- Legacy tables read backwards ----------------------------------------

// Up to two characters of the legacy text that spell one letter.
struct Spelling {
  std::u16string_view shown;
  char16_t letter;
};

// Every non-ASCII spelling of both tables, for a longest-match reading.
template <std::size_t N>
struct Spellings {
  std::array<Spelling, N> items{};
  std::size_t count = 0;
  std::array<bool, 0x100> starts{};  // units that begin a spelling (all below U+0100)

  void add(Spelling s) {
    items[count++] = s;
    starts[s.shown[0]] = true;
  }
};

auto tcvn3Spellings() {
  Spellings<12 * 6 + 8> s;
  static constexpr auto& table = kTcvn3Lower;
  for (int r = 0; r < 12; ++r)
    for (int t = 0; t < 6; ++t)
      if (table[r][t] >= 0x80)
        s.add({std::u16string_view(&table[r][t], 1), static_cast<char16_t>(kLowerVowels[r][t])});
  s.add({std::u16string_view(&kTcvn3LowerDd, 1), u'đ'});
  for (const Tcvn3Capital& c : kTcvn3Capitals) s.add({std::u16string_view(&c.shown, 1), c.letter});
  return s;
}

auto vniSpellings() {
  Spellings<2 * 12 * 6 + 2> s;
  for (int r = 0; r < 12; ++r) {
    for (int t = 0; t < 6; ++t) {
      if (kVniLower[r][t].size() > 1 || kVniLower[r][t][0] >= 0x80)
        s.add({kVniLower[r][t], static_cast<char16_t>(kLowerVowels[r][t])});
      if (kVniUpper[r][t].size() > 1 || kVniUpper[r][t][0] >= 0x80)
        s.add({kVniUpper[r][t], static_cast<char16_t>(kUpperVowels[r][t])});
    }
  }
  s.add({kVniLowerDd, u'đ'});
  s.add({kVniUpperDd, u'Đ'});
  return s;
}

template <std::size_t N>
std::u16string readLegacy(std::u16string_view text, const Spellings<N>& table) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] >= 0x100 || !table.starts[text[i]]) {
      out += text[i++];
      continue;
    }
    const Spelling* best = nullptr;
    for (std::size_t k = 0; k < table.count; ++k) {
      const Spelling& s = table.items[k];
      if (text.substr(i).starts_with(s.shown) && (!best || s.shown.size() > best->shown.size()))
        best = &s;
    }
    if (best) {
      out += best->letter;
      i += best->shown.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// ---- VIQR ------------------------------------------------------------------

int viqrTone(char16_t c) {
  switch (c) {
    case u'\'':
      return 1;
    case u'`':
      return 2;
    case u'?':
      return 3;
    case u'~':
      return 4;
    case u'.':
      return 5;
    default:
      return 0;
  }
}

std::optional<Shape> viqrShape(char16_t c) {
  switch (c) {
    case u'^':
      return circumflex;
    case u'(':
      return breve;
    case u'+':
    case u'*':
      return horn;
    default:
      return std::nullopt;
  }
}

bool isViqrMark(char16_t c) { return viqrTone(c) != 0 || viqrShape(c).has_value(); }

std::u16string readViqr(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  bool markable = false;  // the last output unit is a vowel that marks may still change
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool wordStart = out.empty() || !isLetter(out.back());
    if (c == u'\\' && i + 1 < text.size() && isViqrMark(text[i + 1])) {
      out += text[++i];  // an escaped mark is the character itself
      markable = false;
      continue;
    }
    if ((c == u'd' || c == u'D') && wordStart && i + 1 < text.size() &&
        (text[i + 1] == u'd' || text[i + 1] == u'D')) {
      out += c == u'D' ? u'Đ' : u'đ';
      ++i;
      markable = false;
      continue;
    }
    if (markable && isViqrMark(c)) {
      // "." and "?" also end sentences: they are marks inside a word, or
      // before a word that starts in lower case ("chu? nghi~a", not "cha`o. Ba.n").
      std::size_t next = i + 1;
      while (next < text.size() && text[next] == u' ') ++next;
      const bool inWord =
          next < text.size() && (next == i + 1 ? isLetter(text[next]) || isViqrMark(text[next])
                                               : text[next] >= u'a' && text[next] <= u'z');
      auto v = vowelOf(out.back());
      bool applied = false;
      if (const auto shape = viqrShape(c)) {
        applied = addShape(*v, *shape);
      } else if ((c != u'.' && c != u'?') || inWord) {
        applied = addTone(*v, viqrTone(c));
      }
      if (applied) {
        out.back() = static_cast<char16_t>(letterAt(v->row, v->tone, v->upper));
        continue;
      }
    }
    out += c;
    markable = isVowel(c);
  }
  return out;
}

// ---- Detection ---------------------------------------------------------------

// A letter the old encodings cannot produce through Windows-1252.
bool beyondLatin1Vietnamese(char16_t c) {
  return c > 0xFF && (isVowel(c) || c == u'đ' || c == u'Đ');
}

// The word's letters once the punctuation at its ends is cut, or nothing when
// another character is inside it.
std::optional<std::u32string> wordLetters(std::u16string_view word) {
  std::size_t begin = 0, end = word.size();
  while (begin < end && !isLetter(word[begin])) ++begin;
  while (end > begin && !isLetter(word[end - 1])) --end;
  if (begin == end) return std::nullopt;
  std::u32string letters;
  for (std::size_t i = begin; i < end; ++i) {
    if (!isLetter(word[i])) return std::nullopt;
    letters += word[i];
  }
  return letters;
}

bool isSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

template <typename F>
void forEachWord(std::u16string_view text, F f) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    std::size_t end = i;
    while (end < text.size() && !isSpace(text[end])) ++end;
    if (end > i) f(text.substr(i, end - i));
    i = end;
  }
}

// The vowel groups of Vietnamese syllables, shapes kept and tones dropped; the
// i of "gi" and the u of "qu" belong to the onset.
constexpr std::u32string_view kNuclei[] = {
    U"a",   U"ă",   U"â",   U"e",   U"ê",   U"i",   U"o",   U"ô",   U"ơ",   U"u",   U"ư",
    U"y",   U"ai",  U"ao",  U"au",  U"ay",  U"âu",  U"ây",  U"eo",  U"êu",  U"ia",  U"iê",
    U"iu",  U"oa",  U"oă",  U"oe",  U"oi",  U"ôi",  U"ơi",  U"oo",  U"ua",  U"uâ",  U"uê",
    U"ui",  U"uô",  U"uơ",  U"ưa",  U"ưi",  U"ưu",  U"ươ",  U"uy",  U"ya",  U"yê",  U"iêu",
    U"yêu", U"oai", U"oay", U"oeo", U"uây", U"uôi", U"ươi", U"ươu", U"uya", U"uyê", U"uyu",
};

// A syllable by the restore's shape check whose vowels form one known group
// carrying at most one tone, on the vowel that takes it: "vieọt" is no word, "việt" is.
bool vietnameseWord(std::u16string_view word) {
  const auto letters = wordLetters(word);
  if (!letters) return false;
  if (*letters == U"đ" || *letters == U"Đ") return true;  // the đồng sign of "150.000đ"
  if (!isValidSyllable(*letters)) return false;
  std::u32string nucleus;
  int tones = 0;
  char32_t onsetEnd = 0;
  for (const char32_t ch : *letters) {
    if (isVowel(ch)) {
      nucleus += baseLetter(ch);
      tones += toneOf(ch) != 0 ? 1 : 0;
    } else if (nucleus.empty()) {
      onsetEnd = toLowerLetter(ch);
    }
  }
  if (tones > 1) return false;
  if (tones == 1) {
    // The tone where either rule puts it: "giaù" read as Unicode has it on the u.
    int tone = 0;
    for (const char32_t ch : *letters) tone = tone != 0 ? tone : toneOf(ch);
    std::u32string modern = *letters, old = *letters;
    placeTone(modern, tone, true);
    placeTone(old, tone, false);
    if (modern != *letters && old != *letters) return false;
  }
  if (nucleus.size() > 1 &&
      ((onsetEnd == U'g' && nucleus[0] == U'i') || (onsetEnd == U'q' && nucleus[0] == U'u')))
    nucleus.erase(0, 1);
  for (const std::u32string_view n : kNuclei)
    if (n == nucleus) return true;
  return false;
}

// Words the conversion changed that came out as Vietnamese syllables, less
// those it changed into something else. Word by word, so the text's
// spacing decides nothing.
int conversionScore(std::u16string_view text, SourceEncoding from) {
  int score = 0;
  forEachWord(text, [&](std::u16string_view word) {
    const std::u16string converted = convertToUnicode(word, from);
    if (converted == word) return;
    score += vietnameseWord(converted) ? 1 : -1;
  });
  return score;
}

int unicodeScore(std::u16string_view text) {
  int score = 0;
  forEachWord(text, [&](std::u16string_view word) {
    const std::u16string composed = composeVietnamese(word);
    bool marked = composed != word;
    bool beyond = false;
    for (const char16_t c : composed) {
      marked = marked || (c >= 0x80 && isLetter(c));
      beyond = beyond || beyondLatin1Vietnamese(c);
    }
    if (marked && vietnameseWord(composed)) score += beyond ? 2 : 1;
  });
  return score;
}

}  // namespace

std::u16string composeVietnamese(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    auto v = vowelOf(text[i]);
    if (!v) continue;
    bool changed = false;
    while (i + 1 < text.size()) {
      const char16_t mark = text[i + 1];
      bool taken = false;
      if (const auto shape = shapeOfMark(mark)) {
        taken = addShape(*v, *shape);
      } else if (const int tone = toneOfMark(mark)) {
        taken = addTone(*v, tone);
      }
      if (!taken) break;
      changed = true;
      ++i;
    }
    if (changed) out.back() = static_cast<char16_t>(letterAt(v->row, v->tone, v->upper));
  }
  return out;
}

std::u16string convertToUnicode(std::u16string_view text, SourceEncoding from) {
  static const auto tcvn3 = tcvn3Spellings();
  static const auto vni = vniSpellings();
  switch (from) {
    case SourceEncoding::tcvn3:
      return composeVietnamese(readLegacy(text, tcvn3));
    case SourceEncoding::vni:
      return composeVietnamese(readLegacy(text, vni));
    case SourceEncoding::viqr:
      // Composed before (marks after composed vowels) and after (a combining
      // mark left behind a letter the VIQR marks made).
      return composeVietnamese(readViqr(composeVietnamese(text)));
    case SourceEncoding::unicode:
    case SourceEncoding::automatic:
      break;
  }
  return composeVietnamese(text);
}

SourceEncoding detectEncoding(std::u16string_view text) {
  SourceEncoding best = SourceEncoding::unicode;
  int bestScore = unicodeScore(text);
  for (const SourceEncoding e :
       {SourceEncoding::tcvn3, SourceEncoding::vni, SourceEncoding::viqr}) {
    const int score = conversionScore(text, e);
    if (score > bestScore) {
      best = e;
      bestScore = score;
    }
  }
  return best;
}

UnicodeConversion convertToUnicodeFrom(std::u16string_view text, SourceEncoding choice) {
  const SourceEncoding from = choice == SourceEncoding::automatic ? detectEncoding(text) : choice;
  return {convertToUnicode(text, from), from};
}

std::u16string_view encodingName(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::unicode:
      return u"Unicode tổ hợp / NFD";
    case SourceEncoding::tcvn3:
      return u"TCVN3 (ABC)";
    case SourceEncoding::vni:
      return u"VNI-Windows";
    case SourceEncoding::viqr:
      return u"VIQR";
    case SourceEncoding::automatic:
      return u"Tự nhận ra";
  }
  return {};
}

std::u16string convertFromUnicode(std::u16string_view text, SourceEncoding to) {
  std::u16string out;
  out.reserve(text.size() * 2);
  for (const char16_t c : text) {
    const auto cell = vowelCell(c);
    const bool upper = !isLowerForm(c);
    if (to == SourceEncoding::tcvn3) {
      if (cell && !upper) {
        out += kTcvn3Lower[cell->row][cell->column];
        continue;
      }
      if (c == u'đ') {
        out += kTcvn3LowerDd;
        continue;
      }
      bool capital = false;
      for (const Tcvn3Capital& cap : kTcvn3Capitals)
        if (cap.letter == c) {
          out += cap.shown;
          capital = true;
        }
      if (!capital) out += c;
    } else if (to == SourceEncoding::vni) {
      if (cell) {
        out += upper ? kVniUpper[cell->row][cell->column] : kVniLower[cell->row][cell->column];
      } else if (c == u'đ' || c == u'Đ') {
        out += c == u'đ' ? kVniLowerDd : kVniUpperDd;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string convertText(std::u16string_view text, ConversionMode mode) {
  std::u16string out = composeVietnamese(text);
  if (mode == ConversionMode::keep) return out;
  for (char16_t& unit : out) {
    const char32_t cp = unit;  // a lone surrogate is in no table and stays
    char32_t converted = cp;
    switch (mode) {
      case ConversionMode::upper:
        converted = toUpperLetter(cp);
        break;
      case ConversionMode::lower:
        converted = toLowerLetter(cp);
        break;
      case ConversionMode::strip:
        converted = plainLetter(cp);
        break;
      case ConversionMode::keep:
        break;
    }
    unit = static_cast<char16_t>(converted);
  }
  return out;
}

}  // namespace quillmar
