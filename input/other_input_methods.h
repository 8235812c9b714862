// Another Vietnamese keyboard already at work: Windows' own Vietnamese layout
// and input methods, or a second hook-based input method. Composing on top of
// either garbles every word, so the hook stands aside or tells the user.
// Platform-free: keyboard layouts enter as integers.
#pragma once

#include <cstdint>

namespace quillmar {

// A keyboard layout handle (HKL) holds the input language in its low word
// and the keyboard in its high word: the Vietnamese keyboard (KLID 0000042A)
// is 0x042A there, an IMM input method 0xE0xx. The language alone says
// nothing: Vietnamese with the US keyboard (0x0409042A) types plain letters.
inline constexpr uint32_t kVietnameseLanguage = 0x042A;

constexpr bool isVietnameseLayout(uint64_t layout) {
  const auto language = static_cast<uint32_t>(layout & 0xFFFF);
  const auto keyboard = static_cast<uint32_t>((layout >> 16) & 0xFFFF);
  return keyboard == kVietnameseLanguage ||
         (language == kVietnameseLanguage && (keyboard & 0xF000) == 0xE000);
}

// The active keyboard profile of the Text Services Framework: a Vietnamese
// text service (a TIP profile of the Vietnamese language, as Windows' own
// Vietnamese Telex keyboard is) composes by itself, whatever the HKL says.
inline constexpr uint32_t kProfileTextService = 1;  // TF_PROFILETYPE_INPUTPROCESSOR
inline constexpr uint32_t kProfileLayout = 2;       // TF_PROFILETYPE_KEYBOARDLAYOUT

constexpr bool isVietnameseTextService(uint32_t profileType, uint16_t language, uint64_t layout) {
  if (profileType == kProfileTextService) return language == kVietnameseLanguage;
  return profileType == kProfileLayout && isVietnameseLayout(layout);
}

// A hook-based input method answers a letter it lets through with injected
// Backspaces and Unicode characters a few milliseconds later. One such answer
// may be a text expander; several within a minute are an input method.
inline constexpr uint64_t kOtherImeAnswerMs = 150;
inline constexpr int kOtherImeAnswers = 3;
inline constexpr uint64_t kOtherImeWithinMs = 60'000;

struct OtherImeWatch {
  uint64_t passedTick = 0;     // the last key this program let through unchanged
  uint64_t backspaceTick = 0;  // another program's Backspace right after it
  uint64_t firstAnswerTick = 0;
  int answers = 0;
  bool told = false;
};

inline void notePassedKey(OtherImeWatch& w, uint64_t now) { w.passedTick = now; }

enum class InjectedKind : uint8_t { backspace, unicode, other };

// Another program's injected key-down. True once per run: the moment to tell
// the user that another Vietnamese input method seems to be running.
inline bool noteInjectedKey(OtherImeWatch& w, InjectedKind kind, uint64_t now) {
  switch (kind) {
    case InjectedKind::backspace:
      if (w.passedTick != 0 && now - w.passedTick <= kOtherImeAnswerMs) w.backspaceTick = now;
      return false;
    case InjectedKind::other:
      w.backspaceTick = 0;
      return false;
    case InjectedKind::unicode:
      break;
  }
  if (w.backspaceTick == 0 || now - w.backspaceTick > kOtherImeAnswerMs) return false;
  w.backspaceTick = 0;
  w.passedTick = 0;  // one answer per letter
  if (w.answers == 0 || now - w.firstAnswerTick > kOtherImeWithinMs) {
    w.answers = 0;
    w.firstAnswerTick = now;
  }
  if (++w.answers < kOtherImeAnswers || w.told) return false;
  w.told = true;
  return true;
}

}  // namespace quillmar
