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

constexpr uint16_t classesByTable(char32_t ch) {
  const uint8_t b = detail::cellByte(ch);
  if (b == 0) return (ch == U'd' || ch == U'D') ? bitOf(kPlainD) : 0;
  uint16_t classes = kRowClasses[detail::rowOf(b)];
  if (detail::columnOf(b) != 0) classes |= bitOf(kToned);
  return classes;
}

// The classes of every code point of the vowel table's two ranges, looked up
// without a branch on the letter.
struct ClassIndex {
  std::array<uint16_t, 0x200> low{};
  std::array<uint16_t, 0x60> high{};
};
constexpr ClassIndex makeClassIndex() {
  ClassIndex index;
  for (char32_t ch = 0; ch < 0x200; ++ch) index.low[ch] = classesByTable(ch);
  for (char32_t ch = 0; ch < 0x60; ++ch) index.high[ch] = classesByTable(0x1EA0 + ch);
  return index;
}
constexpr ClassIndex kClassIndex = makeClassIndex();

constexpr uint16_t classesOf(char32_t ch) {
  if (ch < 0x200) return kClassIndex.low[ch];
  if (ch - 0x1EA0 < 0x60) return kClassIndex.high[ch - 0x1EA0];
  return 0;
}

constexpr uint64_t bitAt(std::size_t i) { return uint64_t{1} << i; }
int lowest(uint64_t m) { return std::countr_zero(m); }
int highest(uint64_t m) { return 63 - std::countl_zero(m); }

// Flips letter i in the masks of `classes`, one scalar store per class (most
// letters have none or two): a vectorised pass over all nine masks read them
// back 16 bytes at a time from 8-byte stores and waited on the forwarding.
void flipClasses(ComposeLoop& s, uint16_t classes, std::size_t i) {
  for (unsigned m = classes; m != 0; m &= m - 1) s.masks[std::countr_zero(m)] ^= bitAt(i);
}

// Sets letter i without logging it.
void put(ComposeLoop& s, std::size_t i, char32_t ch) {
  flipClasses(s, classesOf(s.w[i]) ^ classesOf(ch), i);
  s.w[i] = ch;
  s.touched |= bitAt(i);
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
  s.touched |= bitAt(s.w.size());
  flipClasses(s, classesOf(k), s.w.size());
  s.w.push_back(k);
}

