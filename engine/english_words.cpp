#include "engine/english_words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "engine/vowel_table.h"

namespace quillmar {
namespace {

// Alphabetical.
constexpr std::array<std::u32string_view, 147> kEnglishWords = {
    U"about",    U"access",   U"address",  U"after",    U"again",    U"all",      U"also",
    U"and",      U"any",      U"are",      U"as",       U"back",     U"because",  U"before",
    U"best",     U"browser",  U"but",      U"camera",   U"can",      U"chat",     U"code",
    U"copy",     U"could",    U"customer", U"date",     U"day",      U"design",   U"do",
    U"document", U"download", U"email",    U"english",  U"excel",    U"file",     U"first",
    U"for",      U"from",     U"game",     U"get",      U"give",     U"google",   U"great",
    U"have",     U"hello",    U"help",     U"here",     U"how",      U"image",    U"into",
    U"invoice",  U"is",       U"just",     U"keyboard", U"know",     U"last",     U"later",
    U"like",     U"link",     U"live",     U"look",     U"make",     U"many",     U"meeting",
    U"message",  U"more",     U"new",      U"news",     U"next",     U"not",      U"note",
    U"notion",   U"now",      U"number",   U"offer",    U"office",   U"one",      U"open",
    U"or",       U"order",    U"our",      U"out",      U"page",     U"password", U"paste",
    U"payment",  U"please",   U"project",  U"read",     U"reply",    U"report",   U"right",
    U"same",     U"save",     U"send",     U"server",   U"settings", U"should",   U"slack",
    U"software", U"some",     U"staff",    U"start",    U"store",    U"success",  U"support",
    U"swift",    U"system",   U"take",     U"team",     U"test",     U"text",     U"thank",
    U"that",     U"the",      U"their",    U"them",     U"then",     U"there",    U"these",
    U"this",     U"time",     U"today",    U"tomorrow", U"type",     U"use",      U"user",
    U"very",     U"want",     U"was",      U"web",      U"website",  U"well",     U"were",
    U"what",     U"when",     U"where",    U"which",    U"will",     U"with",     U"word",
    U"work",     U"world",    U"would",    U"write",    U"yes",      U"you",      U"your",
};

// Each word (at most 8 ASCII letters) packed into one integer.
constexpr std::size_t kLongestWord = 8;

// Puts one letter in each byte, the last one lowest: "as" becomes 0x6173. Letters are never zero,
// so words of different lengths cannot share a key, but a ninth letter would shift the first one
// out.
constexpr uint64_t pack(std::u32string_view word) {
  uint64_t key = 0;
  for (char32_t c : word) key = (key << 8) | static_cast<uint64_t>(c);
  return key;
}

// A quarter full: a lookup is a multiply and kEnglishWindow compares, with no
// branch on the keys.
using detail::englishSlotOf;
using detail::kEnglishSlots;
using detail::kEnglishWindow;

constexpr std::array<uint64_t, kEnglishSlots + kEnglishWindow - 1> makeWordSlots() {
  std::array<uint64_t, kEnglishSlots + kEnglishWindow - 1>
      slots{};  // 0: empty (no word packs to 0)
  for (std::u32string_view word : kEnglishWords) {
    const std::size_t home = englishSlotOf(pack(word));
    std::size_t i = home;
    while (slots[i] != 0) ++i;
    if (i - home >= kEnglishWindow) throw "a listed word lies outside its window";
    slots[i] = pack(word);
  }
  return slots;
}

constexpr bool allFit() {
  for (auto w : kEnglishWords) {
    if (w.size() > kLongestWord) return false;
  }
  return true;
}
// A longer word added to the list stops the build here instead of silently losing its first
// letters.
static_assert(allFit());

constexpr std::array<std::u32string_view, 29> kOnsets = {
    U"",  U"b",  U"c", U"ch", U"d", U"đ",  U"g",   U"gh", U"gi", U"h",
    U"k", U"kh", U"l", U"m",  U"n", U"ng", U"ngh", U"nh", U"p",  U"ph",
    U"q", U"qu", U"r", U"s",  U"t", U"th", U"tr",  U"v",  U"x"};
constexpr std::array<std::u32string_view, 9> kCodas = {U"",   U"c",  U"ch", U"m", U"n",
                                                       U"ng", U"nh", U"p",  U"t"};

// Onsets and codas by length, each letter a code 1..27 (a..z, đ; 0 for any
// other letter, which no onset or coda holds): one bit test per lookup.
constexpr unsigned letterCode(char32_t ch) {
  if ((ch | 0x20) - U'a' < 26) return (ch | 0x20) - U'a' + 1;  // A..Z lower to a..z
  if ((ch | 1) == kLowerDd) return 27;                         // đ, Đ
  return 0;
}

struct LetterSet {
  uint32_t one = 0;                 // bit c: the letter of code c
  std::array<uint32_t, 28> two{};   // two[c0] bit c1
  std::array<uint16_t, 2> three{};  // c0 | c1 << 5 | c2 << 10, 0 for none
};

template <std::size_t N>
constexpr LetterSet makeLetterSet(const std::array<std::u32string_view, N>& set) {
  LetterSet s;
  std::size_t threes = 0;
  for (std::u32string_view item : set) {
    unsigned c[3] = {};
    for (std::size_t i = 0; i < item.size(); ++i) {
      c[i] = letterCode(item[i]);
      if (c[i] == 0) throw "a listed letter has no code";
    }
    switch (item.size()) {
      case 0:
        break;
      case 1:
        s.one |= 1u << c[0];
        break;
      case 2:
        s.two[c[0]] |= 1u << c[1];
        break;
      case 3:
        if (threes == s.three.size()) throw "too many three-letter items";
        s.three[threes++] = static_cast<uint16_t>(c[0] | c[1] << 5 | c[2] << 10);
        break;
      default:
        throw "an item longer than three letters";
    }
  }
  if (!set[0].empty()) throw "contains() takes the empty item as listed";
  return s;
}
constexpr LetterSet kOnsetSet = makeLetterSet(kOnsets);
constexpr LetterSet kCodaSet = makeLetterSet(kCodas);

// Both sets hold the empty item; code 0 is no member (bit 0 is never set).
bool contains(const LetterSet& set, const char32_t* letters, std::size_t n) {
  switch (n) {
    case 0:
      return true;
    case 1:
      return (set.one >> letterCode(letters[0])) & 1;
    case 2:
      return (set.two[letterCode(letters[0])] >> letterCode(letters[1])) & 1;
    case 3: {
      const unsigned c0 = letterCode(letters[0]), c1 = letterCode(letters[1]),
                     c2 = letterCode(letters[2]);
      if (c0 == 0 || c1 == 0 || c2 == 0) return false;
      const auto key = static_cast<uint16_t>(c0 | c1 << 5 | c2 << 10);
      return key == set.three[0] || key == set.three[1];
    }
    default:
      return false;
  }
}

// Onset (first vowel at `first`) and coda (after the vowel at `last`) of a
// word with one unbroken run of at most three vowels.
bool onsetAndCodaListed(std::u32string_view word, std::size_t first, std::size_t last) {
  if (last - first > 2) return false;
  // Onsets have at most 3 and codas at most 2 letters; anything longer fails.
  const std::size_t codaLen = word.size() - last - 1;
  if (first > 3 || codaLen > 2) return false;
  return contains(kOnsetSet, word.data(), first) &&
         contains(kCodaSet, word.data() + last + 1, codaLen);
}

}  // namespace

namespace detail {
constexpr std::array<uint64_t, kEnglishSlots + kEnglishWindow - 1> kEnglishWordSlots =
    makeWordSlots();
}  // namespace detail

bool isEnglishWord(std::u32string_view keys) {
  if (keys.empty() || keys.size() > kLongestWord) return false;
  uint64_t key = 0;
  for (char32_t k : keys) {
    // toLowerLetter, as far as the list can tell: only A..Z lower into a..z.
    if (k - U'A' < 26) k += 32;
    if (k - U'a' >= 26) return false;  // the list is plain ASCII
    key = (key << 8) | k;
  }
  return isEnglishPacked(key);
}

bool isValidSyllable(std::u32string_view word) {
  if (word.empty() || hasVowelGap(word)) return false;
  std::size_t first = word.size(), last = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (isVowel(word[i])) {
      if (first == word.size()) first = i;
      last = i;
    }
  }
  if (first == word.size()) return false;
  return onsetAndCodaListed(word, first, last);
}

bool isValidSyllable(std::u32string_view word, uint64_t vowels) {
  if (vowels == 0) return false;
  const int first = std::countr_zero(vowels);
  const uint64_t run = vowels >> first;
  if ((run & (run + 1)) != 0) return false;  // a consonant between two vowels
  return onsetAndCodaListed(word, first, 63 - std::countl_zero(vowels));
}

}  // namespace quillmar
