// The main window's size on real screens: scaled with the monitor's DPI,
// smaller when that would leave the status line under the taskbar.
#include <gtest/gtest.h>

#include "ui/window_fit.h"

namespace quillmar {
namespace {

bool inside(const Box& box, const Box& work) {
  return box.left >= work.left && box.top >= work.top &&
         box.left + box.width <= work.left + work.width &&
         box.top + box.height <= work.top + work.height;
}

TEST(WindowFit, ScreensAndScales) {
  // Frames as Windows 10 draws a fixed caption window: 6 x 29 at 100 %.
  struct Case {
    const char* screen;
    FitRequest request;
    int layoutDpi;
    Box window;
  };
  const Case cases[] = {
      {"100 %, 1920 x 1080, 40 px taskbar",
       {96, 900, 664, 6, 29, {0, 0, 1920, 1040}, 100, 100},
       96,
       {100, 100, 906, 693}},
      {"125 %", {120, 900, 664, 7, 36, {0, 0, 1920, 1040}, 100, 100}, 120, {100, 100, 1132, 866}},
      // Fits by two pixels: moved up instead of shrunk.
      {"150 %, 40 px taskbar",
       {144, 900, 664, 8, 42, {0, 0, 1920, 1040}, 100, 100},
       144,
       {100, 2, 1358, 1038}},
      {"150 %, taskbar at 150 %",
       {144, 900, 664, 8, 42, {0, 0, 1920, 1008}, 100, 100},
       139,
       {100, 5, 1311, 1003}},
      {"175 %", {168, 900, 664, 9, 49, {0, 0, 1920, 1040}, 100, 100}, 143, {100, 2, 1350, 1038}},
      {"1366 x 768 laptop at 100 %",
       {96, 900, 664, 6, 29, {0, 0, 1366, 728}, 700, 300},
       96,
       {460, 35, 906, 693}},
      {"1280 x 800 at 150 %, no taskbar",
       {144, 900, 664, 8, 42, {0, 0, 1280, 800}, 0, 0},
       109,
       {0, 0, 1030, 796}},
      {"800 x 600", {96, 900, 664, 6, 29, {0, 0, 800, 600}, 50, 50}, 82, {25, 4, 775, 596}},
      // Below 75 % the window overhangs, its caption kept on the screen.
      {"640 x 480", {96, 900, 664, 6, 29, {0, 0, 640, 480}, 50, 50}, 72, {0, 0, 681, 527}},
      {"monitor left of the primary, taskbar on top",
       {144, 900, 664, 8, 42, {-1920, 40, 1920, 1040}, -100, 500},
       144,
       {-1358, 42, 1358, 1038}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const FitRequest& r = c.request;
    const WindowFit fit = fitWindow(r);
    EXPECT_EQ(fit.layoutDpi, c.layoutDpi);
    EXPECT_EQ(fit.window, c.window);
    if (fit.layoutDpi > kMinLayoutDpi) {
      EXPECT_TRUE(inside(fit.window, r.work));
    }
    // Shrunk no more than needed: one DPI more would not fit.
    if (fit.layoutDpi < r.dpi && fit.layoutDpi > kMinLayoutDpi) {
      const bool widerFits =
          scaleLength(r.clientWidth96, fit.layoutDpi + 1) + r.borderWidth <= r.work.width;
      const bool tallerFits =
          scaleLength(r.clientHeight96, fit.layoutDpi + 1) + r.borderHeight <= r.work.height;
      EXPECT_FALSE(widerFits && tallerFits);
    }
  }
}

TEST(WindowFit, RoundsAsWindowsDoes) {
  // MulDiv rounds halves away from zero: 156 at 120 DPI is 195.
  EXPECT_EQ(scaleLength(156, 120), 195);
  EXPECT_EQ(scaleLength(194, 120), 243);  // 242.5
  EXPECT_EQ(scaleLength(-3, 144), -5);    // -4.5
  EXPECT_EQ(scaleLength(664, 144), 996);
}

// Dialogs open in the middle of the work area of the monitor they open on.
TEST(WindowFit, CentredOnTheWorkArea) {
  struct Case {
    const char* screen;
    FitRequest request;  // its left and top must not matter
    int layoutDpi;
    Box window;
  };
  const Case cases[] = {
      {"100 %", {96, 520, 130, 6, 29, {0, 0, 1920, 1040}, 5, 5}, 96, {697, 440, 526, 159}},
      {"150 % left of the primary, taskbar on top",
       {144, 520, 360, 8, 42, {-1920, 40, 1920, 1040}, 0, 0},
       144,
       {-1354, 269, 788, 582}},
      {"too tall: a smaller layout",
       {96, 520, 800, 6, 29, {0, 0, 1366, 728}, 0, 0},
       83,
       {455, 3, 456, 721}},
      {"taller than the work area at the smallest layout: caption kept on it",
       {96, 520, 1200, 6, 29, {0, 0, 800, 600}, 900, 900},
       72,
       {202, 0, 396, 929}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const WindowFit fit = fitCentred(c.request);
    EXPECT_EQ(fit.layoutDpi, c.layoutDpi);
    EXPECT_EQ(fit.window, c.window);
  }
}

TEST(WindowFit, PlaceInside) {
  const Box work{0, 0, 1280, 760};
  struct Case {
    Box box, placed;
  };
  const Case cases[] = {
      {{100, 100, 520, 400}, {100, 100, 520, 400}},   // already inside
      {{1000, 600, 520, 400}, {760, 360, 520, 400}},  // over the right and bottom edges
      {{-50, -20, 520, 400}, {0, 0, 520, 400}},       // above and left of it
      {{300, 300, 1400, 900}, {0, 0, 1400, 900}},     // larger: from the top left
  };
  for (const Case& c : cases) EXPECT_EQ(placeInside(c.box, work), c.placed);
}

}  // namespace
}  // namespace quillmar