// placeTone's choice of the vowel, from the masks: -1 when there is no vowel.
int toneTarget(const char32_t* w, std::size_t n, uint64_t vowels, uint64_t shaped, bool modern) {
  if (vowels == 0) return -1;
  if (shaped != 0) return highest(shaped);
  const int p0 = lowest(vowels);
  const uint64_t rest = vowels & (vowels - 1);
  if (rest == 0) return p0;
  const int p1 = lowest(rest);
  const uint64_t third = rest & (rest - 1);
  const int count = third == 0 ? 2 : (third & (third - 1)) == 0 ? 3 : 4;  // 4: four or more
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

// What a key (lower case) does in the loop: one rule per key, so a table
// replaces stepKey's chain of tests.
enum class Rule : uint8_t { literal, clearTones, strokeLast, strokeFirst, circumflex, shape, tone };
struct KeyRule {
  Rule rule = Rule::literal;
  uint8_t arg = 0;        // shape mark or tone index
  bool modifier = false;  // in the key set: typed twice, it undoes itself
};
using KeyRules = std::array<KeyRule, 128>;
constexpr KeyRules makeKeyRules(bool vni) {
  KeyRules rules{};
  if (!vni) {
    rules[U'z'] = {Rule::clearTones, 0, false};
    rules[U'd'] = {Rule::strokeLast, 0, true};
    for (char32_t v : {U'a', U'e', U'o'}) rules[v] = {Rule::circumflex, 6, true};
    rules[U'w'] = {Rule::shape, 10, true};
    for (char32_t t : {U's', U'f', U'r', U'x', U'j'}) {
      rules[t] = {Rule::tone, static_cast<uint8_t>(telexTone(t)), true};
    }
  } else {
    rules[U'0'] = {Rule::clearTones, 0, false};
    for (uint8_t t = 1; t <= 5; ++t) rules[U'0' + t] = {Rule::tone, t, true};
    for (uint8_t m = 6; m <= 8; ++m) rules[U'0' + m] = {Rule::shape, m, true};
    rules[U'9'] = {Rule::strokeFirst, 0, true};
  }
  return rules;
}
constexpr KeyRules kTelexRules = makeKeyRules(false);
constexpr KeyRules kVniRules = makeKeyRules(true);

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
  const KeyRule r = low < 128 ? (vni ? kVniRules : kTelexRules)[low] : KeyRule{};
  bool consumed = false;
  switch (r.rule) {
    case Rule::literal:
      break;
    case Rule::clearTones:
      if (s.masks[kToned] != 0) {
        clearTonesOf(s);
        consumed = true;
      }
      break;
    case Rule::strokeLast:
      if (!s.w.empty()) {
        const char32_t last = s.w.back();
        if (last == U'd' || last == kLowerDd) {
          change(s, s.w.size() - 1, kLowerDd);
          consumed = true;
        } else if (last == U'D' || last == kUpperDd) {
          change(s, s.w.size() - 1, kUpperDd);
          consumed = true;
        }
      }
      break;
    case Rule::strokeFirst:
      if (const uint64_t d = s.masks[kPlainD]; d != 0) {  // an existing đ is no candidate
        const int i = lowest(d);
        change(s, i, s.w[i] == U'd' ? kLowerDd : kUpperDd);
        consumed = true;
      }
      break;
    case Rule::circumflex:
      // aa, ee, oo only adjacent: the last letter is then the rightmost candidate.
      consumed = !s.w.empty() && baseLetter(s.w.back()) == low && applyShapeOn(s, r.arg);
      break;
    case Rule::shape:
      consumed = applyShapeOn(s, r.arg);
      break;
    case Rule::tone:
      consumed = placeToneOn(s, r.arg, modern);
      break;
  }
  if (consumed) {
    s.prev = r.modifier ? low : 0;
  } else {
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

// word = rawKeys; when it already held all but the last key, that key is added.
void showKeys(Composer& c) {
  if (c.wordSource == Composer::Source::keys && c.word.size() + 1 == c.rawKeys.size()) {
    c.changedFrom = c.word.len;
    c.word.push_back(c.rawKeys.back());
  } else {
    c.changedFrom = 0;
    c.word = c.rawKeys;
    c.wordSource = Composer::Source::keys;
  }
}

// finishLoop on the carried state, written into c.word.
void composeWord(Composer& c) {
  ComposeLoop& s = c.loop;
  Word& r = c.word;
  const uint64_t vowels = s.masks[kVowel];
  if (!s.undone && vowelGap(vowels)) {
    // The passes keep every vowel a vowel, so the gap stays: the keys are shown.
    showKeys(c);
    return;
  }
  uint64_t written = ~uint64_t{0};  // every letter when the word is copied whole
  if (c.wordSource == Composer::Source::loop) {
    // Only the letters the key set, and those the passes changed last time.
    written = s.touched | c.passLetters;
    for (uint64_t m = written; m != 0; m &= m - 1) r[lowest(m)] = s.w[lowest(m)];
    r.len = s.w.len;
  } else {
    r = s.w;
    c.wordSource = Composer::Source::loop;
  }
  s.touched = 0;
  uint64_t passed = 0;
  const std::size_t n = r.size();
  uint64_t shaped = s.masks[kShaped];
  if (n > 2) {
    // ươ completion: an o after ư, with a letter after it. No o it changes is an ư, so
    // the pairs do not depend on each other.
    const uint64_t pairs = (s.masks[kRowUHorn] << 1) & s.masks[kRowO] & (bitAt(n - 1) - 1);
    for (uint64_t m = pairs; m != 0; m &= m - 1) r[lowest(m)] = withShape(U'ơ', r[lowest(m)]);
    shaped |= pairs;
    passed |= pairs;
  }
  if (const uint64_t toned = s.masks[kToned]; toned != 0) {
    const int tone = toneOf(r[lowest(toned)]);
    const int target = toneTarget(r.data(), n, vowels, shaped, c.modernTone);
    for (uint64_t m = toned; m != 0; m &= m - 1) r[lowest(m)] = withTone(r[lowest(m)], 0);
    r[target] = withTone(r[target], tone);
    passed |= toned | bitAt(target);
  }
  c.passLetters = passed;
  c.changedFrom = static_cast<uint8_t>(std::countr_zero(written | passed));
}

void clearLoop(ComposeLoop& s) {
  s.w.clear();
  s.masks = {};
  s.undoCount = 0;
  s.prev = 0;
  s.undone = false;
  s.touched = 0;
}

// Brings the carried loop up to all raw keys: one step per pushed key, the
// whole word again only after a style change or a Backspace.
void syncLoop(Composer& c) {
  // The flags were just stored one byte each: read them one byte each (one
  // wider load over both would wait for the stores to land).
  const uint8_t style = (c.vniInput ? kVniStyle : 0) | (c.modernTone ? kModernStyle : 0);
  if (style != c.loopStyle || c.loopKeys > c.rawKeys.size()) {
    clearLoop(c.loop);
    c.loopKeys = 0;
    c.wordSource = Composer::Source::none;
    c.loopStyle = style;
  }
  for (; c.loopKeys < c.rawKeys.size(); ++c.loopKeys) {
    stepLoop(c.loop, c.rawKeys[c.loopKeys], c.vniInput, c.modernTone);
  }
}

// isEnglishWord key by key: the packed keys so far and the next key, typed
// after `before` keys.
constexpr uint64_t kUnlisted = ~uint64_t{0};  // no 8 letters pack to it
constexpr uint64_t packListed(uint64_t packed, std::size_t before, char32_t key) {
  if (packed == kUnlisted || before >= 8) return kUnlisted;
  if (key - U'A' < 26) key += 32;          // toLowerLetter, as far as the list can tell
  if (key - U'a' >= 26) return kUnlisted;  // the list is plain ASCII
  return (packed << 8) | key;
}

// compose(rawKeys).undone, from the carried loop.
bool rawKeysUndone(Composer& c, bool listed) {
  if (listed) return false;  // a listed word is returned before any rule
  syncLoop(c);
  return c.loop.undone;
}

void invalidate(Composer& c) {
  clearLoop(c.loop);
  c.loopKeys = 0;
  c.wordSource = Composer::Source::none;
}
}  // namespace

ComposeResult compose(const Composer& c, std::u32string_view keys) {
  if (keys.size() > kMaxWordKeys) return {Word(keys.substr(0, kMaxWordKeys)), false};
  if (isEnglishWord(keys)) return {Word(keys), false};
  RebuildLoop s;
  for (char32_t k : keys) stepKey(s, k, c.vniInput, c.modernTone);
  return finishLoop(s, keys, c.modernTone);
}

void typeKey(Composer& c, char32_t key) {
  c.listedKeys = packListed(c.listedKeys, c.rawKeys.size(), key);
  c.rawKeys.push_back(key);
  const uint8_t style = (c.vniInput ? kVniStyle : 0) | (c.modernTone ? kModernStyle : 0);
  if (style == c.loopStyle && std::size_t{c.loopKeys} + 1 == c.rawKeys.size()) {
    // The loop holds every key but this one: one step, with the key at hand.
    stepLoop(c.loop, key, c.vniInput, c.modernTone);
    ++c.loopKeys;
  } else {
    syncLoop(c);
  }
  if (isEnglishPacked(c.listedKeys)) {
    showKeys(c);
  } else {
    composeWord(c);
  }
}

Word pushKey(Composer& c, char32_t key) {
  typeKey(c, key);
  return c.word;
}

Word finishWord(Composer& c) {
  Word result = c.word;
  if (c.restoreEnglish && !(c.rawKeys == c.word)) {
    const bool listed = isEnglishPacked(c.listedKeys);
    // A word composed from the loop has its vowels where the loop's letters
    // do (the passes keep vowels vowels); taken before rawKeysUndone, which
    // rebuilds the loop after a style change.
    const bool fromLoop = c.wordSource == Composer::Source::loop;
    const uint64_t vowels = c.loop.masks[kVowel];
    if (!rawKeysUndone(c, listed) && (listed || !(fromLoop ? isValidSyllable(c.word.view(), vowels)
                                                           : isValidSyllable(c.word.view())))) {
      result = c.rawKeys;
    }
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
  c.listedKeys = 0;
  for (std::size_t i = 0; i < c.rawKeys.size(); ++i) {
    c.listedKeys = packListed(c.listedKeys, i, c.rawKeys[i]);
  }
}

void reset(Composer& c) {
  c.rawKeys.clear();
  c.word.clear();
  invalidate(c);
  c.listedKeys = 0;
}

}  // namespace quillmar
