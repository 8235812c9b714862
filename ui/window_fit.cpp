/*
 * Finds the largest layout DPI at which a window fits the work area, and then its position, in
 * integer arithmetic. fitWindow turns scaleLength around for each axis, takes the smallest limit,
 * applies the floor and passes the box to placeInside; fitCentred builds on that.
 */
#include "ui/window_fit.h"

#include <algorithm>
#include <cstdint>

namespace quillmar {
namespace {

// The largest dpi with scaleLength(length96, dpi) <= available.
int largestDpiFor(int length96, int available) {
  if (length96 <= 0) return INT32_MAX;
  // For 900 pixels and a length of 1000 the result is 86447 / 1000 = 86: that scales to 896, while
  // 87 would give 906.
  if (available <= 0) return 0;
  // length96 * dpi / 96 must stay below available + 1/2, where it would round up.
  return static_cast<int>((static_cast<std::int64_t>(available) * 96 + 47) / length96);
}

int placeAlong(int start, int length, int workStart, int workLength) {
  // Without this, std::clamp would get an upper bound below its lower one, which is undefined.
  if (length >= workLength) return workStart;
  return std::clamp(start, workStart, workStart + workLength - length);
}

}  // namespace

int scaleLength(int length96, int dpi) {
  const std::int64_t product = static_cast<std::int64_t>(length96) * dpi;
  const std::int64_t half = product >= 0 ? 48 : -48;
  return static_cast<int>((product + half) / 96);
}

WindowFit fitWindow(const FitRequest& r) {
  int dpi = std::min({r.dpi, largestDpiFor(r.clientWidth96, r.work.width - r.borderWidth),
                      largestDpiFor(r.clientHeight96, r.work.height - r.borderHeight)});
  // The floor never raises the DPI above the monitor's own: a request at 60 stays at 60.
  dpi = std::max(dpi, std::min(r.dpi, kMinLayoutDpi));
  Box window{r.left, r.top, scaleLength(r.clientWidth96, dpi) + r.borderWidth,
             scaleLength(r.clientHeight96, dpi) + r.borderHeight};
  return {dpi, placeInside(window, r.work)};
}

WindowFit fitCentred(FitRequest r) {
  r.left = r.top = 0;
  WindowFit fit = fitWindow(r);
  fit.window.left = r.work.left + (r.work.width - fit.window.width) / 2;
  fit.window.top = r.work.top + (r.work.height - fit.window.height) / 2;
  // An oversized window has a negative offset after centring; this brings it back to the work
  // area's edge.
  fit.window = placeInside(fit.window, r.work);
  return fit;
}

Box placeInside(Box box, const Box& work) {
  box.left = placeAlong(box.left, box.width, work.left, work.width);
  box.top = placeAlong(box.top, box.height, work.top, work.height);
  return box;
}

}  // namespace quillmar
