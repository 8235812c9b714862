// The clipboard writers, read back by a separate program (clipboard_dump.exe).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "input/clipboard.h"
#include "library/pictures_win.h"
#include "tests/win_test_support.h"

namespace quillmar {
namespace {

using test::readFileBytes;

class ClipboardTest : public ::testing::Test {
 protected:
  // Runs the reader program into a fresh folder.
  void readBack() {
    ASSERT_EQ(test::runProgram(test::programFolder() / "clipboard_dump.exe",
                               L"\"" + scratch_.path().wstring() + L"\""),
              0);
  }
  std::vector<uint8_t> dumped(const char* name) { return readFileBytes(scratch_.path() / name); }
  test::ScratchFolder scratch_;
};

TEST_F(ClipboardTest, TextArrivesAsUnicodeText) {
  const std::wstring text = L"Xin chào Đức\r\ndòng hai \U0001F600";
  ASSERT_TRUE(clipboardSetText(text));
  readBack();
  const std::vector<uint8_t> bytes = dumped("text.bin");
  ASSERT_EQ(bytes.size(), text.size() * 2);
  EXPECT_EQ(std::memcmp(bytes.data(), text.data(), bytes.size()), 0);
  EXPECT_TRUE(dumped("dib.bin").empty()) << "the clipboard was emptied first";
}

// Another thread holds the clipboard open, as a clipboard manager does right
// after a change: the writers give up after their few tries instead of
// waiting, and succeed once it is closed.
TEST_F(ClipboardTest, BusyClipboardRefusedWithinTheTriesThenWritten) {
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const bool held = OpenClipboard(window) != 0;
    SetEvent(opened);
    WaitForSingleObject(release, INFINITE);
    if (held) CloseClipboard();
    DestroyWindow(window);
  });
  WaitForSingleObject(opened, INFINITE);
  EXPECT_FALSE(clipboardFree());
  EXPECT_FALSE(clipboardSetText(L"bận"));
  SetEvent(release);
  holder.join();
  CloseHandle(opened);
  CloseHandle(release);

  EXPECT_TRUE(clipboardFree());
  ASSERT_TRUE(clipboardSetText(L"rảnh"));
  readBack();
  const std::vector<uint8_t> bytes = dumped("text.bin");
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(std::memcmp(bytes.data(), L"rảnh", 8), 0);
}

// A 3 x 2 picture with known colours, the top-left pixel fully transparent.
std::vector<uint8_t> samplePng() {
  GdipBitmapPtr bitmap = blankBitmap(3, 2, PixelFormat32bppARGB, 0xFF102030);
  gdip::GdipBitmapSetPixel(bitmap.get(), 0, 0, 0x00FF0000);  // transparent red
  gdip::GdipBitmapSetPixel(bitmap.get(), 2, 0, 0xFF0000FF);  // blue, top row
  gdip::GdipBitmapSetPixel(bitmap.get(), 1, 1, 0xFF00FF00);  // green, bottom row
  return encodePng(bitmap.get());
}

TEST_F(ClipboardTest, PictureArrivesAsBottomUpDibOnWhiteAndAsPng) {
  const std::vector<uint8_t> png = samplePng();
  ASSERT_TRUE(clipboardSetPicture(png));
  readBack();

  EXPECT_EQ(dumped("png.bin"), png) << "\"PNG\" holds the bytes unchanged";
  const std::vector<uint8_t> dib = dumped("dib.bin");
  ASSERT_GE(dib.size(), 40u + 3 * 2 * 4);
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), sizeof header);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 3);
  EXPECT_EQ(header.biHeight, 2) << "positive height: rows bottom-up";
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(header.biSizeImage, 24u);
  EXPECT_EQ(header.biXPelsPerMeter, 0);
  EXPECT_EQ(header.biYPelsPerMeter, 0);
  EXPECT_EQ(header.biClrUsed, 0u);
  EXPECT_EQ(header.biClrImportant, 0u);

  // Pixel (x, y of the image) in memory order B, G, R, A, last image row first.
  auto pixel = [&](int x, int y) {
    uint32_t value;
    std::memcpy(&value, dib.data() + 40 + ((1 - y) * 3 + x) * 4, 4);
    return value;
  };
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu) << "transparent arrives white";
  EXPECT_EQ(pixel(1, 0), 0xFF102030u);
  EXPECT_EQ(pixel(2, 0), 0xFF0000FFu);
  EXPECT_EQ(pixel(0, 1), 0xFF102030u);
  EXPECT_EQ(pixel(1, 1), 0xFF00FF00u);
}

