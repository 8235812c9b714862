// Everything the hook thread knows between two events, in one record that the
// hook thread owns and hands to each handler: what a handler reads and
// changes is visible in its signature, and a test can build one on the stack.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/key_decision.h"
#include "input/focus_context.h"
#include "input/hook_guard.h"
#include "input/other_input_methods.h"
#include "input/paste_delivery.h"

namespace quillmar {

struct HookState {
  TypingState typing;
  KeyTable keyDown{};       // keys the hook saw go down and not up
  KeyTable swallowKeyUp{};  // their key-up is swallowed with the key-down
  uint8_t capsLock = 0;     // Caps Lock as the system toggles it
  HotkeyPress hotkeyPress;  // the last key-down of a hotkey key

  // Foreground and focus window at the previous key-down, with the focus
  // generation then: a change resets the word.
  FocusRecord lastFocus;
  uint32_t lastFocusGeneration = 0;

  // The last focus event handled, for the duplicate filter.
  HWND lastEventWindow = nullptr;
  LONG lastEventObject = 0;
  LONG lastEventChild = 0;

  // The last letter that reached the application unchanged, for a focus
  // move that letter causes (a grid opening its cell editor).
  uint64_t letterTick = 0;
  HWND letterForeground = nullptr;

  // The focus event of that letter was taken in: the next key adopts the focus.
  bool adoptFocusAtNextKey = false;
  // When the last key went to the application unchanged.
  uint64_t passedTick = 0;

  OtherImeWatch otherIme;
  bool layoutNoticeShown = false;

  PasteState paste;
};

}  // namespace quillmar
