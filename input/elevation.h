// Windows of elevated (administrator) programs: neither the keyboard hook nor
// SendInput of a program without elevation reaches them, and Windows says
// nothing. The program tells the user once per run. Platform-free decisions;
// the Win32 look at the foreground window is in elevation_win.cpp.
#pragma once

#include <cstdint>

namespace quillmar {

enum class Elevation : uint8_t { notElevated, elevated, unknown };

// A failed OpenProcess or OpenProcessToken: access denied (5) to a process of
// our own desktop means it runs above us; anything else (the process exited,
// a bad handle) tells nothing, and nothing is said for it.
constexpr Elevation elevationAfterFailure(uint32_t win32Error) {
  return win32Error == 5 ? Elevation::elevated : Elevation::unknown;
}

// An elevated program cannot be typed into from below it; from the same
// level it can, and an unknown answer never bothers the user.
constexpr bool shouldNoticeElevated(bool selfElevated, Elevation foreground, bool alreadyShown) {
  return !selfElevated && foreground == Elevation::elevated && !alreadyShown;
}

}  // namespace quillmar
