// A short Vi/En sign near the caret (or the screen corner) after the mode
// changed by hotkey, for users who never see the tray. It never takes the
// focus and lets clicks through. UI thread only.
#pragma once

namespace quillmar {

// Shows "Vi" or "En" for about a second and a half, moved to the caret of the
// window in front; a second call while it shows starts it again.
void showModeIndicator(bool vietnamese);
// At exit, with the main window.
void destroyModeIndicator();

}  // namespace quillmar
