// The composer: keeps the raw keys of the word being typed and recomposes the
// whole word from them after every key (Telex or VNI).
#pragma once

#include <string_view>

#include "engine/word.h"

namespace quillmar {

struct ComposeResult {
  Word word;
  bool undone = false;  // a modifier key was doubled somewhere and cancelled itself
};

// State of the composition loop after some prefix of the raw keys. Depends on
// that prefix and the two style flags only, so it can be carried from one key
// to the next instead of replaying the whole word.
struct ComposeLoop {
  Word w;
  Word snapshot;      // w before the last modifier key
  char32_t prev = 0;  // last modifier key that took effect (lower case), 0 = none
  bool undone = false;
};

struct Composer {
  bool vniInput = false;       // VNI digits instead of Telex letters
  bool modernTone = true;      // hoà instead of hòa
  bool restoreEnglish = true;  // finishWord may put back the raw keys
  Word rawKeys;                // keys of the current word, as typed
  Word word;                   // the word as the application shows it

  // Cache: `loop` is valid for the first `loopKeys` raw keys under these flags.
  ComposeLoop loop;
  uint8_t loopKeys = 0;
  bool loopVni = false;
  bool loopModern = true;
};

// Pure composition of `keys` (at most 64) under the composer's two style flags.
ComposeResult compose(const Composer& c, std::u32string_view keys);

// Appends one key (a..z, A..Z, and 0..9 under VNI) and returns the new word.
// The caller keeps rawKeys at 64 keys at most (reset before the 65th).
Word pushKey(Composer& c, char32_t key);

// Ends the word: the text it must finally read (the composed word, or under
// restoreEnglish possibly the raw keys). Empties the composer.
Word finishWord(Composer& c);

// Backspace inside the word: drops the last letter; the composed letters
// become the new raw keys.
void eraseLast(Composer& c);

void reset(Composer& c);

}  // namespace quillmar
