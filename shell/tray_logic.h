// Decisions of the tray icon that need no window: when to try again after the
// shell refused the icon, how to draw it at a size, which registration to use.
#pragma once

#include <functional>
#include <optional>

namespace quillmar {

// Wait before retry number `attempt` (0 = first retry) of an icon the shell
// refused: doubles from 1 s and stays at 30 s, forever, until the shell takes it.
int trayRetryDelayMs(int attempt);

// Height in pixels of the "Vi"/"En" text in a square icon of `size` pixels:
// 22 at 32, in proportion elsewhere.
int modeIconFontHeight(int size);

// The two ways of naming the icon: by the program's fixed GUID (the shell then
// keeps the user's "always show" choice), or by window and number.
enum class TrayForm { guid, windowAndId };
enum class TrayCall { add, remove };

// Adds the icon through `shell` (true when Shell_NotifyIcon succeeded). Each
// form is tried in turn; an add that fails is tried once more after removing a
// copy that may be there already (an add that timed out, a crashed earlier
// run). The form now shown, or nothing when the shell took neither.
std::optional<TrayForm> addTrayIconVia(const std::function<bool(TrayForm, TrayCall)>& shell);

}  // namespace quillmar