std::vector<uint8_t> bytesOf(const GlobalMemory& memory) {
  const auto* p = static_cast<const uint8_t*>(GlobalLock(memory.get()));
  std::vector<uint8_t> bytes(p, p + GlobalSize(memory.get()));
  GlobalUnlock(memory.get());
  return bytes;
}

GlobalMemory blockOf(std::string_view bytes) {
  GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  std::memcpy(GlobalLock(memory.get()), bytes.data(), bytes.size());
  GlobalUnlock(memory.get());
  return memory;
}

// The hook thread's half only hands over what the UI thread prepared: here a
// "PNG" block that would not decode shows that nothing is decoded any more.
TEST_F(ClipboardTest, PreparedBlocksGoToTheClipboardUnchanged) {
  const std::vector<uint8_t> png = samplePng();
  ClipboardPicture picture = prepareClipboardPicture(png);
  ASSERT_TRUE(picture.dib);
  ASSERT_TRUE(picture.png);
  EXPECT_EQ(bytesOf(picture.png), png);
  const std::vector<uint8_t> dib = bytesOf(picture.dib);
  ASSERT_EQ(dib.size(), 40u + 3 * 2 * 4);
  picture.png = blockOf("not");
  ASSERT_TRUE(clipboardSetPicture(picture));
  EXPECT_FALSE(picture.dib);  // owned by the clipboard now
  EXPECT_FALSE(picture.png);
  readBack();
  std::vector<uint8_t> dumpedDib = dumped("dib.bin");
  ASSERT_GE(dumpedDib.size(), dib.size());  // the clipboard may round its block up
  dumpedDib.resize(dib.size());
  EXPECT_EQ(dumpedDib, dib);
  std::vector<uint8_t> pngForm = dumped("png.bin");
  ASSERT_GE(pngForm.size(), 3u);
  pngForm.resize(3);
  EXPECT_EQ(pngForm, (std::vector<uint8_t>{'n', 'o', 't'}));
  EXPECT_FALSE(clipboardSetPicture(picture));  // each block goes once
}

