// settings.ini as one record through the real profile functions: defaults,
// every key both ways, what the program does not know kept, a save that
// cannot be completed leaving the old file, and Wine's cache of profile files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/atomic_replace.h"
#include "library/settings.h"
#include "library/text_encoding.h"
#include "state/shared_state.h"
#include "tests/win_test_support.h"

namespace quillmar {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::writeFileBytes;

std::string utf16File(std::wstring_view text) {
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return bytes;
}

// Every flag away from its default, and rules per application.
Settings allChanged() {
  Settings s;
  s.vni = true;
  s.modern = false;
  s.restore = false;
  s.codesInEn = true;
  s.restoreClipboard = true;
  s.dark = true;
  s.keepOrderList = false;
  s.modeIndicator = false;
  s.welcomeShown = true;
  s.apps = {u"zalo.exe=Vi", u"chrome.exe|Nhóm bán hàng=En,NoQR"};
  return s;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  fs::path file() const { return scratch_.path() / "settings.ini"; }
  fs::path temp() const { return scratch_.path() / "settings.ini.tmp"; }
  std::vector<uint8_t> bytes() const { return readFileBytes(file()); }
  // The file after its byte-order mark; empty when it has none.
  std::wstring text() const {
    const std::vector<uint8_t> b = bytes();
    if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xFE) return L"(no byte-order mark)";
    return std::wstring(reinterpret_cast<const wchar_t*>(b.data() + 2), (b.size() - 2) / 2);
  }
  void prepare(std::wstring_view content) { writeFileBytes(file(), utf16File(content)); }
  // What a fresh start would read.
  Settings reloaded() {
    loadSettings(file());
    return currentSettings();
  }
  void TearDown() override { setReplaceStepsForTesting(systemReplaceSteps()); }
  test::ScratchFolder scratch_;
};

TEST_F(SettingsFileTest, BomOnlyFileGivesTheDefaultsAndPublishesThem) {
  prepare(L"");
  hookSettings = packHookSettings({true, false, false, true, true});
  loadSettings(file());
  EXPECT_EQ(currentSettings(), Settings{});
  EXPECT_TRUE(currentSettings().modern && currentSettings().restore &&
              currentSettings().keepOrderList);
  EXPECT_FALSE(currentHookSettings().vni);
  EXPECT_TRUE(currentHookSettings().modernTone);
  EXPECT_TRUE(currentHookSettings().restoreEnglish);
  EXPECT_FALSE(currentHookSettings().codesInEn);
  EXPECT_FALSE(currentHookSettings().restoreClipboard);
}

