// Layout lengths are given at 96 DPI and scaled once with the screen DPI,
// which the program entry reads at start.
#pragma once

#include <windows.h>

namespace quillmar {

// UI thread only.
inline int screenDpi = 96;

inline int scaled(int length96) { return MulDiv(length96, screenDpi, 96); }

}  // namespace quillmar
