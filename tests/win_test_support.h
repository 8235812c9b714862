// Helpers shared by the Windows test programs: GDI+ and COM for the whole
// program, pictures read back as pixels, scratch folders, child processes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "library/gdiplus_win.h"

namespace quillmar::test {

// Brackets the whole test run: GoogleTest calls SetUp before the first test and TearDown after the
// last, so single tests decode pictures without starting GDI+ themselves.
class GdiplusEnvironment : public ::testing::Environment {
 public:
  // COM comes up before GDI+, and TearDown takes them down in reverse. A result of S_FALSE also
  // passes the first check and still has to be matched by CoUninitialize.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
  }
  void TearDown() override {
    Gdiplus::GdiplusShutdown(token_);
    CoUninitialize();
  }

 private:
  ULONG_PTR token_ = 0;
};
// The initialiser registers the environment before main runs. As an inline variable it is one
// object however many sources include this header, so GDI+ is started once. GoogleTest owns the
// object and deletes it.
inline ::testing::Environment* const gdiplusEnvironment =
    ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

// A decoded picture as 0xAARRGGBB values, row by row from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
  // No range check: x must be below width and y below height. With width 4, at(1, 2) reads index 2
  // * 4 + 1 = 9.
  uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// Copies the pixels out, so the result stays valid after the bitmap is gone. The bitmap remains
// the caller's.
inline Pixels readPixels(Gdiplus::GpBitmap* bitmap) {
  Pixels out;
  UINT w = 0, h = 0;
  gdip::GdipGetImageWidth(bitmap, &w);
  gdip::GdipGetImageHeight(bitmap, &h);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.argb.resize(size_t{w} * h);
  Gdiplus::Rect all(0, 0, out.width, out.height);
  Gdiplus::BitmapData data{};
  // Asking for 32-bit ARGB makes GDI+ convert from the bitmap's own format, so each pixel can be
  // read as one uint32_t. If the lock fails, the test is marked failed and the result keeps its
  // size with all pixels 0.
  if (gdip::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB,
                               &data) != Gdiplus::Ok) {
    ADD_FAILURE() << "cannot lock the bitmap";
    return out;
  }
  for (UINT y = 0; y < h; ++y) {
    // Stride counts bytes, can exceed w * 4 and is negative for bottom-up bitmaps, so the step to
    // row y is signed and made on a byte pointer.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) +
                                                        ptrdiff_t{data.Stride} * y);
    std::copy(row, row + w, out.argb.begin() + static_cast<ptrdiff_t>(size_t{y} * w));
  }
  gdip::GdipBitmapUnlockBits(bitmap, &data);
  return out;
}

// Empty Pixels (width 0) when the bytes do not decode.
inline Pixels decodePixels(std::span<const uint8_t> file) {
  DecodedBitmap bitmap = decodeBitmap(file);
  if (!bitmap) return {};
  return readPixels(bitmap.get());
}

inline bool isPng(std::span<const uint8_t> bytes) {
  static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested first because std::equal reads eight bytes without checking. A bare
  // signature with nothing after it is refused.
  return bytes.size() > 8 && std::equal(std::begin(signature), std::end(signature), bytes.begin());
}

inline std::vector<uint8_t> readFileBytes(const std::filesystem::path& path) {
  // Binary mode keeps CR LF pairs as they are. A file that cannot be opened gives an empty vector,
  // just like an empty file.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  // Replaces any earlier contents. The temporary stream closes at the end of the statement, so the
  // file can be read straight afterwards.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh, empty folder under the temp directory, removed when the test ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name comes from the running test, as in "CliText.Utf8InReplacesEachBadByte", so a second
    // ScratchFolder in the same test would empty the first one's folder.
    path_ = std::filesystem::temp_directory_path() / "quillmar-tests" /
            (std::string(info ? info->test_suite_name() : "suite") + "." +
             (info ? info->name() : "test"));
    // Clears what an earlier run left behind if it ended before the destructor.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    // The error_code overload keeps the destructor from throwing, for example while a file in the
    // folder is still open.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Folder of the running test program.
inline std::filesystem::path programFolder() {
  std::wstring exe(32768, L'\0');
  // The call returns the number of characters copied, so the resize cuts off the unused padding.
  exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
  return std::filesystem::path(exe).parent_path();
}

// Runs a program to its end; its exit code, or -1 when it cannot start.
inline int runProgram(const std::filesystem::path& exe, const std::wstring& arguments) {
  // The quotes keep a path with spaces together as the child's first argument. The arguments are
  // appended unchanged, so the caller quotes them where needed. CreateProcessW may write into this
  // buffer, hence a modifiable string.
  std::wstring commandLine = L"\"" + exe.wstring() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, 30000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace quillmar::test
