// Decisions about where the program lives and what its first start shows,
// without a window: installed or portable, the first start's tray balloon,
// and the short Vi/En indicator after a switch by hotkey.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

// The installer's folder: %LOCALAPPDATA% + this.
inline constexpr char16_t kInstallSubfolder[] = u"Programs\\Quillmar";

enum class InstallKind { installed, portable };

// Installed when the uninstall entry's InstallLocation names the folder the
// running exe is in (letter case and a final backslash aside); a copy run from
// anywhere else, or with no entry (empty location), is portable.
InstallKind installKind(std::u16string_view exeFolder, std::u16string_view installLocation);

// The "Ứng dụng" page's line about it.
std::u16string installLine(InstallKind kind, std::u16string_view exeFolder);

// Windows 11 is build 22000 and later: its notification area puts a new icon
// under "^" until the user keeps it on the taskbar.
bool hidesNewTrayIcons(unsigned long build);

struct Balloon {
  std::u16string title;  // at most 63 units (NOTIFYICONDATAW.szInfoTitle)
  std::u16string text;   // at most 255 units (NOTIFYICONDATAW.szInfo)
};
// The first start's balloon: where Quillmar runs, how to switch Vi/En, and on
// Windows 11 how to keep the icon visible.
Balloon welcomeBalloon(bool windows11);

// True when the indicator should show: the option is on and the mode now
// differs from the one the tray icon showed (a switch the UI did not make).
bool shouldIndicateMode(bool optionOn, bool shownVietnamese, bool nowVietnamese);

struct ScreenPoint {
  int x = 0;
  int y = 0;
};
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
// Top-left corner of an indicator of `width` x `height` pixels: just below the
// caret (screen coordinates) when there is one inside the work area, above it
// when there is no room below; otherwise the work area's bottom-right corner,
// `margin` pixels in. Always inside the work area when it fits there.
ScreenPoint indicatorPosition(std::optional<ScreenRect> caret, ScreenRect workArea, int width,
                              int height, int margin);

}  // namespace quillmar
