#include "engine/composer.h"

#include <bit>

#include "engine/english_words.h"
#include "engine/tone_placement.h"
#include "engine/vowel_table.h"

namespace quillmar {
namespace {

constexpr int telexTone(char32_t low) {
  switch (low) {
    case U's':
      return 1;
    case U'f':
      return 2;
    case U'r':
      return 3;
    case U'x':
      return 4;
    case U'j':
      return 5;
    default:
      return 0;
  }
}

constexpr bool isModifierKey(char32_t low, bool vni) {
  if (vni) return low >= U'1' && low <= U'9';
  switch (low) {
    case U'a':
    case U'd':
    case U'e':
    case U'o':
    case U'w':
    case U's':
    case U'f':
    case U'r':
    case U'x':
    case U'j':
      return true;
    default:
      return false;
  }
}

bool anyTone(const Word& w) {
  for (char32_t c : w) {
    if (toneOf(c) != 0) return true;
  }
  return false;
}

void clearTones(Word& w) {
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = withTone(w[i], 0);
}

std::span<char32_t> span(Word& w) { return {w.data(), w.size()}; }

// The rebuild: the loop over all keys with a copy of the word for the undo.
struct RebuildLoop {
  Word w;
  Word snapshot;      // w before the last modifier key
  char32_t prev = 0;  // last modifier key that took effect (lower case), 0 = none
  bool undone = false;
};

// One key of the rebuild.
void stepKey(RebuildLoop& s, char32_t k, bool vni, bool modern) {
  const char32_t low = toLowerLetter(k);
  if (s.prev != 0 && low == s.prev) {
    // Repeat undo: ss, aaa, ddd, VNI a11 cancel the modifier and leave the key.
    s.w = s.snapshot;
    s.w.push_back(k);
    s.undone = true;
    s.prev = 0;
    return;
  }
  if (isModifierKey(low, vni)) {
    s.snapshot = s.w;
    s.prev = low;
  } else {
    s.prev = 0;
  }
  const bool toned = anyTone(s.w);
  bool consumed = false;
  if (!vni) {
    if (low == U'z' && toned) {
      clearTones(s.w);
      consumed = true;
    } else if (low == U'd' && !s.w.empty() &&
               (baseLetter(s.w.back()) == U'd' || baseLetter(s.w.back()) == kLowerDd)) {
      const char32_t last = s.w.back();
      s.w[s.w.size() - 1] = (last == U'd' || last == kLowerDd) ? kLowerDd : kUpperDd;
      consumed = true;
    } else if ((low == U'a' || low == U'e' || low == U'o') && !s.w.empty() &&
               baseLetter(s.w.back()) == low && applyShape(span(s.w), 6)) {
      consumed = true;
    } else if (low == U'w' && applyShape(span(s.w), 10)) {
      consumed = true;
    } else if (const int tone = telexTone(low); tone != 0 && placeTone(span(s.w), tone, modern)) {
      consumed = true;
    }
  } else {
    if (low == U'0' && toned) {
      clearTones(s.w);
      consumed = true;
    } else if (low == U'9') {
      for (std::size_t i = 0; i < s.w.size(); ++i) {
        if (baseLetter(s.w[i]) == U'd') {  // an existing đ is no candidate
          s.w[i] = s.w[i] == U'd' ? kLowerDd : kUpperDd;
          consumed = true;
          break;
        }
      }
    } else if (low >= U'6' && low <= U'8') {
      consumed = applyShape(span(s.w), static_cast<int>(low - U'0'));
    } else if (low >= U'1' && low <= U'5') {
      consumed = placeTone(span(s.w), static_cast<int>(low - U'0'), modern);
    }
  }
  if (!consumed) {
    s.w.push_back(k);
    s.prev = 0;
  }
}

// The passes after the last key, and the choice of the result.
ComposeResult finishLoop(const RebuildLoop& s, std::u32string_view keys, bool modern) {
  ComposeResult r{s.w, s.undone};
  Word& w = r.word;
  // ươ completion needs a letter after the o: trưong -> trương, a final ưo stays.
  if (w.size() > 2) {
    for (std::size_t i = 1; i + 1 < w.size(); ++i) {
      if (baseLetter(w[i - 1]) == U'ư' && baseLetter(w[i]) == U'o') w[i] = withShape(U'ơ', w[i]);
    }
  }
  // The first tone moves to the right vowel once later letters are known: hoaf -> hoà, hoafn ->
  // hoàn.
  for (char32_t c : w) {
    if (const int tone = toneOf(c); tone != 0) {
      placeTone(span(w), tone, modern);
      break;
    }
  }
  if (r.undone || w.view() == keys) return r;
  if (hasVowelGap(w.view())) {
    // Vowels split by consonants (tesla -> téla): not Vietnamese, show the keys.
    r.word = Word(keys);
  }
  return r;
}

// The incremental loop. Every letter of w belongs to classes kept as bit masks
// in ComposeLoop::masks; a letter's vowel class never changes once appended
// (tones and shapes stay vowels, đ stays a consonant), so the masks answer the
// rules' questions (any tone? which vowels? the rightmost a/e/o/u?) at once.
enum LetterClass : uint8_t {
  kVowel,
  kToned,
  kShaped,
  kRowA,
  kRowE,
  kRowO,
  kRowU,
  kRowUHorn,
  kPlainD
};
constexpr uint16_t bitOf(LetterClass c) { return static_cast<uint16_t>(1u << c); }

constexpr uint16_t kRowClasses[12] = {
    bitOf(kVowel) | bitOf(kRowA),                       // a
    bitOf(kVowel) | bitOf(kShaped),                     // ă
    bitOf(kVowel) | bitOf(kShaped),                     // â
    bitOf(kVowel) | bitOf(kRowE),                       // e
    bitOf(kVowel) | bitOf(kShaped),                     // ê
    bitOf(kVowel),                                      // i
    bitOf(kVowel) | bitOf(kRowO),                       // o
    bitOf(kVowel) | bitOf(kShaped),                     // ô
    bitOf(kVowel) | bitOf(kShaped),                     // ơ
    bitOf(kVowel) | bitOf(kRowU),                       // u
    bitOf(kVowel) | bitOf(kShaped) | bitOf(kRowUHorn),  // ư
    bitOf(kVowel),                                      // y
};

constexpr uint16_t classesOf(char32_t ch) {
  const uint8_t b = detail::cellByte(ch);
  if (b == 0) return (ch == U'd' || ch == U'D') ? bitOf(kPlainD) : 0;
  uint16_t classes = kRowClasses[detail::rowOf(b)];
  if (detail::columnOf(b) != 0) classes |= bitOf(kToned);
  return classes;
}

constexpr uint64_t bitAt(std::size_t i) { return uint64_t{1} << i; }
int lowest(uint64_t m) { return std::countr_zero(m); }
int highest(uint64_t m) { return 63 - std::countl_zero(m); }

// Sets letter i without logging it.
void put(ComposeLoop& s, std::size_t i, char32_t ch) {
  for (uint16_t d = classesOf(s.w[i]) ^ classesOf(ch); d != 0; d &= d - 1) {
    s.masks[std::countr_zero(d)] ^= bitAt(i);
  }
  s.w[i] = ch;
}

// Sets letter i and remembers what it was, for the undo by repetition.
void change(ComposeLoop& s, std::size_t i, char32_t ch) {
  if (s.undoCount < s.undoAt.size()) {
    s.undoAt[s.undoCount] = static_cast<uint8_t>(i);
    s.undoWas[s.undoCount] = s.w[i];
    ++s.undoCount;
  }
  put(s, i, ch);
}

void append(ComposeLoop& s, char32_t k) {
  const std::size_t i = s.w.size();
  s.w.push_back(k);
  for (uint16_t c = classesOf(k); c != 0; c &= c - 1) s.masks[std::countr_zero(c)] |= bitAt(i);
}

// placeTone's choice of the vowel, from the masks: -1 when there is no vowel.
int toneTarget(const char32_t* w, std::size_t n, uint64_t vowels, uint64_t shaped, bool modern) {
  if (vowels == 0) return -1;
  if (shaped != 0) return highest(shaped);
  const int p0 = lowest(vowels);
  const uint64_t rest = vowels & (vowels - 1);
  if (rest == 0) return p0;
  const int p1 = lowest(rest);
  const int count = std::popcount(vowels);
  const char32_t v0 = baseLetter(w[p0]);
  const char32_t v1 = baseLetter(w[p1]);
  if (count == 2 && ((v0 == U'o' && (v1 == U'a' || v1 == U'e')) || (v0 == U'u' && v1 == U'y'))) {
    const bool secondIsLast = static_cast<std::size_t>(p1) == n - 1;
    return (!modern && secondIsLast) ? p0 : p1;
  }
  if (v0 == U'i' && p0 == 1 && toLowerLetter(w[0]) == U'g') return p1;
  if (v0 == U'u' && p0 > 0 && toLowerLetter(w[p0 - 1]) == U'q') return p1;
  if (count == 3) return p1;
  return p0;
}

void clearTonesOf(ComposeLoop& s) {
  for (uint64_t m = s.masks[kToned]; m != 0; m &= m - 1) {
    const int i = lowest(m);
    change(s, i, withTone(s.w[i], 0));
  }
}

bool placeToneOn(ComposeLoop& s, int tone, bool modern) {
  const int target = toneTarget(s.w.data(), s.w.size(), s.masks[kVowel], s.masks[kShaped], modern);
  if (target < 0) return false;
  clearTonesOf(s);
  change(s, target, withTone(s.w[target], tone));
  return true;
}

bool applyShapeOn(ComposeLoop& s, int mark) {
  const auto& m = s.masks;
  uint64_t candidates = 0;
  switch (mark) {
    case 6:
      candidates = m[kRowA] | m[kRowE] | m[kRowO];
      break;
    case 7:
      candidates = m[kRowO] | m[kRowU];
      break;
    case 8:
      candidates = m[kRowA];
      break;
    case 10:
      candidates = m[kRowA] | m[kRowO] | m[kRowU];
      break;
    default:
      return false;
  }
  if (candidates == 0) return false;
  const int i = highest(candidates);
  const char32_t base = baseLetter(s.w[i]);
  char32_t shape;
  switch (base) {
    case U'a':
      shape = mark == 6 ? U'â' : U'ă';
      break;
    case U'e':
      shape = U'ê';
      break;
    case U'o':
      shape = mark == 6 ? U'ô' : U'ơ';
      break;
    default:
      shape = U'ư';
      break;
  }
  change(s, i, withShape(shape, s.w[i]));
  if ((mark == 7 || mark == 10) && shape == U'ơ' && i > 0 && baseLetter(s.w[i - 1]) == U'u' &&
      (i == 1 || baseLetter(s.w[i - 2]) != U'q')) {
    change(s, i - 1, withShape(U'ư', s.w[i - 1]));
  }
  return true;
}

// One key of the composition loop, the same rules as stepKey.
void stepLoop(ComposeLoop& s, char32_t k, bool vni, bool modern) {
  const char32_t low = toLowerLetter(k);
  if (s.prev != 0 && low == s.prev) {
    for (std::size_t j = s.undoCount; j-- > 0;) put(s, s.undoAt[j], s.undoWas[j]);
    s.undoCount = 0;
    append(s, k);
    s.undone = true;
    s.prev = 0;
    return;
  }
  s.undoCount = 0;
  s.prev = isModifierKey(low, vni) ? low : 0;
  const bool toned = s.masks[kToned] != 0;
  bool consumed = false;
  if (!vni) {
    if (low == U'z' && toned) {
      clearTonesOf(s);
      consumed = true;
    } else if (low == U'd' && !s.w.empty() &&
               (baseLetter(s.w.back()) == U'd' || baseLetter(s.w.back()) == kLowerDd)) {
      const char32_t last = s.w.back();
      change(s, s.w.size() - 1, (last == U'd' || last == kLowerDd) ? kLowerDd : kUpperDd);
      consumed = true;
    } else if ((low == U'a' || low == U'e' || low == U'o') && !s.w.empty() &&
               baseLetter(s.w.back()) == low && applyShapeOn(s, 6)) {
      consumed = true;
    } else if (low == U'w' && applyShapeOn(s, 10)) {
      consumed = true;
    } else if (const int tone = telexTone(low); tone != 0 && placeToneOn(s, tone, modern)) {
      consumed = true;
    }
  } else {
    if (low == U'0' && toned) {
      clearTonesOf(s);
      consumed = true;
    } else if (low == U'9') {
      if (const uint64_t d = s.masks[kPlainD]; d != 0) {  // an existing đ is no candidate
        const int i = lowest(d);
        change(s, i, s.w[i] == U'd' ? kLowerDd : kUpperDd);
        consumed = true;
      }
    } else if (low >= U'6' && low <= U'8') {
      consumed = applyShapeOn(s, static_cast<int>(low - U'0'));
    } else if (low >= U'1' && low <= U'5') {
      consumed = placeToneOn(s, static_cast<int>(low - U'0'), modern);
    }
  }
  if (!consumed) {
    append(s, k);
    s.prev = 0;
  }
}

// hasVowelGap from the vowel mask: the vowels from the first on must be one run of bits.
constexpr bool vowelGap(uint64_t vowels) {
  if (vowels == 0) return false;
  const uint64_t run = vowels >> std::countr_zero(vowels);
  return (run & (run + 1)) != 0;
}

// finishLoop on the carried state, written into c.word.
void composeWord(Composer& c) {
  const ComposeLoop& s = c.loop;
  Word& r = c.word;
  const uint64_t vowels = s.masks[kVowel];
  if (!s.undone && vowelGap(vowels)) {
    // The passes keep every vowel a vowel, so the gap stays: the keys are shown.
    r = c.rawKeys;
    return;
  }
  r = s.w;
  const std::size_t n = r.size();
  uint64_t shaped = s.masks[kShaped];
  if (n > 2) {
    // ươ completion: an o after ư, with a letter after it. No o it changes is an ư, so
    // the pairs do not depend on each other.
    const uint64_t pairs = (s.masks[kRowUHorn] << 1) & s.masks[kRowO] & (bitAt(n - 1) - 1);
    for (uint64_t m = pairs; m != 0; m &= m - 1) r[lowest(m)] = withShape(U'ơ', r[lowest(m)]);
    shaped |= pairs;
  }
  if (const uint64_t toned = s.masks[kToned]; toned != 0) {
    const int tone = toneOf(r[lowest(toned)]);
    const int target = toneTarget(r.data(), n, vowels, shaped, c.modernTone);
    for (uint64_t m = toned; m != 0; m &= m - 1) r[lowest(m)] = withTone(r[lowest(m)], 0);
    r[target] = withTone(r[target], tone);
  }
}

void clearLoop(ComposeLoop& s) {
  s.w.clear();
  s.masks = {};
  s.undoCount = 0;
  s.prev = 0;
  s.undone = false;
}

// Brings the carried loop up to all raw keys: one step per pushed key, the
// whole word again only after a style change or a Backspace.
void syncLoop(Composer& c) {
  if (c.loopVni != c.vniInput || c.loopModern != c.modernTone || c.loopKeys > c.rawKeys.size()) {
    clearLoop(c.loop);
    c.loopKeys = 0;
    c.loopVni = c.vniInput;
    c.loopModern = c.modernTone;
  }
  for (; c.loopKeys < c.rawKeys.size(); ++c.loopKeys) {
    stepLoop(c.loop, c.rawKeys[c.loopKeys], c.vniInput, c.modernTone);
  }
}

void invalidate(Composer& c) {
  clearLoop(c.loop);
  c.loopKeys = 0;
}
}  // namespace

ComposeResult compose(const Composer& c, std::u32string_view keys) {
  if (keys.size() > kMaxWordKeys) return {Word(keys.substr(0, kMaxWordKeys)), false};
  if (isEnglishWord(keys)) return {Word(keys), false};
  RebuildLoop s;
  for (char32_t k : keys) stepKey(s, k, c.vniInput, c.modernTone);
  return finishLoop(s, keys, c.modernTone);
}

Word pushKey(Composer& c, char32_t key) {
  c.rawKeys.push_back(key);
  syncLoop(c);
  if (isEnglishWord(c.rawKeys.view())) {
    c.word = c.rawKeys;
  } else {
    composeWord(c);
  }
  return c.word;
}

Word finishWord(Composer& c) {
  Word result = c.word;
  if (c.restoreEnglish && !(c.rawKeys == c.word)) {
    const bool english = isEnglishWord(c.rawKeys.view());
    bool undone = false;
    if (!english) {
      syncLoop(c);
      undone = c.loop.undone;
    }
    if (!undone && (english || !isValidSyllable(c.word.view()))) result = c.rawKeys;
  }
  reset(c);
  return result;
}

Word finishWordByRebuild(const Composer& c) {
  if (c.restoreEnglish && !(c.rawKeys == c.word)) {
    const ComposeResult again = compose(c, c.rawKeys.view());
    if (!again.undone && (isEnglishWord(c.rawKeys.view()) || !isValidSyllable(c.word.view()))) {
      return c.rawKeys;
    }
  }
  return c.word;
}

void eraseLast(Composer& c) {
  c.word.pop_back();
  c.rawKeys = c.word;
  invalidate(c);
}

void reset(Composer& c) {
  c.rawKeys.clear();
  c.word.clear();
  invalidate(c);
}

}  // namespace quillmar
