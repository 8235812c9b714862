/*
 * Compares whole strings built for the settings buttons, the start command, the version and author
 * lines and the tray tip. The path reader runs without the system call: readWholeText takes a
 * callable, and a fake one here serves paths of a chosen length. The fake also records every
 * buffer size it is asked for, so the tests check the growth steps as well as the text returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/settings_texts.h"

namespace quillmar {
namespace {

TEST(SettingsTexts, ButtonsShowTheChosenOptions) {
  const std::u16string on = u"Đang bật — bấm để tắt", off = u"Đang tắt — bấm để bật";
  struct Case {
    SettingsState state;
    SettingsTexts texts;
  };
  // The second state flips all four flags of the first, so each of the six texts is seen in both
  // of its forms.
  const Case cases[] = {
      {{false, true, true, false},
       {u"Telex  ·  Đang chọn", u"VNI", u"hoà  ·  Đang chọn", u"hòa", on, off}},
      {{true, false, false, true},
       {u"Telex", u"VNI  ·  Đang chọn", u"hoà", u"hòa  ·  Đang chọn", off, on}},
  };
  for (const Case& c : cases) EXPECT_EQ(settingsTexts(c.state), c.texts);
}

TEST(SettingsTexts, RunCommandQuotesThePath) {
  // The quotes keep a path with spaces together as one argument; the switch stays outside them.
  EXPECT_EQ(startCommand(u"C:\\Program Files\\Quillmar\\quillmar-revuzeverar.exe"),
            u"\"C:\\Program Files\\Quillmar\\quillmar-revuzeverar.exe\" --background");
}

// A stand-in for GetModuleFileNameW: copies what fits, zero-terminated, and
// reports `size` when it had to cut.
struct FakeModulePath {
  std::u16string path;
  std::vector<std::uint32_t> sizesAsked;
  std::uint32_t operator()(char16_t* buffer, std::uint32_t size) {
    sizesAsked.push_back(size);
    // One unit is kept for the terminator, so size must be at least 1.
    const std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
    std::copy_n(path.begin(), copied, buffer);
    buffer[copied] = u'\0';
    // A path of exactly size units is already a cut: 260 units in a 260-unit buffer return 260,
    // and the reader must ask again with 520.
    return path.size() < size ? static_cast<std::uint32_t>(path.size()) : size;
  }
};

TEST(SettingsTexts, TheProgramPathIsReadWholeOrNotAtAll) {
  struct Row {
    std::size_t length;
    std::size_t calls;  // buffers of 260, 520, 1040, ..., 16640, 32768 units
    bool read;
  };
  const Row rows[] = {
      {40, 1, true},  {259, 1, true},  {260, 2, true},   {261, 2, true},    {519, 2, true},
      {520, 3, true}, {1500, 4, true}, {32767, 8, true}, {32768, 8, false},  // no room for the
                                                                             // terminating zero:
                                                                             // refused, not cut
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    const std::u16string path(row.length, u'a');
    FakeModulePath fake{path, {}};
    // Passed by reference so that the sizes are recorded in this object, which is inspected below.
    const std::u16string got = readWholeText(std::ref(fake));
    EXPECT_EQ(got, row.read ? path : std::u16string());
    EXPECT_EQ(fake.sizesAsked.size(), row.calls);
  }
  // The call failed.
  EXPECT_EQ(readWholeText([](char16_t*, std::uint32_t) { return std::uint32_t{0}; }), u"");
}

TEST(SettingsTexts, VersionAndAuthorLines) {
  EXPECT_EQ(versionLine(u"0.6.0"), u"Quillmar Revuzeverar · Windows Beta 0.6.0");
  EXPECT_EQ(authorLine(u"Nhóm phát triển Quillmar"), u"Tác giả: Nhóm phát triển Quillmar");
}

TEST(SettingsTexts, TrayTipNamesModeAndConvention) {
  EXPECT_EQ(trayTip(u"0.6.0", true, false), u"Quillmar Revuzeverar 0.6.0 • Vi • Telex");
  EXPECT_EQ(trayTip(u"0.6.0", false, true), u"Quillmar Revuzeverar 0.6.0 • En • VNI");
  // The tip's field in NOTIFYICONDATAW holds 128 units, which leaves 127 beside the terminator.
  EXPECT_EQ(trayTip(std::u16string(200, u'9'), true, true).size(), 127u);
}

}  // namespace
}  // namespace quillmar
