// The keyboard and mouse procedures of the hook thread: every key-down of the
// desktop is passed, swallowed, or swallowed and replaced by injected input.
#pragma once

#include <windows.h>

#include "input/focus_context.h"
#include "input/hook_guard.h"

namespace quillmar {

LRESULT CALLBACK keyboardProc(int code, WPARAM message, LPARAM data) noexcept;
LRESULT CALLBACK mouseProc(int code, WPARAM message, LPARAM data) noexcept;

// Hook-thread helpers for the other parts of the input pipeline.
void resetTypingWord();            // composer and trigger code dropped, text untouched
void abandonWordForFocusChange();  // as above; a word in progress becomes foreign
FocusRecord lastKeyFocus();        // foreground/focus seen at the previous key-down
void storeLastKeyFocus(const FocusRecord& record);  // with the current focus generation
void seedKeyboardState();                           // Caps Lock and held keys taken from the system
void resyncAfterSessionChange();  // unlock or desktop switch: state afresh, word and paste dropped
bool shortcutModifierHeld();      // Ctrl, Alt or Windows, per the key-down table and the system
bool shiftHeld();
HotkeyPress takeHotkeyPress();  // the last hotkey key-down, then none

}  // namespace quillmar
