// Taking the foreground for a window. Windows grants it only to the process
// that received the last input (and a few others); the keyboard hook swallowed
// the key that asked for a form, so the last input belongs to nobody and a
// plain request may leave the form behind the application. Each step is
// tried once, in order, until the window is in front. Platform-free.
#pragma once

#include <cstdint>

namespace quillmar {

enum class ForegroundStep : uint8_t {
  none,             // nothing tried yet
  request,          // SetForegroundWindow
  attachedRequest,  // the same while attached to the foreground thread's input
  raise,            // no focus to be had: topmost and a flashing taskbar button
  done,             // in front, or nothing left to try
};

struct ForegroundView {
  bool inFront = false;      // GetForegroundWindow() is the window
  bool otherThread = false;  // the foreground window belongs to another thread
  bool mayRaise = false;     // the window is this program's own (never another's)
  bool frontHung = false;    // the foreground window does not answer: its input is not shared
};

// What to try after `tried`, seeing `now`. Attaching needs a foreground
// thread other than ours: one's own thread or none cannot be attached.
constexpr ForegroundStep nextForegroundStep(ForegroundStep tried, const ForegroundView& now) {
  if (now.inFront) return ForegroundStep::done;
  switch (tried) {
    case ForegroundStep::none:
      return ForegroundStep::request;
    case ForegroundStep::request:
      // Attached to a hung thread, this one would wait with it.
      if (now.otherThread && !now.frontHung) return ForegroundStep::attachedRequest;
      [[fallthrough]];
    case ForegroundStep::attachedRequest:
      return now.mayRaise ? ForegroundStep::raise : ForegroundStep::done;
    case ForegroundStep::raise:
    case ForegroundStep::done:
      break;
  }
  return ForegroundStep::done;
}

}  // namespace quillmar
