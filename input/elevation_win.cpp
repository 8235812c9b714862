#include "input/elevation.h"

#include <windows.h>

#include <atomic>

#include "base/owners_win.h"
#include "input/focus_context.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

// Once per run: the user learns it the first time and is not told again.
std::atomic<uint8_t> elevatedNoticeShown{0};
std::atomic<const wchar_t*> elevatedClassForTest{nullptr};
HWND lastChecked = nullptr;  // hook thread only

Elevation tokenElevation(HANDLE process) {
  ScopedHandle token;
  if (!OpenProcessToken(process, TOKEN_QUERY, token.put())) {
    return elevationAfterFailure(GetLastError());
  }
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool read =
      GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size);
  if (!read) return Elevation::unknown;
  return elevation.TokenIsElevated ? Elevation::elevated : Elevation::notElevated;
}

bool selfElevated() {
  static const bool elevated = tokenElevation(GetCurrentProcess()) == Elevation::elevated;
  return elevated;
}

Elevation windowElevation(HWND window) {
  // Test builds: the class alone decides (Wine runs every process elevated).
  if (const wchar_t* testClass = elevatedClassForTest.load()) {
    wchar_t name[64];
    const bool match = GetClassNameW(window, name, 64) > 0 && wcscmp(name, testClass) == 0;
    return match ? Elevation::elevated : Elevation::notElevated;
  }
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == 0) return Elevation::unknown;
  if (processId == GetCurrentProcessId()) return Elevation::notElevated;
  const ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process.get()) return elevationAfterFailure(GetLastError());
  return tokenElevation(process.get());
}

}  // namespace

void noticeIfForegroundElevated(HWND foreground) {
  if (!foreground || foreground == lastChecked) return;
  lastChecked = foreground;
  if (elevatedNoticeShown.load()) return;
  // The test class stands for an elevated window while this program is not.
  const bool self = elevatedClassForTest.load() ? false : selfElevated();
  if (!shouldNoticeElevated(self, windowElevation(foreground), elevatedNoticeShown.load())) return;
  if (elevatedNoticeShown.exchange(1) != 0) return;
  // Without a main window yet the notice is lost: leave it for a later window.
  if (!postNotice(
          L"Cửa sổ này chạy với quyền quản trị (Administrator) nên Quillmar không gõ được vào đó. "
          L"Muốn gõ ở đây, hãy chạy Quillmar với quyền quản trị."))
    elevatedNoticeShown.store(0);
}

void treatClassAsElevatedForTest(const wchar_t* className) {
  elevatedClassForTest.store(className);
}

}  // namespace quillmar