TEST_F(SettingsFileTest, OnlyTheTextOneSwitchesAFlagOn) {
  struct Row {
    const wchar_t* file;
    bool Settings::*flag;
    bool expected;
  };
  const Row rows[] = {
      {L"[Keyboard]\r\nVNI=yes\r\n", &Settings::vni, false},
      {L"[Keyboard]\r\nVNI=1\r\n", &Settings::vni, true},
      {L"[Keyboard]\r\nModern=0\r\n", &Settings::modern, false},
      {L"[Keyboard]\r\nModern=true\r\n", &Settings::modern, false},
      {L"[Keyboard]\r\nRestore=10\r\n", &Settings::restore, false},
      {L"[Keyboard]\r\nCodesInEn=1\r\n", &Settings::codesInEn, true},
      {L"[Clipboard]\r\nRestore=1\r\n", &Settings::restoreClipboard, true},
      {L"[Clipboard]\r\nRestore=on\r\n", &Settings::restoreClipboard, false},
      {L"[Appearance]\r\nDark=1\r\n", &Settings::dark, true},
      {L"[Orders]\r\nKeep=no\r\n", &Settings::keepOrderList, false},
      {L"[Orders]\r\nKeep=\r\n", &Settings::keepOrderList, false},           // empty is not absent
      {L"[Keyboard]\r\nRestore=1\r\n", &Settings::restoreClipboard, false},  // other section
      {L"[Appearance]\r\nModeIndicator=0\r\n", &Settings::modeIndicator, false},
      {L"[Appearance]\r\nModeIndicator=\r\n", &Settings::modeIndicator, false},
      {L"[Welcome]\r\nShown=1\r\n", &Settings::welcomeShown, true},
      {L"[Welcome]\r\nShown=yes\r\n", &Settings::welcomeShown, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(utf16ToUtf8(fromWide(row.file)));
    prepare(row.file);
    EXPECT_EQ(reloaded().*row.flag, row.expected);
  }
}

TEST_F(SettingsFileTest, EveryKeyRoundTripsInUtf16) {
  prepare(L"");
  loadSettings(file());
  ASSERT_TRUE(saveSettings(allChanged()));
  EXPECT_EQ(currentSettings(), allChanged());
  EXPECT_TRUE(currentHookSettings().vni);
  EXPECT_TRUE(currentHookSettings().codesInEn);
  EXPECT_TRUE(currentHookSettings().restoreClipboard);
  for (const wchar_t* line :
       {L"VNI=1", L"Modern=0", L"Restore=0", L"CodesInEn=1", L"Dark=1", L"Keep=0",
        L"ModeIndicator=0", L"Shown=1", L"zalo.exe=Vi", L"chrome.exe|Nhóm bán hàng=En,NoQR"}) {
    EXPECT_NE(text().find(line), std::wstring::npos) << utf16ToUtf8(fromWide(line));
  }
  EXPECT_EQ(reloaded(), allChanged());
  EXPECT_FALSE(fs::exists(temp()));

  // ... and back to the defaults, which the file now has to say.
  ASSERT_TRUE(saveSettings(Settings{}));
  EXPECT_EQ(reloaded(), Settings{});
  EXPECT_NE(text().find(L"VNI=0"), std::wstring::npos);
  EXPECT_NE(text().find(L"Keep=1"), std::wstring::npos);
}

// A key the file does not have keeps reading as its default without being
// written; a change writes only what differs.
TEST_F(SettingsFileTest, KeysAtTheirDefaultStayOutOfAFileWithoutThem) {
  prepare(L"");
  loadSettings(file());
  Settings next;
  next.dark = true;
  ASSERT_TRUE(saveSettings(next));
  EXPECT_EQ(text().find(L"Keyboard"), std::wstring::npos) << utf16ToUtf8(fromWide(text()));
  EXPECT_EQ(text().find(L"Clipboard"), std::wstring::npos);
  EXPECT_NE(text().find(L"Dark=1"), std::wstring::npos);
  EXPECT_EQ(reloaded(), next);
}

TEST_F(SettingsFileTest, WhatTheProgramDoesNotKnowIsKept) {
  prepare(
      L"[Reply1]\r\nTitle=Mẫu cũ\r\nTrigger=;cu\r\n"
      L"[Keyboard]\r\nVNI=1\r\nLayout=khac\r\n"
      L"[Apps]\r\ngarbage\r\nzalo.exe=Vi\r\nzalo.exe=En\r\nCode.exe=En\r\n"
      L"[Later]\r\nWhat=ever\r\n");
  loadSettings(file());
  const std::vector<std::u16string> read = {u"garbage", u"zalo.exe=Vi", u"zalo.exe=En",
                                            u"Code.exe=En"};
  ASSERT_EQ(currentSettings().apps, read);
  Settings next = currentSettings();
  next.modern = false;
  next.apps = {u"garbage", u"zalo.exe=En", u"Code.exe=Vi,NoQR", u"notepad.exe=En"};
  ASSERT_TRUE(saveSettings(next));
  EXPECT_EQ(reloaded(), next);
  for (const wchar_t* kept :
       {L"[Reply1]", L"Title=Mẫu cũ", L"Trigger=;cu", L"Layout=khac", L"[Later]", L"What=ever"}) {
    EXPECT_NE(text().find(kept), std::wstring::npos) << utf16ToUtf8(fromWide(kept));
  }
}

// The rules page's three changes, as the section's lines: a changed value
// stays in its place, a new rule goes to the end, a deleted one goes.
// The user edits settings.ini while the program runs (the guide tells them
// to write [Apps] lines): the next save of any option keeps what they wrote.
TEST_F(SettingsFileTest, WhatTheUserWroteMeanwhileSurvivesASave) {
  prepare(L"[Keyboard]\r\nVNI=0\r\n[Apps]\r\nzalo.exe=Vi\r\n");
  loadSettings(file());
  prepare(
      L"[Keyboard]\r\nVNI=1\r\n[Apps]\r\nzalo.exe=Vi\r\nchrome.exe|Đơn hàng=En\r\n"
      L"; ghi chú của tôi\r\n");
  Settings next = currentSettings();  // as loaded: VNI=0, one rule
  next.dark = true;
  ASSERT_TRUE(changeSettings(next));
  EXPECT_NE(text().find(L"VNI=1"), std::wstring::npos);
  EXPECT_NE(text().find(L"chrome.exe|Đơn hàng=En"), std::wstring::npos);
  EXPECT_NE(text().find(L"; ghi chú của tôi"), std::wstring::npos);
  // The record is the file as it is now.
  EXPECT_TRUE(currentSettings().vni);
  EXPECT_TRUE(currentHookSettings().vni);
  // A rule saved from the page goes beside the hand's line.
  next = currentSettings();
  next.apps.push_back(u"excel.exe=NoQR");
  ASSERT_TRUE(saveSettings(next));
  EXPECT_EQ(reloaded().apps,
            (std::vector<std::u16string>{u"zalo.exe=Vi", u"chrome.exe|Đơn hàng=En",
                                         u"; ghi chú của tôi", u"excel.exe=NoQR"}));
}

// Notepad's default is UTF-8: read as such, with or without its mark, and
// written back as UTF-16 LE with its mark, every line kept.
TEST_F(SettingsFileTest, AUtf8FileIsReadAndRewrittenAsUtf16) {
  const std::string utf8 =
      "[Keyboard]\r\nVNI=1\r\n[Apps]\r\nchrome.exe|\xC4\x90\xC6\xA1n h\xC3\xA0ng=Vi\r\n"
      "[Later]\r\nGhi=ch\xC3\xBA\r\n";
  for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8}) {
    SCOPED_TRACE(bytes.size());
    writeFileBytes(file(), bytes);
    loadSettings(file());
    EXPECT_TRUE(currentSettings().vni);
    EXPECT_EQ(currentSettings().apps, std::vector<std::u16string>{u"chrome.exe|Đơn hàng=Vi"});
    Settings next = currentSettings();
    next.apps.push_back(u"zalo.exe|Khách=En");
    ASSERT_TRUE(saveSettings(next));
    EXPECT_EQ(text(),
              L"[Keyboard]\r\nVNI=1\r\n[Apps]\r\nchrome.exe|Đơn hàng=Vi\r\nzalo.exe|Khách=En\r\n"
              L"[Later]\r\nGhi=chú\r\n");
    EXPECT_EQ(reloaded(), next);
  }
}

