// What the hook thread does with each event of the desktop: every key-down
// is passed, swallowed, or swallowed and replaced by injected input; clicks,
// focus events and published readings move the typed word on. Each handler
// takes the hook thread's state record.
#pragma once

#include <windows.h>

#include "input/hook_state.h"

namespace quillmar {

LRESULT onKeyboard(HookState& state, int code, WPARAM message, LPARAM data);
LRESULT onMouse(HookState& state, int code, WPARAM message, LPARAM data);

// EVENT_OBJECT_FOCUS, out of context. Events of threads other than the
// foreground window's are ignored.
void onFocusEvent(HookState& state, HWND window, LONG objectId, LONG childId, DWORD thread);
// UI Automation's focus-changed event (msgAutomationFocus, its two words):
// taken as a focus move only when it tells something new.
void onAutomationFocusEvent(HookState& state, WPARAM element, LPARAM rest);

// A reading was published (msgFieldRead) or the timer ticked: a word typed
// while the field's verdict was pending is corrected once it is confirmed.
void settleUnconfirmedWord(HookState& state);

// The focus is where a paste request found it; coming back from a dialog
// must not reset the next word.
void adoptFocus(HookState& state, const FocusRecord& record);

void seedKeyboardState(HookState& state);  // Caps Lock and held keys taken from the system
// Unlock or desktop switch: key state afresh, word and paste dropped.
void resyncAfterSessionChange(HookState& state);
// Ctrl, Alt, Windows or Shift, per the key-down table and the system.
bool userHoldsModifiers(HookState& state);
HotkeyPress takeHotkeyPress(HookState& state);  // the last hotkey key-down, then none

}  // namespace quillmar
