// The hook thread's decisions, free of any platform call: each keyboard,
// mouse or focus event becomes facts -> decision -> a plain list of actions.
// The Win32 side gathers the facts (focus, verdict, translation, tick) and
// carries out the actions (pass, swallow, send these batches, ask for a
// reading, expand this trigger, show this notice). Window handles enter as
// integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/key_decision.h"
#include "input/app_rules.h"
#include "input/composition_verdict.h"
#include "input/hook_guard.h"
#include "input/other_input_methods.h"
#include "state/hook_settings.h"

namespace quillmar {

struct WindowPair {
  uint64_t foreground = 0;
  uint64_t focus = 0;  // focus window of the foreground thread
  bool operator==(const WindowPair&) const = default;
};

// What the published reading says about the focused field now.
struct FieldAnswer {
  FieldVerdict verdict = FieldVerdict::no;
  bool guardSelection = false;  // corrections first replace a selected suggestion
};

// Everything the hook thread knows between two events, owned by the hook
// thread; a test builds one on the stack.
struct HookCore {
  TypingState typing;
  KeyTable keyDown{};       // keys the hook saw go down and not up
  KeyTable swallowKeyUp{};  // the latest key-down was swallowed: so is its key-up
  uint8_t capsLock = 0;     // Caps Lock as the system toggles it
  HotkeyPress hotkeyPress;  // the last key-down of a hotkey key

  // Foreground and focus window at the previous key-down, with the focus
  // generation then: a change resets the word.
  WindowPair lastFocus;
  uint32_t lastFocusGeneration = 0;

  // The last focus event handled, for the duplicate filter.
  uint64_t lastEventWindow = 0;
  int32_t lastEventObject = 0;
  int32_t lastEventChild = 0;
  uint64_t lastEventTick = 0;  // when it counted
  // The element of the last UI Automation focus event taken in (0: none).
  uint64_t automationElement = 0;

  // The last letter that reached the application unchanged, for a focus
  // move that letter causes (a grid opening its cell editor).
  uint64_t letterTick = 0;
  uint64_t letterForeground = 0;
  bool adoptFocusAtNextKey = false;  // that letter's focus event was taken in
  // The foreign-word flag was set by a focus move in mid-word: the keys
  // before it may have landed in the new field, so it outlives the change.
  bool foreignFromFocusMove = false;
  uint64_t passedTick = 0;  // when the last key went to the application unchanged

  OtherImeWatch otherIme;
  bool layoutNoticeShown = false;
};

// One synthesized key event. vk 0: the UTF-16 unit `unit` as a Unicode key.
struct OutKey {
  uint16_t vk = 0;
  uint16_t scan = 0;  // 0: the Win32 side maps vk to its scan code
  uint16_t unit = 0;
  bool up = false;
  bool extended = false;
  bool operator==(const OutKey&) const = default;
};

enum class HookNotice : uint8_t { none, vietnameseLayout, otherInputMethod };

// The decision of one event. Batches go out in order, each in one SendInput
// call; `ends` holds the index after each batch. A batch that fails stops the
// rest.
struct HookActions {
  bool swallow = false;
  bool cancelPaste = false;
  bool requestReading = false;
  bool afterInput = false;      // the reading is asked for by a Tab, Enter or click
  bool bumpGeneration = false;  // the input context may have changed for everyone
  bool expandTrigger = false;   // try `trigger`; then afterExpansion
  std::u16string trigger;
  HookNotice notice = HookNotice::none;
  std::vector<OutKey> keys;
  std::vector<std::size_t> ends;

