/*
 * Reaches controls through the shared mainWindow handle, read anew at each call, and the status
 * line through the handle last given to setStatusLine; while either is null, writes do nothing.
 */
#include "ui/main_window_services.h"

#include <windows.h>

#include "state/shared_state.h"
#include "ui/controls_win.h"

namespace quillmar {
namespace {

int openBoxes = 0;  // UI thread only
HWND statusLine = nullptr;

}  // namespace

void setStatusLine(HWND line) { statusLine = line; }

void setStatus(std::wstring_view text) {
  if (statusLine) setWindowText(statusLine, text);
}

HWND mainControl(int id) {
  HWND main = mainWindow.load();
  return main ? GetDlgItem(main, id) : nullptr;
}

std::wstring controlText(int id) {
  HWND control = mainControl(id);
  return control ? windowText(control) : std::wstring();
}

void setControlText(int id, std::wstring_view text) {
  if (HWND control = mainControl(id)) setWindowText(control, text);
}

int askUser(std::wstring_view text, std::wstring_view caption, UINT flags) {
  const std::wstring t(text), c(caption);
  // MessageBoxW runs its own message loop, so another box may open before this one returns; hence
  // a count, not a flag.
  ++openBoxes;
  const int answer = MessageBoxW(mainWindow.load(), t.c_str(), c.c_str(), flags);
  --openBoxes;
  return answer;
}

bool modalUiOpen() {
  if (modalFormOpen.load() || openBoxes > 0) return true;
  HWND main = mainWindow.load();
  return main && !IsWindowEnabled(main);
}

}  // namespace quillmar
