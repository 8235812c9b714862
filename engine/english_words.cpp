#include "engine/english_words.h"

#include <algorithm>
#include <array>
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

constexpr uint64_t pack(std::u32string_view word) {
  uint64_t key = 0;
  for (char32_t c : word) key = (key << 8) | static_cast<uint64_t>(c);
  return key;
}

// Open addressing over the packed words, a quarter full and without wrapping
// around: every word lies within kWindow slots of its hash slot, so a lookup
// is a multiply and kWindow compares, with no branch on the keys.
constexpr std::size_t kSlots = 512;
constexpr std::size_t kWindow = 4;
constexpr std::size_t slotOf(uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 55);  // top 9 bits
}

constexpr std::array<uint64_t, kSlots + kWindow - 1> makeWordSlots() {
  std::array<uint64_t, kSlots + kWindow - 1> slots{};  // 0: empty (no word packs to 0)
  for (std::u32string_view word : kEnglishWords) {
    const std::size_t home = slotOf(pack(word));
    std::size_t i = home;
    while (slots[i] != 0) ++i;
    if (i - home >= kWindow) throw "a listed word lies outside its window";
    slots[i] = pack(word);
  }
  return slots;
}
constexpr auto kWordSlots = makeWordSlots();

constexpr bool allFit() {
  for (auto w : kEnglishWords) {
    if (w.size() > kLongestWord) return false;
  }
  return true;
}
static_assert(allFit());

constexpr std::array<std::u32string_view, 29> kOnsets = {
    U"",  U"b",  U"c", U"ch", U"d", U"đ",  U"g",   U"gh", U"gi", U"h",
    U"k", U"kh", U"l", U"m",  U"n", U"ng", U"ngh", U"nh", U"p",  U"ph",
    U"q", U"qu", U"r", U"s",  U"t", U"th", U"tr",  U"v",  U"x"};
constexpr std::array<std::u32string_view, 9> kCodas = {U"",   U"c",  U"ch", U"m", U"n",
                                                       U"ng", U"nh", U"p",  U"t"};

// Onsets and codas as integers: 16 bits a letter above the length, so a
// lookup compares integers (a letter past U+FFFF is in neither set).
constexpr uint64_t packLetters(const char32_t* letters, std::size_t n) {
  uint64_t key = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (letters[i] > 0xFFFF) return ~uint64_t{0};
    key |= uint64_t{letters[i]} << (16 * (i + 1));
  }
  return key;
}

template <std::size_t N>
constexpr std::array<uint64_t, N> packAll(const std::array<std::u32string_view, N>& set) {
  std::array<uint64_t, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = packLetters(set[i].data(), set[i].size());
  return keys;
}
constexpr auto kOnsetKeys = packAll(kOnsets);
constexpr auto kCodaKeys = packAll(kCodas);

template <std::size_t N>
bool contains(const std::array<uint64_t, N>& keys, const char32_t* letters, std::size_t n) {
  const uint64_t key = packLetters(letters, n);
  bool found = false;
  for (uint64_t k : keys) found |= k == key;
  return found;
}

}  // namespace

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

bool isEnglishPacked(uint64_t packed) {
  const uint64_t* slot = &kWordSlots[slotOf(packed)];
  bool found = false;
  for (std::size_t i = 0; i < kWindow; ++i) found |= slot[i] == packed;
  return found && packed != 0;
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
  if (first == word.size() || last - first > 2) return false;
  // Onsets have at most 3 and codas at most 2 letters; anything longer fails.
  const std::size_t codaLen = word.size() - last - 1;
  if (first > 3 || codaLen > 2) return false;
  char32_t onset[3], coda[2];
  for (std::size_t i = 0; i < first; ++i) onset[i] = toLowerLetter(word[i]);
  for (std::size_t i = 0; i < codaLen; ++i) coda[i] = toLowerLetter(word[last + 1 + i]);
  return contains(kOnsetKeys, onset, first) && contains(kCodaKeys, coda, codaLen);
}

}  // namespace quillmar
