// Whole key sequences through the hook's decisions: what reaches the
// application (passed keys and the exact injected batches) in a field that a
// small simulation keeps, with the verdict, the focus and the tick as facts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "input/hook_core.h"

namespace quillmar {
namespace {

constexpr uint32_t kBack = 0x08;
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kShift = 0xA0;
constexpr uint32_t kLeft = 0x25;
constexpr WindowPair kField{0x100, 0x200};
constexpr WindowPair kOtherField{0x100, 0x300};

using Batch = std::vector<OutKey>;

OutKey unit(char16_t u, bool up) { return {0, 0, static_cast<uint16_t>(u), up, false}; }
OutKey back(bool up) { return {0x08, 0, 0, up, false}; }

// Backspace pairs, then each character as a Unicode down/up pair.
Batch change(int backspaces, std::u16string_view text) {
  Batch b;
  for (int i = 0; i < backspaces; ++i) {
    b.push_back(back(false));
    b.push_back(back(true));
  }
  for (char16_t u : text) {
    b.push_back(unit(u, false));
    b.push_back(unit(u, true));
  }
  return b;
}

// The hook core and the text the application shows before the caret.
struct Desk {
  HookCore core;
  HookActions actions;
  std::u32string text;
  std::vector<Batch> batches;  // every batch sent, in order
  uint64_t tick = 10'000;
  WindowPair focus = kField;
  uint32_t generation = 0;
  FieldAnswer field{FieldVerdict::yes, false};
  bool ruleKnown = true;
  bool vietnamese = true;

  KeyFacts facts(uint32_t vk, char32_t ch, bool extended = false) {
    KeyFacts f;
    f.vk = vk;
    f.scan = static_cast<uint16_t>(vk + 0x100);
    f.extended = extended;
    f.tick = tick;
    f.focus = focus;
    f.generation = generation;
    f.vietnamese = vietnamese;
    f.ruleKnown = ruleKnown;
    f.field = field;
    f.count = ch != 0 ? 1 : 0;
    f.ch = ch;
    return f;
  }

  void landBatches(const HookActions& a, char32_t resentChar) {
    std::size_t begin = 0;
    for (std::size_t end : a.ends) {
      Batch b(a.keys.begin() + static_cast<std::ptrdiff_t>(begin),
              a.keys.begin() + static_cast<std::ptrdiff_t>(end));
      begin = end;
      for (const OutKey& k : b) {
        if (k.up) continue;
        if (k.vk == kBack) {
          if (!text.empty()) text.pop_back();
        } else if (k.vk == 0) {
          text.push_back(k.unit);
        } else if (resentChar >= 0x20) {
          text.push_back(resentChar);  // the user's key, sent again
        }
      }
      batches.push_back(std::move(b));
    }
  }

  // One key-down (and its key-up unless `hold`); returns whether the key-up was swallowed.
  bool press(uint32_t vk, char32_t ch, bool extended = false, bool hold = false) {
    tick += 100;
    recordPhysicalKeyDown(core, vk, static_cast<uint32_t>(tick));
    actions.clear();
    const KeyFacts f = facts(vk, ch, extended);
    decidePhysicalKeyDown(core, f, actions);
    if (actions.expandTrigger) afterExpansion(core, f, false, actions);
    landBatches(actions, ch);
    if (!actions.swallow) {
      if (vk == kBack) {
        if (!text.empty()) text.pop_back();
      } else if (ch >= 0x20 || ch == U'\t') {
        text.push_back(ch);
      }
    }
    return hold ? false : decideKeyUp(core, vk);
  }

  void type(std::u32string_view keys) {
    for (char32_t c : keys) {
      const uint32_t vk = c >= U'a' && c <= U'z' ? static_cast<uint32_t>(c - 32)
                          : c == U'\b'           ? kBack
                          : c == U'\t'           ? kTab
                                                 : static_cast<uint32_t>(c);
      press(vk, c == U'\b' ? 0 : c);
    }
  }

