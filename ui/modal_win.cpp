#include "ui/modal_win.h"

#include "state/shared_state.h"
#include "ui/scoped_win.h"

namespace quillmar {

bool registerModalClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

bool runModal(HWND window, HWND owner, HWND focus, const std::function<bool()>& done,
              const std::function<bool(const MSG&)>& takeMessage) {
  modalFormOpen.exchange(1);
  ScopedDisable ownerDisabled(owner);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  if (focus) SetFocus(focus);

  MSG msg{};
  bool quit = false;
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      break;
    }
    if (takeMessage && takeMessage(msg)) continue;
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // The owner's state back before the window goes, so that activation
  // returns to it rather than to some other program.
  ownerDisabled.restore();
  DestroyWindow(window);
  modalFormOpen.exchange(0);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return !quit;
}

}  // namespace quillmar
