/*
 * Turns raw Telex or VNI keys into a Vietnamese word by feeding them one at a time through stepKey
 * and then letting finishLoop adjust the result. compose starts from nothing, while pushKey and
 * finishWord go through composeRaw, which keeps the loop state between calls so that a key usually
 * costs one step. Listed English words bypass the loop and come back as typed. Code that changes
 * rawKeys other than by appending must call invalidate, as eraseLast and reset do.
 */
#include "engine/composer.h"

#include "engine/english_words.h"
#include "engine/tone_placement.h"
#include "engine/vowel_table.h"

namespace quillmar {
namespace {

// Tones carry the numbers 1 to 5 that VNI has on its digits, so both styles call placeTone alike;
// 0 means no tone key.
constexpr int telexTone(char32_t low) {
  switch (low) {
    case U's': return 1;
    case U'f': return 2;
    case U'r': return 3;
    case U'x': return 4;
    case U'j': return 5;
    default: return 0;
  }
}

constexpr bool isModifierKey(char32_t low, bool vni) {
  if (vni) return low >= U'1' && low <= U'9';
  switch (low) {
    case U'a': case U'd': case U'e': case U'o': case U'w':
    case U's': case U'f': case U'r': case U'x': case U'j': return true;
    default: return false;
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

// One key of the composition loop.
void stepKey(ComposeLoop& s, char32_t k, bool vni, bool modern) {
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
      // Case follows the letter in the word, not the key: D then d gives Đ.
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
      // VNI marks the first d anywhere in the word, so duong9 gives đuong, whereas Telex looks at
      // the last letter.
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
    // Forgets the key when it became a plain letter. Otherwise the second a of aa would look like
    // a repeat and undo instead of making â.
    s.prev = 0;
  }
}

// The passes after the last key, and the choice of the result.
ComposeResult finishLoop(const ComposeLoop& s, std::u32string_view keys, bool modern) {
  // The passes work on a copy, so the cached loop stays as the keys left it and later keys
  // continue from there.
  ComposeResult r{s.w, s.undone};
  Word& w = r.word;
  // ươ completion needs a letter after the o: trưong -> trương, a final ưo stays.
  if (w.size() > 2) {
    for (std::size_t i = 1; i + 1 < w.size(); ++i) {
      if (baseLetter(w[i - 1]) == U'ư' && baseLetter(w[i]) == U'o') w[i] = withShape(U'ơ', w[i]);
    }
  }
  // The first tone moves to the right vowel once later letters are known: hoaf -> hoà, hoafn -> hoàn.
  for (char32_t c : w) {
    if (const int tone = toneOf(c); tone != 0) {
      placeTone(span(w), tone, modern);
      break;
    }
  }
  // A cancelled modifier keeps the composed text: tessla gives tesla, and falling back to the keys
  // would bring the doubled s back.
  if (r.undone || w.view() == keys) return r;
  if (hasVowelGap(w.view())) {
    // Vowels split by consonants (tesla -> téla): not Vietnamese, show the keys.
    r.word = Word(keys);
  }
  return r;
}

// Brings the cached loop state up to all raw keys.
void advanceLoop(Composer& c) {
  if (c.loopVni != c.vniInput || c.loopModern != c.modernTone || c.loopKeys > c.rawKeys.size()) {
    c.loop = ComposeLoop{};
    c.loopKeys = 0;
    c.loopVni = c.vniInput;
    c.loopModern = c.modernTone;
  }
  // Can take several steps: i is stepped, is skips the loop as a listed word, and isn then catches
  // up with s and n.
  for (; c.loopKeys < c.rawKeys.size(); ++c.loopKeys) {
    stepKey(c.loop, c.rawKeys[c.loopKeys], c.vniInput, c.modernTone);
  }
}

// compose(rawKeys) through the cache.
ComposeResult composeRaw(Composer& c) {
  if (isEnglishWord(c.rawKeys.view())) return {c.rawKeys, false};
  advanceLoop(c);
  return finishLoop(c.loop, c.rawKeys.view(), c.modernTone);
}

void invalidate(Composer& c) {
  c.loop = ComposeLoop{};
  c.loopKeys = 0;
}

}  // namespace

ComposeResult compose(const Composer& c, std::u32string_view keys) {
  if (keys.size() > kMaxWordKeys) return {Word(keys.substr(0, kMaxWordKeys)), false};
  if (isEnglishWord(keys)) return {Word(keys), false};
  ComposeLoop s;
  for (char32_t k : keys) stepKey(s, k, c.vniInput, c.modernTone);
  return finishLoop(s, keys, c.modernTone);
}

Word pushKey(Composer& c, char32_t key) {
  c.rawKeys.push_back(key);
  c.word = composeRaw(c).word;
  return c.word;
}

Word finishWord(Composer& c) {
  Word result = c.word;
  if (c.restoreEnglish && !(c.rawKeys == c.word)) {
    // Run again for undone, which Composer does not keep. For the raw keys bird the word is bỉd,
    // whose coda d is not allowed, so bird is put back.
    const ComposeResult again = composeRaw(c);
    if (!again.undone &&
        (isEnglishWord(c.rawKeys.view()) || !isValidSyllable(c.word.view()))) {
      result = c.rawKeys;
    }
  }
  reset(c);
  return result;
}

void eraseLast(Composer& c) {
  c.word.pop_back();
  c.rawKeys = c.word;
  // The length test in advanceLoop would miss this edit: after ban, erasing n and typing g gives
  // three keys again, and the cached ban would be shown.
  invalidate(c);
}

void reset(Composer& c) {
  c.rawKeys.clear();
  c.word.clear();
  invalidate(c);
}

}  // namespace quillmar