  void settle() {
    tick += 100;
    SettleFacts f;
    f.focus = focus;
    f.generation = generation;
    f.field = field;
    f.ruleKnown = ruleKnown;
    f.vietnamese = vietnamese;
    f.tick = tick;
    actions.clear();
    decideSettle(core, f, actions);
    landBatches(actions, 0);
  }

  void focusEvent(WindowPair now) {
    tick += 100;
    FocusEventFacts f;
    f.window = now.focus;
    f.now = now;
    f.generation = generation;
    f.tick = tick;
    actions.clear();
    decideFocusEvent(core, f, actions);
    if (actions.bumpGeneration) ++generation;
    focus = now;
  }
};

std::u32string u32(std::u16string_view s) { return {s.begin(), s.end()}; }

// Composing in a confirmed field: the exact batches of a word.
TEST(HookCore, ComposedWordBatches) {
  Desk d;
  d.type(U"vieejt ");
  EXPECT_EQ(d.text, U"việt ");
  ASSERT_EQ(d.batches.size(), 2u);
  EXPECT_EQ(d.batches[0], change(1, u"ê"));
  EXPECT_EQ(d.batches[1], change(1, u"ệ"));
}

// Never a secret: keys typed while the field's reading is pending pass as
// typed and are put right only on a "yes" for the focus as it is then.
TEST(HookCore, PendingKeysAreCorrectedOnlyOnYes) {
  const struct {
    const char* name;
    FieldVerdict reading;  // what the reading after Tab says
    bool focusMoved;       // the application moved its focus before the reading
    std::u16string want;
  } rows[] = {
      {"a text field: corrected", FieldVerdict::yes, false, u"\tmật "},
      {"a password field the Tab moved to", FieldVerdict::no, true, u"\tmaatj "},
      {"a reading that failed or timed out", FieldVerdict::no, false, u"\tmaatj "},
      {"the old field's yes, focus moved since", FieldVerdict::yes, true, u"\tmaatj "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Desk d;
    d.type(U"\t");
    d.field = {FieldVerdict::pending, false};
    d.type(U"maatj");
    if (row.focusMoved) d.focus = kOtherField;  // no focus event came (a late Tab)
    // A yes about the field the Tab left is no yes for the field in front:
    // the Win32 side then reports pending until a new reading names it.
    d.field = {
        row.focusMoved && row.reading == FieldVerdict::yes ? FieldVerdict::pending : row.reading,
        false};
    d.settle();
    d.type(U" ");
    EXPECT_EQ(d.text, u32(row.want));
  }
}

// Never text it did not see land: after a hook reinstall or a focus event the
// old word is abandoned, not corrected.
TEST(HookCore, AbandonedWordIsNeverCorrected) {
  Desk d;
  d.type(U"vie");
  d.text += U" abc";  // typed while Windows had removed the hooks
  hooksReinstalled(d.core);
  ++d.generation;
  d.type(U"e");
  EXPECT_EQ(d.text, U"vie abce");
  d.type(U" tieengs ");
  EXPECT_EQ(d.text, U"vie abce tiếng ");

  Desk f;
  f.type(U"vie");
  f.focusEvent(kField);  // the application moved things on its own
  f.type(U"e");
  EXPECT_EQ(f.text, U"viee");
}

// A key sent again behind a correction keeps its scan code and extended flag,
// goes out as a key-down only, and its own key-up passes: Shift stays held.
TEST(HookCore, ResentKeyIsWhole) {
  const struct {
    const char* name;
    uint32_t vk;
    bool extended;
  } rows[] = {{"left arrow", kLeft, true}, {"shift", kShift, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Desk d;
    d.field = {FieldVerdict::pending, false};
    d.type(U"baj");
    d.field = {FieldVerdict::yes, false};
    d.tick += 100;  // the reading came between two keys
    const bool upSwallowed = d.press(row.vk, 0, row.extended);
    ASSERT_EQ(d.batches.size(), 2u);
    EXPECT_EQ(d.batches[0], change(2, u"ạ"));
    EXPECT_EQ(d.batches[1],
              (Batch{{static_cast<uint16_t>(row.vk), static_cast<uint16_t>(row.vk + 0x100), 0,
                      false, row.extended}}));
    EXPECT_FALSE(upSwallowed);
    EXPECT_EQ(d.text, U"bạ");
  }
}

// A swallowed key-down followed by auto-repeats that pass: the key-up passes.
TEST(HookCore, KeyUpFollowsTheLastKeyDown) {
  Desk d;
  d.type(U"aa");
  EXPECT_EQ(d.text, U"â");
  d.press(kBack, 0, false, true);  // erases the composed word: swallowed, replaced
  EXPECT_TRUE(d.actions.swallow);
  d.press(kBack, 0, false, true);  // auto-repeat, nothing of ours left: passes
  EXPECT_FALSE(d.actions.swallow);
  EXPECT_EQ(d.core.passedTick, d.tick) << "a passing Backspace is a passed key";
  EXPECT_FALSE(decideKeyUp(d.core, kBack));
}

// Letters typed outside a text field (menu letters, type-ahead in a list)
// make a foreign word; a newly focused field has none to continue. A focus
// move in mid-word keeps it: its keys may have landed in the new field.
TEST(HookCore, ForeignWordEndsInANewField) {
  Desk d;
  d.field = {FieldVerdict::no, false};
  d.type(U"em");
  d.focus = kOtherField;
  d.field = {FieldVerdict::yes, false};
  d.text.clear();
  d.type(U"vieejt ");
  EXPECT_EQ(d.text, U"việt ");

  Desk m;
  m.type(U"ma");
  m.focusEvent(kOtherField);
  m.text.clear();
  m.type(U"atj ");
  EXPECT_EQ(m.text, U"atj ");

  // Carried over, then the focus moves on: the Tab there still asks for a
  // reading, and the next field composes.
  Desk t;
  t.field = {FieldVerdict::pending, false};
  t.type(U"maa");
  t.focusEvent(kOtherField);
  t.focusEvent(kField);
  t.field = {FieldVerdict::yes, false};
  t.press(kTab, U'\t');
  EXPECT_TRUE(t.actions.requestReading && t.actions.afterInput);
  t.text.clear();
  t.type(U"vieejt ");
  EXPECT_EQ(t.text, U"việt ");
}

// The rule of a program just brought to the front is not known yet: its keys
// wait like a pending field, and an "En" rule leaves them as typed.
TEST(HookCore, RuleModeAppliesToTheFirstKey) {
  for (const bool vietnamese : {true, false}) {
    SCOPED_TRACE(vietnamese ? "Vi" : "En");
    Desk d;
    d.ruleKnown = false;
    d.type(U"tieengs");
    EXPECT_EQ(d.text, U"tieengs");
    d.ruleKnown = true;
    d.vietnamese = vietnamese;
    d.settle();
    EXPECT_EQ(d.text, vietnamese ? U"tiếng" : U"tieengs");
  }
}

// Where a field may show a selected suggestion, an erasing correction starts
// with a character that replaces it.
TEST(HookCore, GuardBeforeErasing) {
  Desk d;
  d.field = {FieldVerdict::yes, true};
  d.type(U"aa");
  ASSERT_EQ(d.batches.size(), 1u);
  Batch want{unit(u'\u200B', false), unit(u'\u200B', true)};
  const Batch rest = change(2, u"â");
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(d.batches[0], want);
}

// A click asks for a reading and ends the word; another program's key
// abandons it; both cancel a paste.
TEST(HookCore, ClicksAndOtherProgramsKeys) {
  Desk d;
  d.type(U"tie");
  d.actions.clear();
  decideMouseClick(d.core, d.actions);
  EXPECT_TRUE(d.actions.requestReading && d.actions.cancelPaste);
  d.type(U"es");
  EXPECT_EQ(d.text, U"tieé") << "the word after the click starts afresh";

  Desk o;
  o.type(U"vi");
  o.actions.clear();
  decideInjectedKeyDown(o.core, {0x41, 0, o.tick, false}, o.actions);
  EXPECT_TRUE(o.actions.cancelPaste);
  o.type(U"ee");
  EXPECT_EQ(o.text, U"viee");
}

TEST(HookCore, SettingsTravelAsOneWord) {
  for (uint32_t w = 0; w < 32; ++w) EXPECT_EQ(packHookSettings(unpackHookSettings(w)), w);
  EXPECT_EQ(unpackHookSettings(kDefaultHookSettings), HookSettings{});
}

// A focus move right after a word's first letter carries the word on only
// into a field that holds exactly that letter or nothing yet (a grid's cell
// editor opened with it); a field with text of its own, or one that cannot be
// read, gets no Backspace from the word.
TEST(HookCore, FocusMoveAfterALetterCarriesTheWordOnlyIntoItsOwnField) {
  const struct {
    const char* name;
    std::u32string fieldText;  // what the new field shows after the move
    bool read;                 // its text could be read
    uint64_t eventDelay;       // ms after the letter
    std::u32string want;
    std::vector<Batch> batches;
  } rows[] = {
      {"a grid's editor opened with the letter", U"t", true, 100, U"tiếng ", {change(5, u"ếng")}},
      {"an editor the letter has not reached yet", U"", true, 100, U"iếng ", {change(5, u"ếng")}},
      {"a field with its own text", U"xyzt", true, 100, U"xyztieengs ", {}},
      {"the letter stayed in the old field", U"xyz", true, 100, U"xyzieengs ", {}},
      {"a field that cannot be read", U"t", false, 100, U"tieengs ", {}},
      {"a move long after the letter", U"t", true, 400, U"tieengs ", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Desk d;
    d.type(U"t");
    d.tick += row.eventDelay - 100;
    d.text = row.fieldText;  // from now on the keys reach the new field
    d.tick += 100;
    FocusEventFacts f;
    f.window = kOtherField.focus;
    f.now = kOtherField;
    f.generation = d.generation;
    f.tick = d.tick;
    ASSERT_EQ(focusMayTakeWord(d.core, f), row.eventDelay <= 300);
    f.textRead = row.read;
    std::u16string text;
    for (char32_t ch : row.fieldText) text.push_back(static_cast<char16_t>(ch));
    f.text = text;
    d.actions.clear();
    decideFocusEvent(d.core, f, d.actions);
    if (d.actions.bumpGeneration) ++d.generation;
    d.focus = kOtherField;
    d.batches.clear();
    // The reading the focus event asked for answers after the next key.
    d.field = {FieldVerdict::pending, false};
    d.type(U"ieengs");
    d.field = {FieldVerdict::yes, false};
    d.settle();
    d.type(U" ");
    EXPECT_EQ(d.text, row.want);
    EXPECT_EQ(d.batches, row.batches);
  }
}

// Never text it did not see land: keys typed before the reading are kept for
// the word in progress only, so an application's own edit of a finished word
// (":)" turned into one character) is never erased into.
TEST(HookCore, AFieldThatEditsItsOwnTextIsNotErasedInto) {
  Desk d;
  d.text = U"ab ";
  d.field = {FieldVerdict::pending, false};
  d.type(U"tieengs :)");
  ASSERT_EQ(d.text, U"ab tieengs :)");
  d.text.resize(d.text.size() - 2);
  d.text += U"\u263A";  // the application's AutoCorrect
  d.type(U" ");
  d.field = {FieldVerdict::yes, false};
  d.settle();
  d.type(U"vieejt ");
  EXPECT_EQ(d.text, U"ab tieengs \u263A việt ");
  ASSERT_EQ(d.batches.size(), 2u);  // only the live word's own corrections
  EXPECT_EQ(d.batches[0], change(1, u"ê"));
  EXPECT_EQ(d.batches[1], change(1, u"ệ"));
}

// A box at its length limit takes no more keys: a correction there would
// erase characters that were right, so the word is abandoned instead.
TEST(HookCore, AFullBoxGetsNoCorrection) {
  constexpr std::size_t kLimit = 8;
  Desk d;
  d.text = U"ab ";
  for (char32_t ch : std::u32string_view(U"tuwf toois")) {
    const uint32_t vk = ch == U' ' ? 0x20 : static_cast<uint32_t>(ch - 32);
    d.tick += 100;
    recordPhysicalKeyDown(d.core, vk, static_cast<uint32_t>(d.tick));
    d.actions.clear();
    const KeyFacts f = d.facts(vk, ch);
    decidePhysicalKeyDown(d.core, f, d.actions);
    // The Win32 side asks the box before a correction erases.
    if (actionsErase(d.actions) && d.text.size() >= kLimit) fieldFullAtKey(d.core, f, d.actions);
    d.landBatches(d.actions, ch);
    if (!d.actions.swallow) d.text.push_back(ch);
    if (d.text.size() > kLimit) d.text.resize(kLimit);  // what did not fit never landed
    decideKeyUp(d.core, vk);
  }
  // "từ" fits; of the next word only "to" lands and stays as typed (without
  // the check: "ab từ ối", the "t" erased for the "i" that never landed).
  EXPECT_EQ(d.text, U"ab từ to");
  ASSERT_EQ(d.batches.size(), 2u);
  EXPECT_EQ(d.batches[0], change(1, u"ư"));
  EXPECT_EQ(d.batches[1], change(1, u"ừ"));
}

// UI Automation focus events through the core: only a move ends the word (the
// rest of it, typed in the new element, stays as typed) and a pending paste;
// the others leave the word going on in its field.
TEST(HookCore, AutomationFocusEventsActOnlyOnAMove) {
  constexpr uint64_t kTyped = 0xA1;  // runtime ids of windowless elements
  constexpr uint64_t kElsewhere = 0xB2;
  const struct {
    const char* name;
    AutomationFocusEvent event;  // `received` relative to the last key
    int64_t pasteBegan;          // relative to the last key; 0: no paste
    AutomationFocusCount want;
    std::u32string text;  // the field's after "es "
  } rows[] = {
      {"to another element of a UWP app",
       {false, kElsewhere, 0, 50},
       0,
       AutomationFocusCount::move,
       U"es "},
      {"own dialog", {true, kElsewhere, 0, 50}, 0, AutomationFocusCount::ownProcess, U"viế "},
      {"the paste's own restore",
       {false, kElsewhere, 0, 50},
       60,
       AutomationFocusCount::beforePaste,
       U"viế "},
      {"the element typed in",
       {false, kTyped, 0, 50},
       0,
       AutomationFocusCount::alreadyFocused,
       U"viế "},
      {"real move during a paste",
       {false, kElsewhere, 0, 90},
       60,
       AutomationFocusCount::move,
       U"es "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Desk d;
    AutomationFocusFacts first;  // the element typed in, as the event that brought it
    first.event = {false, kTyped, 0, d.tick};
    first.move.now = d.focus;
    d.actions.clear();
    ASSERT_EQ(decideAutomationFocusEvent(d.core, first, d.actions), AutomationFocusCount::move);
    d.type(U"vie");
    AutomationFocusFacts f;
    f.event = row.event;
    f.event.received = d.tick + row.event.received;
    f.pasteBegan = row.pasteBegan ? d.tick + static_cast<uint64_t>(row.pasteBegan) : 0;
    f.move.window = d.focus.focus;
    f.move.now = d.focus;  // windowless: the focus window stays
    f.move.generation = d.generation;
    d.tick += 100;
    f.move.tick = d.tick;
    d.actions.clear();
    EXPECT_EQ(decideAutomationFocusEvent(d.core, f, d.actions), row.want);
    const bool moved = row.want == AutomationFocusCount::move;
    EXPECT_EQ(d.actions.cancelPaste, moved);
    EXPECT_EQ(d.actions.requestReading, moved);
    EXPECT_TRUE(d.actions.keys.empty());
    if (d.actions.bumpGeneration) ++d.generation;
    if (moved) d.text.clear();  // the keys go on in the new element
    d.type(U"es ");
    EXPECT_EQ(d.text, row.text);
  }
}

}  // namespace
}  // namespace quillmar
