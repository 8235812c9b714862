// How large a fixed-layout window may be drawn on a monitor: its layout is
// given at 96 DPI and scaled with the monitor's DPI, less when that would not
// fit the work area (a laptop at 150 % has about 1010 pixels of height).
// Platform-free.
#pragma once

namespace quillmar {

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

struct FitRequest {
  int dpi = 96;  // of the monitor
  int clientWidth96 = 0, clientHeight96 = 0;
  int borderWidth = 0, borderHeight = 0;  // borders and caption at `dpi`, pixels
  Box work;                               // the monitor's work area
  int left = 0, top = 0;                  // where the window would go
};

struct WindowFit {
  int layoutDpi = 96;  // lengths are scaled with MulDiv(length, layoutDpi, 96)
  Box window;          // outer rectangle
};

// Text below 75 % is unreadable: a work area smaller than that layout gets a
// window that overhangs it to the right and bottom, its caption still on it.
inline constexpr int kMinLayoutDpi = 72;

// The largest layout DPI up to `dpi` whose window fits the work area (never
// below kMinLayoutDpi unless `dpi` is), and the window placed inside it.
WindowFit fitWindow(const FitRequest& request);

// fitWindow for a dialog that opens in the middle of the work area (the
// request's left and top are not used).
WindowFit fitCentred(FitRequest request);

// `box` moved the least distance that puts it inside `work`; a box larger
// than the work area starts at its left or top edge.
Box placeInside(Box box, const Box& work);

// MulDiv(length, dpi, 96) as Windows rounds it: halves away from zero.
int scaleLength(int length96, int dpi);

}  // namespace quillmar
