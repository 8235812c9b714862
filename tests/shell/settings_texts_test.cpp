#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shell/settings_texts.h"

namespace quillmar {
namespace {

TEST(SettingsTexts, ButtonsShowTheChosenOptions) {
  const std::u16string on = u"Đang bật — bấm để tắt", off = u"Đang tắt — bấm để bật";
  struct Case {
    SettingsState state;
    std::array<std::u16string, 6> texts;
  };
  const Case cases[] = {
      {{false, true, true, false},
       {u"Telex  ·  Đang chọn", u"VNI", u"hoà  ·  Đang chọn", u"hòa", on, off}},
      {{true, false, false, true},
       {u"Telex", u"VNI  ·  Đang chọn", u"hoà", u"hòa  ·  Đang chọn", off, on}},
  };
  for (const Case& c : cases) EXPECT_EQ(settingsTexts(c.state), c.texts);
}

TEST(SettingsTexts, RunCommandQuotesThePath) {
  EXPECT_EQ(startCommand(u"C:\\Program Files\\Quillmar\\quillmar-revuzeverar.exe"),
            u"\"C:\\Program Files\\Quillmar\\quillmar-revuzeverar.exe\" --background");
}

TEST(SettingsTexts, VersionAndAuthorLines) {
  EXPECT_EQ(versionLine(u"0.6.0"), u"Quillmar Revuzeverar · Windows Beta 0.6.0");
  EXPECT_EQ(authorLine(u"Nhóm phát triển Quillmar"), u"Tác giả: Nhóm phát triển Quillmar");
}

}  // namespace
}  // namespace quillmar
