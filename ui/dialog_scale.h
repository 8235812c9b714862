// A modal dialog laid out at the DPI of the monitor it is on, with a font of
// its own: it opens centred on the monitor of the window it works for, and is
// laid out again when it moves to a monitor of another scale. The shell's
// fonts follow the main window and are deleted when that one rescales.
// UI thread only.
#pragma once

#include <windows.h>

#include "base/owners_win.h"
#include "ui/control_table.h"
#include "ui/window_fit.h"

namespace quillmar {

class DialogScale {
 public:
  DialogScale(DWORD style, SIZE client96) : style_(style), client96_(client96) {}

  // Where the dialog opens for `target`: centred on its monitor's work area
  // (the main window's without a target, the primary monitor's without
  // either), at that monitor's DPI. Makes the font for that layout.
  WindowFit open(HWND target);

  // A control from a row at the dialog's layout, with its font.
  HWND add(HWND dialog, const ControlRow& row) const;

  // WM_DPICHANGED: the font made again, the controls laid out, the dialog
  // given the size for `dpi` at the system's suggested place.
  void rescale(HWND dialog, int dpi, const RECT& suggested);

  // The client area made exactly the layout's, where the borders came out
  // other than the system said it would.
  void fitClient(HWND dialog) const;

  int dpi() const { return dpi_; }
  HFONT font() const { return font_.get(); }

 private:
  void setLayout(int dpi);

  DWORD style_;
  SIZE client96_;
  int dpi_ = 96;
  ScopedFont font_;
};

}  // namespace quillmar