TEST_F(SettingsFileTest, RuleLinesKeepTheirPlaces) {
  prepare(L"[Apps]\r\nzalo.exe=Vi\r\nCode.exe=En\r\nexcel.exe=NoQR\r\n");
  loadSettings(file());
  const std::vector<std::vector<std::u16string>> steps = {
      {u"zalo.exe=Vi", u"Code.exe=Vi", u"excel.exe=NoQR"},
      {u"zalo.exe=Vi", u"Code.exe=Vi", u"excel.exe=NoQR", u"chrome.exe|Shopee=En"},
      {u"Code.exe=Vi", u"excel.exe=NoQR", u"chrome.exe|Shopee=En"},
      {u"Code.exe=Vi", u"chrome.exe|Shopee=En"},
      {},
  };
  for (const auto& lines : steps) {
    Settings next = currentSettings();
    next.apps = lines;
    ASSERT_TRUE(saveSettings(next)) << lines.size();
    EXPECT_EQ(reloaded().apps, lines);
  }
}

TEST_F(SettingsFileTest, ASaveThatDoesNotReadBackLeavesFileAndRecord) {
  prepare(L"[Keyboard]\r\nVNI=0\r\n[Apps]\r\nzalo.exe=Vi\r\n");
  loadSettings(file());
  const Settings before = currentSettings();
  const std::vector<uint8_t> old = bytes();
  const std::vector<std::vector<std::u16string>> unstorable = {
      {u"zalo.exe=Vi", u"bad\r\nline=Vi"},  // reads back as two lines
      {u"zalo.exe=Vi", u"[Apps2]=Vi"},      // ... as a section
      {u"only-here"},                       // a line without "=" cannot be written
  };
  for (const auto& apps : unstorable) {
    SCOPED_TRACE(utf16ToUtf8(apps.back()));
    Settings next = before;
    next.vni = true;
    next.apps = apps;
    EXPECT_FALSE(saveSettings(next));
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(currentSettings(), before);
    EXPECT_FALSE(currentHookSettings().vni);
    EXPECT_FALSE(fs::exists(temp()));
  }
}

