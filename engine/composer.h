// The composer: keeps the raw keys of the word being typed and the word they
// compose to (Telex or VNI). A key updates the word in a few steps; `compose`
// rebuilds it from all the keys and is the reference the updates must match.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/word.h"

namespace quillmar {

struct ComposeResult {
  Word word;
  bool undone = false;  // a modifier key was doubled somewhere and cancelled itself
};

// State of the composition loop after some prefix of the raw keys. Depends on
// that prefix and the two style flags only, so it is carried from one key to
// the next: a key changes a few letters, never the whole word.
struct ComposeLoop {
  Word w;
  // Bit i stands for letter i of w, one mask per letter class (vowel, toned,
  // shaped, a, e, o, u, ư, plain d), so that finding a vowel or the tone's
  // place never walks the word.
  std::array<uint64_t, 9> masks{};
  // What the last modifier key changed, to undo it when it is typed again.
  uint8_t undoCount = 0;
  std::array<uint8_t, kMaxWordKeys + 1> undoAt;
  std::array<char32_t, kMaxWordKeys + 1> undoWas;
  char32_t prev = 0;  // last modifier key that took effect (lower case), 0 = none
  bool undone = false;
  uint64_t touched = 0;  // letters of w set since the composer's word was last brought up to it
};

inline constexpr uint8_t kVniStyle = 1, kModernStyle = 2;

struct Composer {
  bool vniInput = false;       // VNI digits instead of Telex letters
  bool modernTone = true;      // hoà instead of hòa
  bool restoreEnglish = true;  // finishWord may put back the raw keys
  Word rawKeys;                // keys of the current word, as typed
  Word word;  // the word as the application shows it (only the functions below change it)

  // Cache: `loop` is valid for the first `loopKeys` raw keys under these flags.
  ComposeLoop loop;
  uint8_t loopKeys = 0;
  uint8_t loopStyle = kModernStyle;  // the two flags the loop was built under
  // What `word` was last built from, so that a key changes only its new letters.
  enum class Source : uint8_t { none, loop, keys };
  Source wordSource = Source::none;
  uint64_t passLetters = 0;  // Source::loop: letters where word differs from loop.w (the passes)
  // After a key: the letters of word before this index are those it had
  // before the key (a lower bound; 64 when none was rewritten).
  uint8_t changedFrom = 0;
  // rawKeys packed for the English list (isEnglishPacked), kUnlisted once
  // they cannot spell a listed word.
  uint64_t listedKeys = 0;
};

// Pure composition of `keys` (at most 64) under the composer's two style flags,
// rebuilt from the first key.
ComposeResult compose(const Composer& c, std::u32string_view keys);

// Appends one key (a..z, A..Z, and 0..9 under VNI): c.word becomes the new
// word and c.changedFrom says from where it may differ from the one before.
// The caller keeps rawKeys at 64 keys at most (reset before the 65th).
void typeKey(Composer& c, char32_t key);

// typeKey, returning the new word.
Word pushKey(Composer& c, char32_t key);

// Ends the word: the text it must finally read (the composed word, or under
// restoreEnglish possibly the raw keys). Empties the composer.
Word finishWord(Composer& c);

// Backspace inside the word: drops the last letter; the composed letters
// become the new raw keys.
void eraseLast(Composer& c);

void reset(Composer& c);

// What finishWord would return, from `compose` of the raw keys alone.
Word finishWordByRebuild(const Composer& c);

}  // namespace quillmar
