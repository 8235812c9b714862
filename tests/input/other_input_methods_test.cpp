// When another Vietnamese keyboard is at work: the layout, and another
// program answering our letters with Backspaces and Unicode characters.
#include <gtest/gtest.h>

#include <string_view>

#include "input/other_input_methods.h"

namespace quillmar {
namespace {

// An HKL holds the language in its low word and the keyboard in its high word.
TEST(OtherInputMethods, VietnameseLayouts) {
  EXPECT_TRUE(isVietnameseLayout(0x042A042A));      // Vietnamese keyboard (KLID 0000042A)
  EXPECT_TRUE(isVietnameseLayout(0x042A0409));      // that keyboard under the English language
  EXPECT_TRUE(isVietnameseLayout(0xE001042AULL));   // an IMM input method of the language
  EXPECT_FALSE(isVietnameseLayout(0x0409042A));     // US keyboard, Vietnamese language
  EXPECT_FALSE(isVietnameseLayout(0xF0C1042AULL));  // another layout variant under the language
  EXPECT_FALSE(isVietnameseLayout(0x04090409));     // US
  EXPECT_FALSE(isVietnameseLayout(0));
}

// What the Text Services Framework says is active: a text service of the
// Vietnamese language, or a keyboard-layout profile of the Vietnamese keyboard.
TEST(OtherInputMethods, VietnameseTextServices) {
  EXPECT_TRUE(isVietnameseTextService(kProfileTextService, 0x042A, 0));  // Vietnamese Telex TIP
  EXPECT_TRUE(isVietnameseTextService(kProfileTextService, 0x042A, 0x04090409));
  EXPECT_FALSE(isVietnameseTextService(kProfileTextService, 0x0411, 0));  // a Japanese TIP
  EXPECT_TRUE(isVietnameseTextService(kProfileLayout, 0x042A, 0x042A042A));
  EXPECT_FALSE(isVietnameseTextService(kProfileLayout, 0x042A, 0x0409042A));  // US keyboard
  EXPECT_FALSE(isVietnameseTextService(0, 0x042A, 0));                        // nothing read
}

// Events every 10 ms unless a gap is written: p = a key we let through,
// b = another program's Backspace, u = its Unicode character, o = another key
// it injected, '.' = 100 ms of nothing, '|' = 70 s of nothing.
int toldAt(std::string_view events) {
  OtherImeWatch w;
  uint64_t t = 1000;
  int told = -1;
  for (std::size_t i = 0; i < events.size(); ++i) {
    t += 10;
    switch (events[i]) {
      case 'p':
        notePassedKey(w, t);
        break;
      case 'b':
        noteInjectedKey(w, InjectedKind::backspace, t);
        break;
      case 'o':
        noteInjectedKey(w, InjectedKind::other, t);
        break;
      case 'u':
        if (noteInjectedKey(w, InjectedKind::unicode, t)) {
          EXPECT_EQ(told, -1) << "told twice";
          told = static_cast<int>(i);
        }
        break;
      case '.':
        t += 90;
        break;
      case '|':
        t += 70'000;
        break;
    }
  }
  return told;
}

TEST(OtherInputMethods, SecondInputMethodToldOnceAfterRepeatedAnswers) {
  EXPECT_EQ(toldAt("pbu pbbu pbu"), 11);
  EXPECT_EQ(toldAt("pbu pbu pbu pbu pbu"), 10);  // and never again
  EXPECT_EQ(toldAt("pbu pbu"), -1);              // twice: a text expander, perhaps
  EXPECT_EQ(toldAt("bu bu bu"), -1);             // not after our keys
  EXPECT_EQ(toldAt("p..bu p..bu p..bu"), -1);    // too late to be an answer
  EXPECT_EQ(toldAt("pb..u pb..u pb..u"), -1);
  EXPECT_EQ(toldAt("pbou pbou pbou"), -1);  // keys in between: a macro, not an answer
  EXPECT_EQ(toldAt("pu pu pu"), -1);        // characters without erasing
  EXPECT_EQ(toldAt("pbuu pbuu"), -1);       // one answer per letter
  EXPECT_EQ(toldAt("pbu pbu|pbu"), -1);     // over more than a minute
  EXPECT_EQ(toldAt("pbu pbu|pbu pbu pbu"), 18);
}

}  // namespace
}  // namespace quillmar
