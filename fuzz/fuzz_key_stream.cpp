// Random key streams through the per-key decision, applied to a simulated
// edit box with the caret at its end. After every key: the word holds at most
// 64 code points and is the end of the box's text; after every letter that
// entered the word, the word equals a fresh composition of its raw keys (after
// a Backspace the composed letters become the raw keys, which may compose
// differently until the next letter), and at every point the word end gives
// what the same rule gives from a fresh composition. The style flags may
// change between any two keys.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/composer.h"
#include "engine/key_decision.h"
#include "engine/word_change.h"

namespace {

using namespace quillmar;

void check(bool ok) {
  if (!ok) std::abort();
}

void applyChange(std::u32string& box, const KeyOutcome& out, WordChange& change) {
  std::u16string suffix;
  if (out.suffix != 0) appendUtf16(suffix, out.suffix);
  computeWordChange(out.oldWord.view(), out.newWord.view(), suffix, change);
  check(box.ends_with(out.oldWord.view()));  // the change is made to what is there
  applyWordChange(box, change);
}

// One key of the stream: a virtual key with what the layout makes of it.
struct Key {
  uint32_t vk;
  int count;  // translation result: -1 dead key, 0 none, 1, 2 several
  char32_t ch;
};

Key keyOf(uint8_t b, uint8_t extra) {
  const char32_t letters[] = U"aeiouydwsfrxjzqAEIOUDWSFRXJZbcghklmnpt";
  switch (b % 16) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      const char32_t c = letters[extra % (sizeof letters / sizeof letters[0] - 1)];
      return {static_cast<uint32_t>(c >= U'a' ? c - 32 : c), 1, c};
    }
    case 7:
      return {static_cast<uint32_t>('0' + extra % 10), 1, U'0' + extra % 10};
    case 8:
      return {0x20, 1, U' '};
    case 9:
      return {0x08, 1, 8};
    case 10:
      return {0xBA, 1, U';'};
    case 11:
      return {0xBD, 1, extra % 2 ? U'_' : U'-'};
    case 12:
      return {extra % 2 ? 0x09u : 0x0Du, 1, extra % 2 ? U'\t' : U'\r'};
    case 13:
      return {0xBE, extra % 3 == 0 ? -1 : extra % 3 == 1 ? 2 : 1, U'\U0001F600'};
    case 14:
      return {extra % 2 ? 0x25u : 0x70u, 0, 0};  // arrow, F1
    default:
      return {0x10, 0, 0};  // Shift alone
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  TypingOptions options;
  options.vniInput = data[0] & 1;
  options.modernTone = data[0] & 2;
  options.restoreEnglish = data[0] & 4;
  options.triggerCodes = data[0] & 8;

  TypingState state;
  std::u32string box;
  WordChange change;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    const uint8_t b = data[i], extra = data[i + 1];
    KeyDownFacts facts;
    facts.focusChanged = (b & 0xF0) == 0x10;
    facts.shortcutModifier = (b & 0xF0) == 0x20;
    // 0x70: the field's reading is still to come, keys are kept.
    facts.pending = (b & 0xF0) == 0x70;
    facts.composing = (b & 0xF0) != 0x30 && !facts.pending;
    if ((b & 0xF0) == 0x40) abandonWord(state);  // another program typed
    if ((b & 0xF0) == 0x50) options.modernTone = !options.modernTone;
    if ((b & 0xF0) == 0x60) options.vniInput = !options.vniInput;
    const Key key = keyOf(b, extra);
    const KeyGroup group = keyGroupOf(key.vk);
    const auto typedByApplication = [&](char32_t c, int count) {
      if (facts.shortcutModifier || count <= 0) return;
      if (c == 8) {
        if (!box.empty()) box.pop_back();
      } else {
        for (int k = 0; k < count; ++k) box.push_back(c);
      }
    };

    KeyOutcome out;
    bool composedLetter = false;
    // The reading says yes at the next composing key: what the kept keys
    // left becomes what composing them gives.
    if (facts.composing && state.unconfirmed && !facts.focusChanged) {
      const KeyOutcome fix = confirmField(state, options);
      if (fix.inject) applyChange(box, fix, change);
    }
    switch (decideKeyDown(state, facts, group)) {
      case KeyDownStep::pass:
        typedByApplication(key.ch, key.count);
        break;
      case KeyDownStep::backspace:
        out = decideTypedKey(state, options, TypedKind::backspace, 0);
        if (out.swallow) {
          applyChange(box, out, change);
        } else {
          typedByApplication(8, 1);
        }
        break;
      case KeyDownStep::unconfirmedBackspace:
        decideUnconfirmedBackspace(state);
        typedByApplication(8, 1);
        break;
      case KeyDownStep::unconfirmedTranslate:
        decideUnconfirmedKey(state, options, group, key.count, key.ch);
        typedByApplication(key.ch, key.count);
        break;
      case KeyDownStep::translate:
        out = decideTranslatedKey(state, options, group, key.count, key.ch);
        composedLetter = key.count == 1 && !state.composer.rawKeys.empty() &&
                         state.composer.rawKeys.back() == key.ch && state.trigger.empty();
        if (out.triggerEnd) {
          if (out.trigger.size() % 2 == 0) {  // a template takes the code: space swallowed
            resetWord(state);
          } else {
            typedByApplication(key.ch, 1);
          }
        } else if (!out.swallow) {
          typedByApplication(key.ch, key.count);
        } else {
          applyChange(box, out, change);
          if (out.keyAfter) box.push_back(key.ch);
        }
        break;
    }
    check(out.newWord.size() <= kMaxWordKeys && out.oldWord.size() <= kMaxWordKeys);
    const Composer& c = state.composer;
    check(c.word.size() <= kMaxWordKeys && c.rawKeys.size() <= kMaxWordKeys);
    check(state.trigger.size() <= kMaxWordKeys);
    Composer fresh;
    fresh.vniInput = options.vniInput;
    fresh.modernTone = options.modernTone;
    if (composedLetter) check(compose(fresh, c.rawKeys.view()).word == c.word);
    Composer ending = c;  // the key-by-key word end against the rebuild
    ending.vniInput = options.vniInput;
    ending.modernTone = options.modernTone;
    ending.restoreEnglish = options.restoreEnglish;
    const Word rebuilt = finishWordByRebuild(ending);
    check(finishWord(ending) == rebuilt);
    check(box.ends_with(c.word.view()));
  }
  return 0;
}