// Whatever a writer leaves there, another program reads the marks that keep
// it out of the clipboard history, off the cloud clipboard and away from
// clipboard monitors: the first two a DWORD 0, the third present.
TEST_F(ClipboardTest, EveryWriteIsMarkedPrivate) {
  const std::vector<uint8_t> png = samplePng();
  struct Case {
    const char* name;
    bool (*write)(const std::vector<uint8_t>& png);
  };
  const Case cases[] = {
      {"text", [](const std::vector<uint8_t>&) { return clipboardSetText(L"Số tài khoản"); }},
      {"picture", [](const std::vector<uint8_t>& p) { return clipboardSetPicture(p); }},
      {"prepared picture",
       [](const std::vector<uint8_t>& p) {
         ClipboardPicture picture = prepareClipboardPicture(p);
         return clipboardSetPicture(picture);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unmarked write first, so marks left from the row before cannot pass.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    for (const char* file : {"history.bin", "cloud.bin", "monitor.bin"})
      std::filesystem::remove(scratch_.path() / file);
    ASSERT_TRUE(c.write(png));
    readBack();
    for (const char* file : {"history.bin", "cloud.bin"}) {
      std::vector<uint8_t> value = dumped(file);
      ASSERT_GE(value.size(), 4u) << file;  // the clipboard may round its block up
      value.resize(4);
      EXPECT_EQ(value, (std::vector<uint8_t>{0, 0, 0, 0})) << file;
    }
    EXPECT_FALSE(dumped("monitor.bin").empty());
  }
}

// A password manager's copy asks to stay out of history, the cloud and
// monitors: after a paste it goes back with exactly the marks it had, and a
// copy without marks goes back without them.
TEST_F(ClipboardTest, ARestoreKeepsExactlyTheMarksOfTheCopy) {
  const std::wstring secret = L"mật khẩu Đ9#";
  const struct {
    const char* name;
    bool history, cloud, monitor;
  } rows[] = {
      {"all three marks", true, true, true},
      {"monitors only", false, false, true},
      {"no marks", false, false, false},
  };
  auto put = [](const wchar_t* name, DWORD value) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof value);
    std::memcpy(GlobalLock(block), &value, sizeof value);
    GlobalUnlock(block);
    SetClipboardData(RegisterClipboardFormatW(name), block);
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, (secret.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(text), secret.c_str(), (secret.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(text);
    SetClipboardData(CF_UNICODETEXT, text);
    if (row.history) put(L"CanIncludeInClipboardHistory", 0);
    if (row.cloud) put(L"CanUploadToCloudClipboard", 0);
    if (row.monitor) put(L"ExcludeClipboardContentFromMonitorProcessing", 0);
    CloseClipboard();

    const std::wstring paste = L"Dạ shop gửi ạ";
    ClipboardWrite write = clipboardWritePart(&paste, nullptr, true);
    ASSERT_TRUE(write.ok);
    ASSERT_EQ(write.saved, SavedClipboard::text);
    EXPECT_EQ(write.savedText.view(), secret);
    ASSERT_EQ(clipboardPutBack(write.savedText, write.sequence), PutBack::done);

    for (const char* file : {"text.bin", "history.bin", "cloud.bin", "monitor.bin"})
      std::filesystem::remove(scratch_.path() / file);
    readBack();
    const std::vector<uint8_t> back = dumped("text.bin");
    ASSERT_EQ(back.size(), secret.size() * 2);
    EXPECT_EQ(std::memcmp(back.data(), secret.data(), back.size()), 0);
    for (const auto& [file, marked] :
         {std::pair{"history.bin", row.history}, std::pair{"cloud.bin", row.cloud}}) {
      std::vector<uint8_t> value = dumped(file);
      ASSERT_EQ(!value.empty(), marked) << file;
      if (!marked) continue;
      ASSERT_GE(value.size(), 4u) << file;
      value.resize(4);
      EXPECT_EQ(value, (std::vector<uint8_t>{0, 0, 0, 0})) << file;
    }
    EXPECT_EQ(!dumped("monitor.bin").empty(), row.monitor);
  }
}

// The saved text is one buffer: moving it leaves nothing behind, and a wipe
// empties it.
TEST(SavedTextTest, OneBufferMovedAndWiped) {
  SavedText saved(3);
  ASSERT_TRUE(saved.holds());
  std::memcpy(saved.data(), L"abc", 3 * sizeof(wchar_t));
  saved.marks.monitor = true;
  const wchar_t* buffer = saved.data();
  SavedText moved = std::move(saved);
  EXPECT_FALSE(saved.holds());
  EXPECT_EQ(moved.data(), buffer) << "moved, not copied";
  EXPECT_EQ(moved.view(), L"abc");
  EXPECT_TRUE(moved.marks.monitor);
  moved = SavedText(1);  // replaced: the old buffer wiped and freed
  EXPECT_EQ(moved.view(), std::wstring_view(L"\0", 1));
  EXPECT_FALSE(moved.marks.monitor);
  moved.wipe();
  EXPECT_FALSE(moved.holds());
  EXPECT_EQ(moved.view(), L"");
}

TEST_F(ClipboardTest, TextReadBackOnlyWhenThereIsText) {
  const std::wstring text = L"Giá hôm nay\r\n\U0001F600";
  ASSERT_TRUE(clipboardSetText(text));
  EXPECT_EQ(clipboardText(), text);
  ASSERT_TRUE(clipboardSetText(L""));
  EXPECT_EQ(clipboardText(), std::wstring());
  ASSERT_TRUE(clipboardSetPicture(samplePng()));
  EXPECT_EQ(clipboardText(), std::nullopt) << "a picture is no text";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(clipboardText(), std::nullopt);
}

TEST_F(ClipboardTest, UndecodablePictureLeavesTheClipboardAlone) {
  ASSERT_TRUE(clipboardSetText(L"giữ nguyên"));
  const std::string notPicture = "not a picture";
  EXPECT_FALSE(clipboardSetPicture(
      {reinterpret_cast<const uint8_t*>(notPicture.data()), notPicture.size()}));
  EXPECT_FALSE(clipboardSetPicture(std::span<const uint8_t>{}));
  ClipboardPicture prepared = prepareClipboardPicture(
      {reinterpret_cast<const uint8_t*>(notPicture.data()), notPicture.size()});
  EXPECT_FALSE(prepared.dib);
  EXPECT_FALSE(prepared.empty());  // still a picture to paste, which fails on every try
  EXPECT_FALSE(clipboardSetPicture(prepared));
  readBack();
  const std::wstring expected = L"giữ nguyên";
  const std::vector<uint8_t> bytes = dumped("text.bin");
  ASSERT_EQ(bytes.size(), expected.size() * 2);
  EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0);
}

}  // namespace
}  // namespace quillmar
