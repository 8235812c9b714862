// Installed or portable, the first start's balloon, and where and when the
// Vi/En indicator shows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "library/text_encoding.h"
#include "shell/first_start.h"

namespace quillmar {
namespace {

// The program counts as installed only when its own folder matches the recorded location. ASCII
// letter case, slash direction and a trailing backslash make no difference, but the whole path
// must match, so Quillmar2 is not Quillmar. An empty location means portable, even when both sides
// are empty and therefore equal.
TEST(InstallKind, InstalledOnlyWhereTheUninstallEntrySays) {
  struct Row {
    const char16_t* exeFolder;
    const char16_t* location;
    InstallKind expected;
  };
  const Row rows[] = {
      {u"C:\\Users\\an\\AppData\\Local\\Programs\\Quillmar",
       u"C:\\Users\\an\\AppData\\Local\\Programs\\Quillmar", InstallKind::installed},
      {u"c:\\users\\AN\\appdata\\local\\programs\\quillmar",
       u"C:\\Users\\an\\AppData\\Local\\Programs\\Quillmar\\", InstallKind::installed},
      {u"C:/Users/an/AppData/Local/Programs/Quillmar",
       u"C:\\Users\\an\\AppData\\Local\\Programs\\Quillmar", InstallKind::installed},
      // The zip unpacked somewhere else while an installed copy exists.
      {u"D:\\Tải về\\Quillmar-0.6.0-win64", u"C:\\Users\\an\\AppData\\Local\\Programs\\Quillmar",
       InstallKind::portable},
      // A folder whose name only starts like the installed one.
      {u"C:\\Users\\an\\AppData\\Local\\Programs\\Quillmar2",
       u"C:\\Users\\an\\AppData\\Local\\Programs\\Quillmar", InstallKind::portable},
      {u"C:\\Users\\an\\AppData\\Local\\Programs\\Quillmar", u"", InstallKind::portable},
      {u"", u"", InstallKind::portable},
      // Letters outside ASCII are compared exactly.
      {u"C:\\Người dùng\\Quillmar", u"C:\\NGƯỜI DÙNG\\Quillmar", InstallKind::portable},
      {u"C:\\Người dùng\\Quillmar", u"c:\\Người dùng\\QUILLMAR", InstallKind::installed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(utf16ToUtf8(row.exeFolder) + " | " + utf16ToUtf8(row.location));
    EXPECT_EQ(installKind(row.exeFolder, row.location), row.expected);
  }
  EXPECT_EQ(installLine(InstallKind::installed, u"C:\\P\\Quillmar"),
            u"Đã cài đặt cho tài khoản này, tại C:\\P\\Quillmar");
  EXPECT_EQ(installLine(InstallKind::portable, u"D:\\Q"),
            u"Bản chạy trực tiếp (không cài đặt), từ D:\\Q");
}

TEST(WelcomeBalloon, FitsTheShellsFieldsAndNamesWhatToDo) {
  // The argument is a Windows build number, and 22000 is the first build of Windows 11.
  EXPECT_FALSE(hidesNewTrayIcons(19045));
  EXPECT_TRUE(hidesNewTrayIcons(22000));
  EXPECT_TRUE(hidesNewTrayIcons(26100));
  for (const bool windows11 : {false, true}) {
    SCOPED_TRACE(windows11);
    const Balloon b = welcomeBalloon(windows11);
    // The shell's title and text fields hold 64 and 256 UTF-16 units including the closing zero,
    // which leaves 63 and 255 for the words. size() of a u16string counts the same units.
    EXPECT_LE(b.title.size(), 63u);
    EXPECT_LE(b.text.size(), 255u);  // longer is cut by the shell
    EXPECT_NE(b.title.find(u"khay hệ thống"), std::u16string::npos);
    EXPECT_NE(b.text.find(u"Ctrl + Alt + 0"), std::u16string::npos);
    // Comparing the search result with windows11 checks both directions: the hint must be there on
    // Windows 11 and must be absent before it.
    EXPECT_EQ(b.text.find(u"Thanh tác vụ → Biểu tượng khay hệ thống khác") != std::u16string::npos,
              windows11);
    EXPECT_EQ(b.text.find(u"dấu ^") != std::u16string::npos, windows11);
  }
}

TEST(ModeIndicator, ShowsOnlyForAChangeTheIconHasNotShown) {
  // The first argument is the option. With it on, the indicator shows when the other two values
  // differ, whichever way the switch went.
  EXPECT_TRUE(shouldIndicateMode(true, true, false));
  EXPECT_TRUE(shouldIndicateMode(true, false, true));
  EXPECT_FALSE(shouldIndicateMode(true, true, true)) << "a refresh without a switch";
  EXPECT_FALSE(shouldIndicateMode(false, true, false)) << "option off";
}

TEST(ModeIndicator, SitsBelowTheCaretOrInTheCornerAndStaysOnTheWorkArea) {
  const ScreenRect work{0, 0, 1280, 760};
  struct Row {
    const char* name;
    std::optional<ScreenRect> caret;
    ScreenPoint expected;
  };
  // The indicator is 100 wide and 40 high with a gap of 8. Below the first caret y is 318 + 8 =
  // 326. At the bottom 758 + 8 + 40 = 806 passes 760, so it goes above: 740 - 8 - 40 = 692. At the
  // right edge x is held to 1280 - 100 = 1180, without the gap. The corner is 1280 - 100 - 8 =
  // 1172 and 760 - 40 - 8 = 712.
  const Row rows[] = {
      {"below the caret", ScreenRect{400, 300, 401, 318}, {400, 326}},
      {"above a caret at the bottom", ScreenRect{400, 740, 401, 758}, {400, 692}},
      {"pulled in at the right edge", ScreenRect{1270, 300, 1271, 318}, {1180, 326}},
      {"no caret: bottom-right corner", std::nullopt, {1172, 712}},
      {"caret off this work area", ScreenRect{-900, 300, -899, 318}, {1172, 712}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ScreenPoint at = indicatorPosition(row.caret, work, 100, 40, 8);
    EXPECT_EQ(at.x, row.expected.x);
    EXPECT_EQ(at.y, row.expected.y);
  }
  // A work area that does not start at 0 (second monitor on the left).
  const ScreenPoint corner =
      indicatorPosition(std::nullopt, ScreenRect{-1920, 0, 0, 1040}, 100, 40, 8);
  // Measured from the right edge at 0, not from the width: 0 - 100 - 8 = -108, and 1040 - 40 - 8 =
  // 992 from the bottom.
  EXPECT_EQ(corner.x, -108);
  EXPECT_EQ(corner.y, 992);
}

}  // namespace
}  // namespace quillmar
