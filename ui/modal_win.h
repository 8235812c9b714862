// What every modal window of the program shares: its class registration and
// its loop. UI thread only.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/theme.h"

namespace quillmar {

// Registers `name` once per process with `proc`, the arrow cursor and the
// window colour. False when the system refused it (every later call too).
bool registerModalClass(const wchar_t* name, WNDPROC proc);

// Puts `window` in front with the keyboard focus, trying the steps of
// foreground.h in turn; true when it is in front. A window of this program
// (`ours`) that cannot get the focus is at least raised above the others.
bool bringToForeground(HWND window, bool ours);

// Shows `window` modally over `owner` until `done()` holds: brought to the
// front (bringToForeground), modalFormOpen set, the owner disabled and given
// back the enabled state it had (a box still up keeps it disabled), `focus`
// focused, dialog navigation after `takeMessage` (which may claim a message
// first). Destroys `window`. A WM_QUIT that ends the loop is posted again for
// the program's own loop; false then.
bool runModal(HWND window, HWND owner, HWND focus, const std::function<bool()>& done,
              const std::function<bool(const MSG&)>& takeMessage = {});

// The window procedure of a modal window whose creation parameter is its
// state (a record with a `done` flag): the theme sees each message first,
// WM_CLOSE ends the window, WM_COMMAND goes to `onCommand` (control id and
// notification code), the rest to the system's default. An error in
// `onCommand` (out of memory) ends the window as closed, never unwinding into
// the system.
template <typename State, void (*onCommand)(HWND, State&, int id, int code)>
LRESULT CALLBACK modalWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  try {
    LRESULT themed = 0;
    if (themeMessage(window, message, wParam, lParam, &themed)) return themed;
    if (state && message == WM_CLOSE) {
      state->done = true;
      return 0;
    }
    if (state && message == WM_COMMAND) {
      onCommand(window, *state, LOWORD(wParam), HIWORD(wParam));
      return 0;
    }
  } catch (...) {
    if (state) state->done = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quillmar
