// The list of order codes sent, opened from the QR page: searchable without
// accents, can be turned off and cleared. It only reads and writes
// ma-don.json in the data folder. UI thread only.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/data_folder.h"
#include "library/settings.h"
#include "library/text_encoding.h"
#include "qr/order_log.h"
#include "shell/qr_account_page.h"
#include "state/shared_state.h"
#include "ui/control_table.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/main_window_services.h"
#include "ui/modal_win.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

constexpr wchar_t kOrderListClass[] = L"QuillmarOrders";
constexpr wchar_t kOrderListTitle[] = L"Mã đơn đã gửi";
constexpr DWORD kOrderListStyle = WS_CAPTION | WS_SYSMENU;

// The ids start at 100, clear of IDOK (1) and IDCANCEL (2), which onCommand handles in the same
// chain.
enum OrderListId : int {
  kSearch = 100,
  kList = 101,
  kCount = 102,
  kKeep = 103,
  kClear = 104,
};

// Owned by openOrderList for as long as the window runs; the window gets its address at creation.
// Searches run on the log held here, not on the file, and done is the flag that the modal loop is
// given to watch.
struct OrderListState {
  OrderLog log;
  HWND search = nullptr;
  HWND list = nullptr;
  HWND count = nullptr;
  HWND keep = nullptr;
  bool done = false;
};

std::filesystem::path orderLogPath() { return dataFolder() / std::string(kOrderLogFileName); }

// Rebuilds every row for the text now in the search field. searchOrders gives indexes into the
// log, so they are good only until the log changes; call this again after changing it.
void refreshList(OrderListState& state) {
  const std::vector<std::size_t> found =
      searchOrders(state.log, fromWide(windowText(state.search)));
  SendMessageW(state.list, WM_SETREDRAW, FALSE, 0);
  listReset(state.list);
  for (const std::size_t i : found) listAdd(state.list, wideFromUtf8(orderLine(state.log[i])));
  // Turning redraw on again does not repaint the rows by itself, so the list is invalidated as
  // well.
  SendMessageW(state.list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(state.list, nullptr, TRUE);
  std::wstring count;
  // The empty log is tested first because 0 found of 0 would also pass the next test. With 12
  // orders, 12 found shows the plain total and 3 found shows "3 / 12".
  if (state.log.empty()) {
    count = L"Chưa có mã đơn nào.";
  } else if (found.size() == state.log.size()) {
    count = std::to_wstring(found.size()) + L" mã đơn, mới nhất ở trên.";
  } else {
    count = L"Tìm thấy " + std::to_wstring(found.size()) + L" / " +
            std::to_wstring(state.log.size()) + L" mã đơn.";
  }
  setWindowText(state.count, count);
}

void clearList(HWND window, OrderListState& state) {
  if (MessageBoxW(window, L"Xóa toàn bộ danh sách mã đơn đã gửi trên máy này?",
                  L"Xóa danh sách mã đơn", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  try {
    // The file is emptied before the copy in memory: if the write throws, the log and the rows
    // stay as they were.
    writeOrderLog(orderLogPath(), {});
    state.log.clear();
    refreshList(state);
  } catch (const std::exception& error) {
    showErrorBox(error);
  }
}

void onCommand(HWND window, OrderListState& state, int id, int code) {
  // An edit field also sends focus and update notifications, so the code is checked to search only
  // when the text changed.
  if (id == kSearch && code == EN_CHANGE) {
    refreshList(state);
  } else if (id == kKeep) {
    // Starts from a copy of the current settings so that the other fields keep their values. An
    // auto checkbox has already switched when its click arrives, so the state read is the new one.
    Settings next = currentSettings();
    next.keepOrderList = SendMessageW(state.keep, BM_GETCHECK, 0, 0) == BST_CHECKED;
    changeSettings(next);  // applies at once; a file that cannot be written is not told
  } else if (id == kClear) {
    clearList(window, state);
  } else if (id == IDCANCEL || id == IDOK) {
    state.done = true;
  }
}

HWND createOrderList(OrderListState& state) {
  RECT bounds{0, 0, scaled(600), scaled(440)};
  // 600 x 440 is the client area. The call moves the edges outwards for the frame and caption, so
  // left and top no longer stay 0 and the size must be taken as a difference.
  AdjustWindowRect(&bounds, kOrderListStyle, FALSE);
  HWND owner = mainWindow.load();
  RECT ownerRect{};
  if (owner) GetWindowRect(owner, &ownerRect);
  HWND window =
      CreateWindowExW(0, kOrderListClass, kOrderListTitle, kOrderListStyle, ownerRect.left + 30,
                      ownerRect.top + 15, bounds.right - bounds.left, bounds.bottom - bounds.top,
                      owner, nullptr, GetModuleHandleW(nullptr), &state);
  if (!window) return nullptr;
  keepInsideWorkArea(window);
  createControl(window, {0, L"STATIC", L"Mã đơn đã dán kèm QR. Danh sách chỉ nằm trên máy này.",
                         SS_NOPREFIX, 16, 14, 568, 20});
  state.search = createControl(window, {kSearch, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, 16, 42,
                                        568, 30, Role::plain, WS_EX_CLIENTEDGE});
  editSetCue(state.search, L"Tìm mã đơn, tên khách, số tiền (không cần dấu)");
  state.list = createControl(
      window, {kList, L"LISTBOX", L"",
               WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_USETABSTOPS | LBS_NOSEL, 16, 82,
               568, 262, Role::plain, WS_EX_CLIENTEDGE});
  // Columns in dialog units: time, amount, memo, customer.
  const int stops[] = {56, 116, 210};
  // Three stops give four columns, as the first starts at the left edge. A unit is a quarter of
  // the average character width, so 56 leaves about 14 characters for the time.
  SendMessageW(state.list, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(stops));
  state.count = createControl(window, {kCount, L"STATIC", L"", SS_NOPREFIX, 16, 350, 568, 20});
  state.keep = createControl(window, {kKeep, L"BUTTON", L"Ghi lại mã đơn mỗi lần dán",
                                      WS_TABSTOP | BS_AUTOCHECKBOX, 16, 392, 250, 26});
  // BM_SETCHECK sends no click, so showing the saved choice does not write the settings.
  SendMessageW(state.keep, BM_SETCHECK,
               currentSettings().keepOrderList ? BST_CHECKED : BST_UNCHECKED, 0);
  createControl(window, {kClear, L"BUTTON", L"Xóa danh sách", WS_TABSTOP, 330, 390, 120, 32});
  createControl(window, {IDCANCEL, L"BUTTON", L"Đóng", WS_TABSTOP | BS_DEFPUSHBUTTON, 464, 390, 120,
                         32, Role::primary});
  return window;
}

}  // namespace

// Throws when the class or the window cannot be made, so callers must catch. The state has to
// outlive runModal, because both the window and the closing test refer to it.
void openOrderList() {
  auto state = std::make_unique<OrderListState>();
  try {
    state->log = readOrderLog(orderLogPath());
  } catch (const std::exception& error) {
    showErrorBox(error);  // the list opens empty; clearing it writes a good file again
  }
  HWND window = registerModalClass(kOrderListClass, modalWindowProc<OrderListState, onCommand>)
                    ? createOrderList(*state)
                    : nullptr;
  if (!window) throw std::runtime_error("Khong mo duoc danh sach ma don");
  refreshList(*state);
  applyTitleBarTheme(window);
  runModal(window, mainWindow.load(), state->search, [&] { return state->done; });
}

}  // namespace quillmar
