// Reads the clipboard as another program would and writes what it finds to
// files in the folder given as argument: text.bin (CF_UNICODETEXT without its
// terminating zero), dib.bin (CF_DIB), png.bin (registered "PNG"), and the
// registered formats that keep content out of the clipboard history, the cloud
// clipboard and clipboard monitors: history.bin, cloud.bin, monitor.bin.
#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void dumpFormat(UINT format, const std::wstring& file, bool dropTerminator) {
  HANDLE data = GetClipboardData(format);
  if (!data) return;
  const void* bytes = GlobalLock(data);
  if (!bytes) return;
  size_t size = GlobalSize(data);
  if (dropTerminator) size = std::wcslen(static_cast<const wchar_t*>(bytes)) * sizeof(wchar_t);
  std::ofstream(std::filesystem::path(file), std::ios::binary)
      .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  GlobalUnlock(data);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const std::wstring folder = argv[1];
  for (int attempt = 0; !OpenClipboard(nullptr); ++attempt) {
    if (attempt == 50) return 3;
    Sleep(20);
  }
  dumpFormat(CF_UNICODETEXT, folder + L"\\text.bin", true);
  dumpFormat(CF_DIB, folder + L"\\dib.bin", false);
  dumpFormat(RegisterClipboardFormatW(L"PNG"), folder + L"\\png.bin", false);
  dumpFormat(RegisterClipboardFormatW(L"CanIncludeInClipboardHistory"), folder + L"\\history.bin",
             false);
  dumpFormat(RegisterClipboardFormatW(L"CanUploadToCloudClipboard"), folder + L"\\cloud.bin",
             false);
  dumpFormat(RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"),
             folder + L"\\monitor.bin", false);
  CloseClipboard();
  return 0;
}
