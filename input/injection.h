// Output injection: the text before the caret changes only through batches of
// synthesized key events, each batch sent in one SendInput call and every
// event marked so that our own keyboard hook lets it pass.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "input/hook_core.h"

namespace quillmar {

// dwExtraInfo of every event we synthesize.
inline constexpr ULONG_PTR injectionMarker = 0x514C4D52;

using InputBatch = std::vector<INPUT>;

// Appends one virtual-key event (key-down when up is false), with the scan
// code of the current keyboard layout.
void addKey(InputBatch& batch, WORD virtualKey, bool up);
// Appends one event the hook core decided on.
void addOutKey(InputBatch& batch, const OutKey& key);
// Appends a down/up pair of KEYEVENTF_UNICODE events per UTF-16 unit, in order.
void addText(InputBatch& batch, std::wstring_view text);

// Sends the whole batch in one SendInput call; an empty batch succeeds without
// a call. When Windows refuses part of it (a window of an elevated program)
// the program switches to English, bumps the focus generation, posts
// msgStateChanged and a notice, and returns false. Nothing is retried.
bool sendBatch(const InputBatch& batch);

// Replaces oldWord by newWord before the caret (Backspaces for the part after
// the common prefix, then the new tail), then types suffix. With
// `guardSelection` (a field that may show a selected suggestion after the
// caret) a change that erases starts with a character that replaces the
// selection and is erased with it. Hook thread only: reuses thread-local
// buffers so that a key costs no allocation.
bool injectWordChange(std::u32string_view oldWord, std::u32string_view newWord,
                      std::wstring_view suffix, bool guardSelection = false);

// Test seam: replaces SendInput; returns the previous function. Null restores it.
using SendInputFunction = UINT(WINAPI*)(UINT count, LPINPUT inputs, int size);
SendInputFunction setSendInputForTesting(SendInputFunction function);

}  // namespace quillmar
