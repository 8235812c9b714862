#include "dialogs/picker.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/fill_in.h"
#include "dialogs/template_usage.h"
#include "input/focus_context.h"
#include "input/paste_delivery.h"
#include "library/placeholders.h"
#include "state/shared_state.h"
#include "ui/control_table.h"
#include "ui/controls_win.h"
#include "ui/dialog_scale.h"
#include "ui/main_window_services.h"
#include "ui/modal_win.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

constexpr wchar_t kPickerClass[] = L"QuillmarPicker";
constexpr int kSearchId = 100;
constexpr int kListId = 101;
constexpr DWORD kPickerStyle = WS_CAPTION | WS_SYSMENU;

struct PickerState {
  DialogScale scale{kPickerStyle, {520, 360}};
  std::vector<Snippet> snapshot;
  UsageCounts usage;                 // read once at opening; empty when counting is off
  std::vector<std::size_t> results;  // snapshot index per list line
  HWND search = nullptr;
  HWND list = nullptr;
  // An index into snapshot, not a list line; it stays -1 when the picker is cancelled or closed.
  int chosen = -1;
  bool done = false;
};

void refreshList(PickerState& state) {
  const std::u16string query = fromWide(windowText(state.search));
  state.results = orderByUse(state.snapshot, searchSnippets(state.snapshot, query), state.usage);
  // One repaint for the whole fill, not one per line.
  SendMessageW(state.list, WM_SETREDRAW, FALSE, 0);
  listReset(state.list);
  SendMessageW(state.list, LB_INITSTORAGE, state.results.size(), state.results.size() * 64);
  for (std::size_t index : state.results)
    listAdd(state.list, toWide(pickerLine(state.snapshot[index])));
  if (!state.results.empty()) listSelect(state.list, 0);
  SendMessageW(state.list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(state.list, nullptr, TRUE);
}

void choose(PickerState& state) {
  const int line = listSelection(state.list);
  if (line < 0 || line >= static_cast<int>(state.results.size())) return;  // stays open
  state.chosen = static_cast<int>(state.results[static_cast<std::size_t>(line)]);
  state.done = true;
}

LRESULT handlePickerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<PickerState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state && message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kSearchId && code == EN_CHANGE) {
      refreshList(*state);
    } else if ((id == kListId && code == LBN_DBLCLK) || id == IDOK) {
      choose(*state);
    } else if (id == IDCANCEL) {
      state->done = true;
    }
    return 0;
  }
  if (state && message == WM_DPICHANGED) {
    state->scale.rescale(window, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    return 0;
  }
  // DefWindowProcW would destroy the window on WM_CLOSE; here only done is set, so the modal loop
  // ends the same way as for IDCANCEL.
  if (state && message == WM_CLOSE) {
    state->done = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK pickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  // The state pointer given to CreateWindowExW arrives with this message. Anything sent earlier
  // finds null, which is why the handlers test state first.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // No exception may leave a window procedure, and under noexcept one would terminate the program.
  try {
    LRESULT themed = 0;
    if (themeMessage(window, message, wParam, lParam, &themed)) return themed;
    return handlePickerMessage(window, message, wParam, lParam);
  } catch (...) {
    // Out of memory while filtering: the picker closes without a choice.
    if (auto* state = reinterpret_cast<PickerState*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
      state->done = true;
    return 0;
  }
}

HWND createPicker(PickerState& state, HWND target) {
  const Box place = state.scale.open(target).window;
  HWND window = CreateWindowExW(0, kPickerClass, L"Tìm và dán mẫu", kPickerStyle, place.left,
                                place.top, place.width, place.height, mainWindow.load(), nullptr,
                                GetModuleHandleW(nullptr), &state);
  if (!window) return nullptr;
  state.scale.fitClient(window);
  // Positions are in the 520 by 360 layout of PickerState::scale: the box and the list end at 16 +
  // 488 = 504, and so does the cancel button with 404 + 100.
  state.search = state.scale.add(window, {kSearchId, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, 16,
                                          16, 488, 30, Role::plain, WS_EX_CLIENTEDGE});
  editSetCue(state.search, L"Tìm tên, mã hoặc nội dung (không cần dấu)");
  // LBS_NOTIFY makes the list report double clicks. LBS_SORT must stay out, or the lines would no
  // longer match results.
  state.list =
      state.scale.add(window, {kListId, L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 16,
                               58, 488, 240, Role::plain, WS_EX_CLIENTEDGE});
  state.scale.add(window, {IDOK, L"BUTTON", L"Dán", WS_TABSTOP | BS_DEFPUSHBUTTON, 288, 314, 100,
                           30, Role::primary});
  state.scale.add(window, {IDCANCEL, L"BUTTON", L"Hủy", WS_TABSTOP, 404, 314, 100, 30});
  return window;
}

// Up and Down in the search box move the list selection instead of the caret.
bool arrowInSearch(const PickerState& state, const MSG& msg) {
  if (msg.hwnd != state.search || msg.message != WM_KEYDOWN) return false;
  if (msg.wParam != VK_UP && msg.wParam != VK_DOWN) return false;
  const int count = static_cast<int>(state.results.size());
  const int next =
      movePickerSelection(listSelection(state.list), count, msg.wParam == VK_UP ? -1 : +1);
  if (next >= 0) listSelect(state.list, next);
  return true;
}

}  // namespace

void openTemplatePicker(const FocusRecord& target) {
  if (modalUiOpen()) return;  // the hotkey press is dropped
  auto state = std::make_unique<PickerState>();
  HWND picker = registerModalClass(kPickerClass, pickerProc)
                    ? createPicker(*state, target.foreground)
                    : nullptr;
  if (!picker) throw std::runtime_error("Khong mo duoc cua so tim mau");
  state->snapshot = snapshotLibrary().snippets;
  state->usage = usageForPicker();
  refreshList(*state);

  applyTitleBarTheme(picker);
  const bool answered = runModal(
      picker, mainWindow.load(), state->search, [&] { return state->done; },
      [&](const MSG& msg) { return arrowInSearch(*state, msg); });
  if (target.foreground) bringToForeground(target.foreground, false);
  if (!answered || state->chosen < 0) return;
  // The target's thread restores its focus only when it handles the
  // activation; the hook thread compares the focus as soon as the paste arrives.
  for (int waited = 0; waited < 1000 && !(captureFocus() == target); waited += 10) Sleep(10);
  auto request = std::make_unique<PasteRequest>();
  request->snippet = state->snapshot[static_cast<std::size_t>(state->chosen)];
  request->targetWindow = target.foreground;
  request->targetFocus = target.focus;
  request->eraseCount = 0;  // nothing typed to erase
  preparePaste(request.release());
}

}  // namespace quillmar
