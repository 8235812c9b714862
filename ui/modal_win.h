// What every modal window of the program shares: its class registration and
// its loop. UI thread only.
#pragma once

#include <windows.h>

#include <functional>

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

}  // namespace quillmar