  void clear();  // keeps the buffers' capacity: a key costs no allocation
  std::size_t batchCount() const { return ends.size(); }
};

// A physical key-down, with what the system says about it.
struct KeyFacts {
  uint32_t vk = 0;
  uint16_t scan = 0;
  bool extended = false;
  uint64_t tick = 0;
  WindowPair focus;
  uint32_t generation = 0;  // focus generation now
  bool vietnamese = true;
  bool otherKeyboard = false;  // another Vietnamese keyboard in the foreground thread
  ForegroundRule rule;
  bool ruleKnown = true;  // the published rule is about this foreground window
  HookSettings settings;
  FieldAnswer field;  // only read when the key may be composed
  bool pastePending = false;
  int count = 0;    // ToUnicodeEx's result for the key
  char32_t ch = 0;  // the character when count is 1
  // The field's text up to the caret, read only when kept keys are about to
  // be confirmed (keysAwaitConfirmation) and where it can be read.
  bool textRead = false;
  std::u16string textBeforeCaret;
};

// Key-down table, Caps Lock and the hotkey record; `tick32` is GetTickCount.
void recordPhysicalKeyDown(HookCore& core, uint32_t vk, uint32_t tick32);
bool shiftHeld(const HookCore& core);
bool shortcutModifierHeld(const HookCore& core);
// A Caps Lock pressed in another, elevated window never reached the hook:
// before a key in a new foreground window it is taken from the system.
bool capsLockMayBeStale(const HookCore& core, uint64_t foreground, uint32_t vk);

// Whether the key may be composed at all: only then is the field checked.
bool mayComposeKey(const HookCore& core, const KeyFacts& facts);

// A physical key-down (after recordPhysicalKeyDown).
void decidePhysicalKeyDown(HookCore& core, const KeyFacts& facts, HookActions& actions);
// The expansion asked for by decidePhysicalKeyDown was tried.
void afterExpansion(HookCore& core, const KeyFacts& facts, bool expanded, HookActions& actions);
// A physical key-up: swallowed when its key-down was.
bool decideKeyUp(HookCore& core, uint32_t vk);

// Another program's key-down. `ctrlAltHeld`: the system holds both now.
struct InjectedFacts {
  uint32_t vk = 0;
  uint32_t tick32 = 0;
  uint64_t tick = 0;
  bool ctrlAltHeld = false;
};
void decideInjectedKeyDown(HookCore& core, const InjectedFacts& facts, HookActions& actions);

// A click or the wheel.
void decideMouseClick(HookCore& core, HookActions& actions);

struct FocusEventFacts {
  uint64_t window = 0;
  int32_t objectId = 0;
  int32_t childId = 0;
  bool counts = true;  // the event's source is the application in front
  WindowPair now;
  uint32_t generation = 0;  // before this event
  uint64_t tick = 0;
  // The newly focused field's text, read only when focusMayTakeWord said so:
  // a word goes on there only when the field holds exactly its letters.
  bool textRead = false;
  std::u16string text;
};
// A focus move right after the first letter of a word, in the same window:
// a grid may have opened its cell editor with that letter in it.
bool focusMayTakeWord(const HookCore& core, const FocusEventFacts& facts);
void decideFocusEvent(HookCore& core, const FocusEventFacts& facts, HookActions& actions);

// UI Automation's focus-changed event (composition_verdict.h), with the
// focus as a Win32 event would bring it (`move.window`: the element's own
// window, else the focus window). A move is decided as a Win32 focus event.
struct AutomationFocusFacts {
  AutomationFocusEvent event;
  uint64_t pasteBegan = 0;  // tick the pending paste began; 0: none
  uint32_t verdictWindow = 0;
  uint64_t verdictElement = 0;  // 0 unless the reading answered the latest request
  FocusEventFacts move;
};
KnownFocus knownFocus(const HookCore& core, const AutomationFocusFacts& facts);
AutomationFocusCount decideAutomationFocusEvent(HookCore& core, const AutomationFocusFacts& facts,
                                                HookActions& actions);

// A reading was published or the timer ticked: a word typed while the
// field's verdict was pending is corrected once it is confirmed.
struct SettleFacts {
  WindowPair focus;
  uint32_t generation = 0;
  FieldAnswer field;
  bool ruleKnown = true;
  ForegroundRule rule;
  HookSettings settings;
  bool vietnamese = true;
  bool shortcutHeld = false;
  uint64_t tick = 0;
  bool textRead = false;  // as in KeyFacts
  std::u16string textBeforeCaret;
};
// Kept keys wait for a "yes": the field's text is worth reading first.
bool keysAwaitConfirmation(const HookCore& core, FieldVerdict verdict);
void decideSettle(HookCore& core, const SettleFacts& facts, HookActions& actions);

// The actions send a Backspace: a correction that erases.
bool actionsErase(const HookActions& actions);
// The field can hold no more text (a box at its length limit): keys passed
// into it may not have landed, so a correction's Backspaces would erase
// characters that were right. The correction is dropped and the word
// abandoned; at a key-down the key passes as typed.
void fieldFullAtKey(HookCore& core, const KeyFacts& facts, HookActions& actions);
void fieldFullAtSettle(HookCore& core, HookActions& actions);

// The focus is where a paste request found it: the next key goes on there.
void adoptFocus(HookCore& core, const WindowPair& focus, uint32_t generation);

// The hooks were installed again after Windows removed them: whatever was
// typed meanwhile is unknown, so the word is abandoned, never corrected.
void hooksReinstalled(HookCore& core);

}  // namespace quillmar
