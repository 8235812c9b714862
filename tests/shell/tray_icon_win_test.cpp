// The tray icon drawn at the notification area's sizes, and the Windows build
// that picks the dark title bar's attribute.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <vector>

#include "shell/tray.h"
#include "base/owners_win.h"
#include "ui/title_bar.h"

namespace quillmar {
namespace {

struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // top-down, 0xAARRGGBB
};

IconImage colorImage(HICON icon) {
  IconImage image;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return image;
  ScopedBitmap color(info.hbmColor), mask(info.hbmMask);  // copies: ours to delete
  BITMAP bitmap{};
  if (!color || !GetObjectW(color.get(), sizeof bitmap, &bitmap)) return image;
  image.width = bitmap.bmWidth;
  image.height = bitmap.bmHeight;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = image.width;
  format.bmiHeader.biHeight = -image.height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  ScopedWindowDc screen(nullptr);
  if (GetDIBits(screen.get(), color.get(), 0, image.height, image.pixels.data(), &format,
                DIB_RGB_COLORS) != image.height)
    image.pixels.clear();
  return image;
}

TEST(TrayIcon, DrawnAtEachSmallIconSizeWithReadableText) {
  constexpr std::uint32_t kBackground = 0x2A2539;  // RGB(42, 37, 57)
  for (int size : {16, 20, 24, 32}) {
    SCOPED_TRACE(size);
    const ScopedIcon vi = makeModeIcon(true, size), en = makeModeIcon(false, size);
    ASSERT_TRUE(vi && en);
    const IconImage viImage = colorImage(vi.get()), enImage = colorImage(en.get());
    EXPECT_EQ(viImage.width, size);
    EXPECT_EQ(viImage.height, size);
    ASSERT_EQ(viImage.pixels.size(), static_cast<size_t>(size * size));
    ASSERT_EQ(enImage.pixels.size(), viImage.pixels.size());
    EXPECT_NE(viImage.pixels, enImage.pixels);
    int text = 0, transparent = 0;
    for (std::uint32_t pixel : viImage.pixels) {
      if ((pixel & 0xFFFFFF) != kBackground) ++text;
      if (pixel >> 24 != 0xFF) ++transparent;
    }
    EXPECT_EQ(transparent, 0);
    // "Vi" covers a part of the square: neither lost nor spilling over it.
    EXPECT_GT(text, size * size / 20);
    EXPECT_LT(text, size * size / 2);
  }
  // Here the screen is at 96 DPI, as the test process sees it.
  EXPECT_EQ(trayIconSize(), GetSystemMetrics(SM_CXSMICON));
}

TEST(TitleBar, RunningBuildIsTheOneTheSystemRecords) {
  wchar_t text[32] = {};
  DWORD bytes = sizeof text;
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                         L"CurrentBuildNumber", RRF_RT_REG_SZ, nullptr, text, &bytes),
            ERROR_SUCCESS);
  const std::uint32_t build = runningWindowsBuild();
  EXPECT_EQ(build, std::wcstoul(text, nullptr, 10));
  EXPECT_GT(build, 0u);
}

}  // namespace
}  // namespace quillmar
