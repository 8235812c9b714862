// The input-field state packed into one 64-bit word, so that the hook thread
// never reads the window of one reading with the verdict or time of another,
// and the decisions made over what UI Automation and Win32 report.
// Platform-free: window handles enter as integers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "input/password_prompt.h"

namespace quillmar {

// One published reading. `request` is the reading request it answered: any
// event after which the focused control may have changed asks for a new one
// (a focus event, a click, Enter, Tab), and until it is answered the field's
// verdict is pending.
struct FieldReading {
  uint32_t window = 0;  // window handles are 32-bit values, also in 64-bit processes
  bool accepts = false;
  bool guardSelection = false;  // corrections must first replace a selected suggestion
  uint32_t request = 0;         // only the low 30 bits are kept
};

inline constexpr uint64_t kFieldAcceptsBit = uint64_t{1} << 32;
inline constexpr uint64_t kFieldGuardBit = uint64_t{1} << 33;
inline constexpr uint32_t kFieldRequestMask = 0x3FFF'FFFF;

constexpr uint64_t packFieldState(const FieldReading& r) {
  return uint64_t{r.window} | (r.accepts ? kFieldAcceptsBit : 0) |
         (r.guardSelection ? kFieldGuardBit : 0) | uint64_t{r.request & kFieldRequestMask} << 34;
}

constexpr FieldReading unpackFieldState(uint64_t word) {
  return {static_cast<uint32_t>(word), (word & kFieldAcceptsBit) != 0, (word & kFieldGuardBit) != 0,
          static_cast<uint32_t>(word >> 34)};
}

enum class FieldVerdict : uint8_t {
  no,       // keys pass, nothing is composed
  pending,  // keys pass as typed, the composer follows them until the reading comes
  yes,      // compose
};

// The verdict for a key typed into `window` while `requests` readings were
// asked for. A reading holds until the next request: while the user types in
// one field nothing is read again.
constexpr FieldVerdict fieldVerdict(uint64_t word, uint32_t window, uint32_t requests) {
  const FieldReading r = unpackFieldState(word);
  if (r.window != window || ((requests ^ r.request) & kFieldRequestMask) != 0) {
    return FieldVerdict::pending;
  }
  return r.accepts ? FieldVerdict::yes : FieldVerdict::no;
}

// The focus window the reading named, with the request it answered, in a
// second word written before the first: a verdict counts only for the
// element that has the keyboard focus now.
constexpr uint64_t packFocusState(uint32_t focus, uint32_t request) {
  return uint64_t{focus} | uint64_t{request & kFieldRequestMask} << 32;
}

struct FocusedVerdict {
  FieldVerdict verdict = FieldVerdict::pending;
  // The reading answered the latest request but about another focus window
  // than the one in front now (the application moved its focus after the
  // reading): a new reading must be asked for.
  bool askAgain = false;
};

constexpr FocusedVerdict focusedVerdict(uint64_t word, uint64_t focusWord, uint32_t window,
                                        uint32_t focus, uint32_t requests) {
  const FieldVerdict v = fieldVerdict(word, window, requests);
  if (v == FieldVerdict::pending) return {};
  const FieldReading r = unpackFieldState(word);
  const bool sameRequest =
      ((static_cast<uint32_t>(focusWord >> 32) ^ r.request) & kFieldRequestMask) == 0;
  if (!sameRequest) return {};  // the pair is being written
  if (static_cast<uint32_t>(focusWord) != focus) return {FieldVerdict::pending, true};
  return {v, false};
}

// How often the reading thread makes sure the application in front handled
// the input that asked for the reading (a Tab, Enter or click still queued
// behind a busy handler moves the focus only then): each round trip of a
// sent message proves one more pass through the application's message loop.
inline constexpr int kInputBarrierRounds = 2;
inline constexpr uint32_t kInputBarrierTimeoutMs = 1000;

// An application may move its focus well after it took the Tab, Enter or
// click (a page that moves it from a script, a busy browser): while the focus
// window is still the one the last reading named, a reading asked for by such
// input waits this long for the focus event of a move first.
inline constexpr uint32_t kFocusMoveGraceMs = 750;

// A grid that opens its cell editor when a letter is typed (as a spreadsheet
// does) moves the focus right after that letter: the focus event then belongs
// to the word. Anything later is another focus move.
inline constexpr uint64_t kLetterMovesFocusMs = 300;

// A correction injected between two keys must come after the key typed last;
// that key may still be on its way into the application for a moment after
// the hook let it through. Within a key's callback the order always holds.
inline constexpr uint64_t kKeyInFlightMs = 40;

constexpr bool mayCorrectBetweenKeys(uint64_t passedTick, uint64_t now) {
  return now - passedTick >= kKeyInFlightMs;
}

constexpr bool focusMovedByLetter(uint64_t letterTick, uint64_t eventTick, bool sameForeground) {
  return sameForeground && letterTick != 0 && eventTick - letterTick <= kLetterMovesFocusMs;
}

// What one reading learned about the focused element. A property that could
// not be read keeps the default, which never lets composition happen.
struct ElementFacts {
  bool passwordRead = false;
  bool isPassword = true;
  bool typeRead = false;
  int controlType = 0;
  bool enabled = false;
  bool valuePattern = false;  // the Value pattern is available
  bool valueReadOnly = true;
  std::wstring_view className;     // UI Automation class name, not always a window class
  std::wstring_view automationId;  // empty when unread
  std::wstring_view lowerName;     // accessible name, lower-cased
  // The Text pattern, read only for documents and combo boxes.
  bool textPattern = false;       // available, and its selection was read
  bool caretSelection = false;    // the selection is one empty range: a caret
  bool textReadOnly = false;      // the text at the caret says it is read-only
  std::wstring_view beforeCaret;  // the end of the text before the caret
  // The same element answered IsPassword earlier while this window was in
  // front: a password input whose "show" button made it plain text.
  bool wasPassword = false;
};

inline constexpr int kComboBoxControlType = 50003;
inline constexpr int kEditControlType = 50004;
inline constexpr int kDocumentControlType = 50030;

// Names are the last resort: they change with the browser's language and version.
constexpr bool isAddressBarName(std::wstring_view lowerName) {
  return lowerName.find(L"address and search") != std::wstring_view::npos ||
         lowerName.find(L"search or enter address") != std::wstring_view::npos ||
         lowerName.find(L"thanh địa chỉ") != std::wstring_view::npos;
}

// Chromium-based browsers name their omnibox's class; Firefox gives its address
// field a fixed automation id. Both hold in every language.
constexpr bool isAddressBar(const ElementFacts& e) {
  return e.className == L"OmniboxViewViews" || e.automationId == L"urlbar-input" ||
         isAddressBarName(e.lowerName);
}

// The Text pattern is worth a call only where the control type alone says
// nothing about whether text can be typed.
constexpr bool needsTextPattern(const ElementFacts& e) {
  return e.typeRead &&
         (e.controlType == kComboBoxControlType || e.controlType == kDocumentControlType);
}

// A document or combo box takes typing only when it says so: a writable Value
// pattern, or (without one) a Text pattern whose selection is a caret in
// writable text. A page root with nothing focused, a PDF viewer, a document in
// Protected View and a drop-down list do not.
constexpr bool textCanBeTyped(const ElementFacts& e) {
  if (e.valuePattern) return !e.valueReadOnly;
  return e.textPattern && e.caretSelection && !e.textReadOnly;
}

// A secret by what the element says about itself, beyond IsPassword.
constexpr bool looksLikeSecret(const ElementFacts& e) {
  return e.wasPassword || idNamesPassword(e.automationId) || namesSecret(e.lowerName) ||
         endsInPasswordQuestion(e.beforeCaret);
}

// Passwords and address bars first. Then the text control types; spreadsheet
// cells (DataItem before editing starts) and web editors (Group, custom roles)
// only show themselves as text fields by a writable Value pattern.
constexpr bool elementAcceptsComposition(const ElementFacts& e) {
  if (!e.passwordRead || e.isPassword || !e.enabled || isAddressBar(e) || looksLikeSecret(e)) {
    return false;
  }
  if (e.typeRead && e.controlType == kEditControlType) return true;
  if (needsTextPattern(e)) return textCanBeTyped(e);
  return e.valuePattern && !e.valueReadOnly;
}

// A console asks for a password after the command that wants it, often well
// after the Enter that asked for the last reading (ssh connects first): a
// field composed on its Text pattern alone is read again while it stays in
// front, so the question is seen before the password is typed.
inline constexpr uint32_t kReadAgainMs = 300;

constexpr bool readAgainWhileInFront(const ElementFacts& e) {
  return needsTextPattern(e) && !e.valuePattern && e.textPattern && e.caretSelection &&
         elementAcceptsComposition(e);
}

// An inline suggestion (the rest of a word selected from the caret to the
// end of the text after a typed letter) can show in any field that takes
// typing: Windows' own AutoComplete in edits and combo boxes, ARIA comboboxes,
// spreadsheet cells, web editors, rich documents; none of them answers a
// question about it in time. A Backspace there deletes the suggestion, not the
// letter, so every correction in such a field first replaces the selection:
// the guard costs one character typed and erased where nothing was selected.
constexpr bool guardsSelection(FieldVerdict verdict) { return verdict == FieldVerdict::yes; }

// Elements that answered IsPassword while one window was in front: a
// password input whose "show" button turned it into plain text stays a secret
// (the button takes the focus and gives it back; the element is the same).
struct PasswordMemory {
  uint32_t window = 0;
  std::array<uint64_t, 8> elements{};
  uint8_t count = 0;
  uint8_t next = 0;
};

// Records this reading of `element` in `window` and tells whether that
// element is, or was while the window stayed in front, a password.
constexpr bool recallPassword(PasswordMemory& m, uint32_t window, uint64_t element,
                              bool isPassword) {
  if (m.window != window) m = PasswordMemory{window};
  for (uint8_t i = 0; i < m.count; ++i) {
    if (m.elements[i] == element) return true;
  }
  if (!isPassword) return false;
  m.elements[m.next] = element;
  m.next = static_cast<uint8_t>((m.next + 1) % m.elements.size());
  if (m.count < m.elements.size()) ++m.count;
  return true;
}

// UI Automation's focus-changed events follow the focus into any thread or
// process (a UWP app's CoreWindow, windowless elements of a page) but arrive
// late, from another thread: one is about a move only when it tells the hook
// something it does not know yet.
struct AutomationFocusEvent {
  bool ownProcess = false;     // the element is in this program (its dialogs)
  uint64_t element = 0;        // runtime id hash; 0: not read
  uint32_t elementWindow = 0;  // the element's own window; 0: windowless
  uint64_t received = 0;       // tick when the handler got it
};

// What the hook already knows of the focus when the event is handled.
struct KnownFocus {
  uint64_t pasteBegan = 0;      // tick the pending paste began; 0: none pending
  uint32_t keyFocus = 0;        // focus window at the last key, or adopted by the paste
  uint32_t verdictWindow = 0;   // focus window the last reading named
  uint64_t verdictElement = 0;  // element of a reading that answered the latest request
  uint64_t element = 0;         // element of the last automation event taken in
  uint32_t win32Window = 0;     // window of the last counted Win32 focus event
  uint64_t win32Tick = 0;       // when it was handled; 0: none yet
  uint32_t focusWindow = 0;     // focus window of the foreground thread now
};

enum class AutomationFocusCount : uint8_t {
  move,            // a focus move: as a counted Win32 focus event
  ownProcess,      // this program's dialog: its own focus, nothing typed there is ours
  beforePaste,     // older than the paste, which found the focus on its target itself
  alreadyFocused,  // names the element or window the hook treats as focused
  toldByWin32,     // a windowless element whose window's Win32 event just counted
};

// Windowless elements share their window, so a Win32 event about that window
// soon before is the same move told first.
inline constexpr uint64_t kSameFocusMoveMs = 250;

constexpr AutomationFocusCount countAutomationFocus(const AutomationFocusEvent& e,
                                                    const KnownFocus& k) {
  using enum AutomationFocusCount;
  if (e.ownProcess) return ownProcess;
  // Ticks tell milliseconds apart only roughly: the same tick counts as before.
  if (k.pasteBegan != 0 && e.received <= k.pasteBegan) return beforePaste;
  if (e.elementWindow != 0) {
    const bool known = e.elementWindow == k.keyFocus || e.elementWindow == k.verdictWindow ||
                       e.elementWindow == k.win32Window;
    return known ? alreadyFocused : move;
  }
  if (e.element != 0 && (e.element == k.element || e.element == k.verdictElement)) {
    return alreadyFocused;
  }
  const uint64_t sinceWin32 =
      e.received > k.win32Tick ? e.received - k.win32Tick : k.win32Tick - e.received;
  if (k.win32Tick != 0 && k.focusWindow == k.win32Window && sinceWin32 <= kSameFocusMoveMs) {
    return toldByWin32;
  }
  return move;
}

// The event in the two words of a thread message (wParam, lParam): the runtime
// id hash whole; the element's window, the own-process flag and the low 31
// bits of the tick, taken back against the hook thread's tick (an event is
// never 24 days old).
struct AutomationFocusWords {
  uint64_t element = 0;
  uint64_t rest = 0;
};

inline constexpr uint64_t kTickLowMask = (uint64_t{1} << 31) - 1;

constexpr AutomationFocusWords packAutomationFocus(const AutomationFocusEvent& e) {
  return {e.element, uint64_t{e.elementWindow} | (e.ownProcess ? uint64_t{1} << 32 : 0) |
                         (e.received & kTickLowMask) << 33};
}

constexpr AutomationFocusEvent unpackAutomationFocus(const AutomationFocusWords& w, uint64_t now) {
  AutomationFocusEvent e;
  e.element = w.element;
  e.elementWindow = static_cast<uint32_t>(w.rest);
  e.ownProcess = ((w.rest >> 32) & 1) != 0;
  const uint64_t age = ((now & kTickLowMask) - (w.rest >> 33)) & kTickLowMask;
  e.received = now - age;
  return e;
}

// A focus event counts only when it comes from the application in front:
// background programs move their own focus all the time. That is the thread
// of the foreground window, or a window inside it from another thread or
// process (a UWP app's CoreWindow inside ApplicationFrameHost's frame). With
// no foreground window to compare with, the event is kept (resetting is safe).
constexpr bool focusEventCounts(uint32_t eventThread, uint32_t foregroundThread,
                                bool insideForeground = false) {
  return foregroundThread == 0 || eventThread == foregroundThread || insideForeground;
}

}  // namespace quillmar