TEST_F(SettingsFileTest, AFailedFlushOrMoveLeavesFileAndRecord) {
  struct Row {
    const char* step;
    ReplaceSteps steps;
  };
  const Row rows[] = {
      {"flush", {[](FileHandle, const fs::path&) { return false; }, systemReplaceSteps().moveOnto}},
      {"move",
       {systemReplaceSteps().flushData, [](const fs::path&, const fs::path&) { return false; }}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    prepare(L"[Appearance]\r\nDark=0\r\n");
    loadSettings(file());
    const std::vector<uint8_t> old = bytes();
    setReplaceStepsForTesting(row.steps);
    Settings next;
    next.dark = true;
    EXPECT_FALSE(saveSettings(next));
    setReplaceStepsForTesting(systemReplaceSteps());
    EXPECT_EQ(bytes(), old);
    EXPECT_FALSE(currentSettings().dark);
    EXPECT_FALSE(fs::exists(temp()));
    ASSERT_TRUE(saveSettings(next));  // the next try works
    EXPECT_TRUE(reloaded().dark);
  }
}

// A folder where the copy goes: nothing can be written, nothing is removed.
TEST_F(SettingsFileTest, ACopyThatCannotBeMadeFailsTheSave) {
  prepare(L"");
  loadSettings(file());
  fs::create_directories(temp() / "inside");
  Settings next;
  next.vni = true;
  EXPECT_FALSE(saveSettings(next));
  EXPECT_EQ(bytes(), (std::vector<uint8_t>{0xFF, 0xFE}));
  EXPECT_TRUE(fs::exists(temp() / "inside"));
}

// Typing options, theme and order list apply even when they cannot be saved.
TEST_F(SettingsFileTest, AChangeAppliesEvenWhenItCannotBeWritten) {
  prepare(L"");
  loadSettings(file());
  setReplaceStepsForTesting(
      {systemReplaceSteps().flushData, [](const fs::path&, const fs::path&) { return false; }});
  Settings next;
  next.vni = true;
  EXPECT_FALSE(changeSettings(next));
  setReplaceStepsForTesting(systemReplaceSteps());
  EXPECT_TRUE(currentSettings().vni);
  EXPECT_TRUE(currentHookSettings().vni);
  EXPECT_EQ(bytes(), (std::vector<uint8_t>{0xFF, 0xFE}));
  EXPECT_TRUE(changeSettings(next));
  EXPECT_TRUE(reloaded().vni);
}

TEST_F(SettingsFileTest, NoFileIsStartedFromTheByteOrderMark) {
  loadSettings(file());
  EXPECT_EQ(currentSettings(), Settings{});
  Settings next;
  next.restoreClipboard = true;
  ASSERT_TRUE(saveSettings(next));
  EXPECT_NE(text().find(L"[Clipboard]"), std::wstring::npos) << "UTF-16 with its mark";
  EXPECT_EQ(reloaded(), next);
}

FILETIME writeTime(const fs::path& path) {
  FILETIME time{};
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  GetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return time;
}

void setWriteTime(const fs::path& path, const FILETIME& time) {
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

// A cache of profile files that trusted the time stamp would miss another
// program's change made within the same clock tick (Wine 8 reads the file
// again; measured). Such a change is forced here by putting the old time
// stamp back.
TEST_F(SettingsFileTest, AChangeFromOutsideInTheSameTickIsSeen) {
  prepare(L"");
  loadSettings(file());
  Settings mine;
  mine.dark = true;
  ASSERT_TRUE(saveSettings(mine));
  EXPECT_EQ(reloaded(), mine);
  const FILETIME stamp = writeTime(file());

  prepare(L"[Appearance]\r\nDark=1\r\n[Keyboard]\r\nVNI=1\r\n[Other]\r\nKept=yes\r\n");
  setWriteTime(file(), stamp);
  Settings outside = mine;
  outside.vni = true;
  EXPECT_EQ(reloaded(), outside);

  // A second save starts from the file as it is now, not from the copy.
  Settings next = outside;
  next.codesInEn = true;
  ASSERT_TRUE(saveSettings(next));
  EXPECT_EQ(reloaded(), next);
  EXPECT_NE(text().find(L"Kept=yes"), std::wstring::npos);
}

// Every copy gets the same time stamp here, so that a cached copy of the one a
// failed save left could stand in for the new one.
TEST_F(SettingsFileTest, ASaveAfterAFailedOneStartsFromTheFile) {
  static FILETIME fixed;
  GetSystemTimeAsFileTime(&fixed);
  const auto sameStamp = [](FileHandle handle, const fs::path& file) {
    return SetFileTime(handle, nullptr, nullptr, &fixed) &&
           systemReplaceSteps().flushData(handle, file);
  };
  prepare(L"");
  loadSettings(file());
  Settings first;
  first.vni = true;
  setReplaceStepsForTesting({sameStamp, [](const fs::path&, const fs::path&) { return false; }});
  ASSERT_FALSE(saveSettings(first));
  setReplaceStepsForTesting({sameStamp, systemReplaceSteps().moveOnto});
  Settings second;
  second.dark = true;
  EXPECT_TRUE(saveSettings(second));
  setReplaceStepsForTesting(systemReplaceSteps());
  EXPECT_EQ(reloaded(), second);
  EXPECT_EQ(text().find(L"VNI"), std::wstring::npos) << utf16ToUtf8(fromWide(text()));
}

}  // namespace
}  // namespace quillmar
