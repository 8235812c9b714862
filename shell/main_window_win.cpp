#include "shell/main_window.h"

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/owners_win.h"
#include "dialogs/fill_in.h"
#include "dialogs/picker.h"
#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "input/paste_delivery.h"
#include "library/data_folder.h"
#include "library/settings.h"
#include "quillmar/version.h"
#include "shell/first_start.h"
#include "shell/frame_messages.h"
#include "shell/mode_indicator.h"
#include "shell/page.h"
#include "shell/page_routing.h"
#include "shell/team_panel.h"
#include "shell/text_tool_page.h"
#include "shell/tray.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/main_window_services.h"
#include "ui/theme.h"
#include "ui/window_fit.h"

namespace quillmar {
namespace {

constexpr int kClientWidth = 900;
constexpr int kClientHeight = 664;
constexpr int kSidebarWidth = 180;
constexpr DWORD kMainStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The frame's own controls.
enum FrameId : int {
  kModeButton = 100,
  kThemeButton = 410,
};

// In sidebar order, indexed by PageIndex.
constexpr const Page* kPages[kPageCount] = {&templatesPage, &qrAccountPage, &textToolPage,
                                            &backupPage,    &typingPage,    &applicationPage,
                                            &appRulesPage};

// Sent to every top-level window when the taskbar (re)starts: the tray icon is added again.
const UINT taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");

int shownPage = 0;
std::vector<HWND> pageControls[kPageCount];
HWND pageTitle = nullptr;
HWND pageSubtitle = nullptr;

int sidebarPage(int id) {
  for (int page = 0; page < kPageCount; ++page)
    if (kPages[page]->sidebar.id == id) return page;
  return -1;
}

const Page& page(int index) { return *kPages[index]; }

// Page buttons in Tab order.
ControlRow sidebarRow(const SidebarEntry& entry) {
  return {entry.id, L"BUTTON", entry.text,   WS_TABSTOP,   12,
          entry.y,  156,       entry.height, Role::sidebar};
}

void buildFrameControls(HWND window) {
  HWND heading =
      createControl(window, {0, L"STATIC", L"Quillmar", 0, 24, 28, 128, 28, Role::sidebar});
  SendMessageW(heading, WM_SETFONT, reinterpret_cast<WPARAM>(headingFont()), TRUE);
  createControl(window, {0, L"STATIC", L"Bộ gõ tiếng Việt", 0, 24, 60, 130, 20, Role::sidebar});
  for (int i = 0; i < kPageCount; ++i) {
    HWND button = createControl(window, sidebarRow(page(i).sidebar));
    setGlyph(button, page(i).sidebar.glyph);
    setSelected(button, i == shownPage);
  }
  pageTitle =
      createControl(window, {0, L"STATIC", page(0).title, 0, 194, 22, 310, 32, Role::heading});
  pageSubtitle = createControl(window, {0, L"STATIC", page(0).subtitle, 0, 194, 60, 390, 22});
  setModeButton(
      createControl(window, {kModeButton, L"BUTTON", L"Vi / En", WS_TABSTOP, 710, 24, 56, 30}));
  createControl(window, {kThemeButton, L"BUTTON", L"Chế độ tối", WS_TABSTOP, 778, 24, 100, 30});
}

// Creation order is Tab order: the status line comes right after page 0.
void buildAllControls(HWND window) {
  createFonts();
  buildFrameControls(window);
  page(0).build(0);
  setStatusLine(createControl(window, {0, L"STATIC", L"", 0, 210, 632, 660, 20}));
  for (int i = 1; i < kPageCount; ++i) page(i).build(i);
}

std::span<const int> commandsOf(const Page* p) { return p->commands; }

int pageOfControl(int id) {
  static const auto lists = [] {
    std::array<std::span<const int>, kPageCount> all;
    for (int i = 0; i < kPageCount; ++i) all[static_cast<std::size_t>(i)] = commandsOf(kPages[i]);
    return all;
  }();
  return pageOfCommand(lists, id);
}

// The theme with the theme button naming the other mode.
void applyWindowTheme(HWND window) {
  applyTheme(window);
  if (HWND button = mainControl(kThemeButton))
    SetWindowTextW(button, currentSettings().dark ? L"Chế độ sáng" : L"Chế độ tối");
}

void toggleTheme() {
  Settings next = currentSettings();
  next.dark = !next.dark;
  changeSettings(next);  // the theme changes at once; a file that cannot be written is not told
  setDarkTheme(next.dark);
  applyWindowTheme(mainWindow.load());
}

void onCommand(int id, int code) {
  if (id == kModeButton) {
    toggleModeFromUi();
  } else if (id == kThemeButton) {
    toggleTheme();
  } else if (const int target = sidebarPage(id); target >= 0) {
    if (target != shownPage && pageLeaveCheck()) switchPage(target);
  } else if (const int owner = pageOfControl(id); owner >= 0) {
    page(owner).onCommand(id, code);
  }
}

void showMain(HWND window) {
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
}

void onTrayCallback(HWND window, LPARAM mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONUP:
      toggleModeFromUi();
      break;
    case WM_LBUTTONDBLCLK:
      showMain(window);
      break;
    case WM_RBUTTONUP:
      showTrayMenu();
      break;
    default:
      break;
  }
}

void paintMainWindow(HWND window) {
  ScopedPaint paint(window);
  HDC dc = paint.dc();
  const Palette& p = currentPalette();
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, windowBrush());
  RECT sidebar{0, 0, scaled(kSidebarWidth), client.bottom};
  FillRect(dc, &sidebar, sidebarBrush());

  const Page& shown = page(shownPage);
  for (const Card& card : shown.cards) {
    // A card has a border; a field well melts into its card.
    const Rgb fill = card.fill == Surface::field ? p.field : p.card;
    roundRect96(dc, card.rect, fill, card.fill == Surface::field ? fill : p.border, card.radius);
  }
  if (shown.paint) shown.paint(dc);

  // The edits have no border of their own: this rounded frame is their box.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child) || className(child) != L"Edit") continue;
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    InflateRect(&rect, scaled(8), scaled(8));
    roundRectPx(dc, rect, p.field, p.border, scaled(10));
  }

  ScopedPen divider(CreatePen(PS_SOLID, 1, colorOf(p.border)));
  ScopedSelect selectPen(dc, divider.get());
  MoveToEx(dc, scaled(kSidebarWidth), 0, nullptr);
  LineTo(dc, scaled(kSidebarWidth), client.bottom);
}

// The current page holds edits that leaving it would ask about (the other
// pages were left through that question).
bool pageHasUnsavedEdits() {
  const Page& shown = page(shownPage);
  return shown.hasUnsavedEdits && shown.hasUnsavedEdits();
}

bool endSessionQuestionOpen = false;

// The user drags the window: Windows places it, the work area may not hold it yet.
bool inMoveLoop = false;

// The window's size and layout scale for `dpi` on the monitor at `where`:
// the largest layout that fits its work area. Only a window the user is not
// moving is also moved inside it.
WindowFit fitAt(int dpi, const RECT& where) {
  const SIZE border = borderOverhead(kMainStyle, dpi);
  const RECT work = workAreaAt(where);
  FitRequest request{
      dpi,           kClientWidth,
      kClientHeight, border.cx,
      border.cy,     {work.left, work.top, work.right - work.left, work.bottom - work.top},
      where.left,    where.top};
  WindowFit fit = fitWindow(request);
  if (inMoveLoop) {
    fit.window.left = where.left;
    fit.window.top = where.top;
  }
  return fit;
}

// Lays every control out again at `layoutDpi`: positions from the rows,
// fonts, the owner-drawn lists' item heights.
void rescaleWindow(HWND window, int layoutDpi) {
  if (layoutDpi == screenDpi()) return;
  setScreenDpi(layoutDpi);
  rescaleControls(window);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (className(child) != L"ListBox" ||
        !(GetWindowLongPtrW(child, GWL_STYLE) & LBS_OWNERDRAWFIXED))
      continue;
    MEASUREITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(child));
    for (const Page* p : kPages)
      if (p->measureItem && p->measureItem(item))
        SendMessageW(child, LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(item.itemHeight));
  }
  InvalidateRect(window, nullptr, TRUE);
}

// The client area is exactly the layout, even where the frame came out
// other than the system said it would.
void setClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const int dx = scaled(kClientWidth) - client.right, dy = scaled(kClientHeight) - client.bottom;
  if (dx == 0 && dy == 0) return;
  RECT rect{};
  GetWindowRect(window, &rect);
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left + dx, rect.bottom - rect.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!inMoveLoop) keepInsideWorkArea(window);
}

void placeWindow(HWND window, const WindowFit& fit) {
  rescaleWindow(window, fit.layoutDpi);
  SetWindowPos(window, nullptr, fit.window.left, fit.window.top, fit.window.width,
               fit.window.height, SWP_NOZORDER | SWP_NOACTIVATE);
  setClientSize(window);
}

// Moved to a monitor of another scale, or the scale was changed: Windows
// suggests a rectangle scaled from the old one.
void onDpiChanged(HWND window, int dpi, const RECT& suggested) {
  const WindowFit fit = fitAt(dpi, suggested);
  if (fit.layoutDpi == dpi && inMoveLoop) {
    // Windows' own rectangle keeps a window dragged across the edge from
    // changing monitors back and forth.
    rescaleWindow(window, dpi);
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  placeWindow(window, fit);
}

// The taskbar or the resolution changed: the same monitor, another work area.
void refitWindow(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  placeWindow(window, fitAt(windowDpi(window), rect));
}

// Log-off, shutdown or an installer's restart: unsaved edits get the page's
// own question while the session waits, with a reason the system can show.
LRESULT onQueryEndSession(HWND window) {
  if (endSessionQuestionOpen) return FALSE;  // asked again while the question is up
  if (!pageHasUnsavedEdits()) return TRUE;
  ShutdownBlockReasonCreate(window, page(shownPage).unsavedReason);
  // Another question or dialog is up: the user finishes that one first.
  if (modalUiOpen()) return FALSE;
  endSessionQuestionOpen = true;
  const bool mayEnd = pageLeaveCheck();
  endSessionQuestionOpen = false;
  ShutdownBlockReasonDestroy(window);
  return mayEnd ? TRUE : FALSE;
}

// The handlers of the frame's messages (routed in frame_messages.h). No
// answer: the default procedure answers.
using FrameAnswer = std::optional<LRESULT>;
using FrameHandlerFunction = FrameAnswer (*)(HWND, WPARAM, LPARAM);

FrameAnswer onPaint(HWND window, WPARAM, LPARAM) {
  paintMainWindow(window);
  return 0;
}

FrameAnswer onMeasureItem(HWND, WPARAM, LPARAM lParam) {
  auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  for (const Page* p : kPages)
    if (p->measureItem && p->measureItem(item)) return TRUE;
  return std::nullopt;
}

FrameAnswer onDrawItem(HWND, WPARAM, LPARAM lParam) {
  const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  for (const Page* p : kPages)
    if (p->drawItem && p->drawItem(item)) return TRUE;
  return std::nullopt;
}

FrameAnswer onClose(HWND window, WPARAM, LPARAM) {
  if (pageLeaveCheck()) {
    ShowWindow(window, SW_HIDE);  // only the tray menu ends the program
    focusGeneration.fetch_add(1);
  }
  return 0;
}

FrameAnswer onDestroy(HWND, WPARAM, LPARAM) {
  stopTeamCard();               // before the pages' last saves
  for (const Page* p : kPages)  // while their controls still exist
    if (p->onDestroy) p->onDestroy();
  runFlag.exchange(0);
  destroyModeIndicator();
  removeTrayIcon();
  if (const DWORD hook = hookThreadId.load()) PostThreadMessageW(hook, WM_QUIT, 0, 0);
  PostQuitMessage(0);
  return 0;
}

FrameAnswer onQueryEndSessionMessage(HWND window, WPARAM, LPARAM) {
  return onQueryEndSession(window);
}

// The session ends now (the user may have chosen to end it while a question
// was still open: its edits stay unsaved). The usual exit: tray icon removed,
// worker threads stopped and joined.
FrameAnswer onSessionEnds(HWND window, WPARAM, LPARAM) {
  ShutdownBlockReasonDestroy(window);
  DestroyWindow(window);
  return 0;
}

FrameAnswer onSessionGoesOn(HWND window, WPARAM, LPARAM) {
  ShutdownBlockReasonDestroy(window);
  return 0;
}

FrameAnswer onDpiChangedMessage(HWND window, WPARAM wParam, LPARAM lParam) {
  onDpiChanged(window, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
  return 0;
}

FrameAnswer onMoveLoopStarts(HWND, WPARAM, LPARAM) {
  inMoveLoop = true;
  return std::nullopt;
}

FrameAnswer onMoveLoopEnds(HWND, WPARAM, LPARAM) {
  inMoveLoop = false;
  return std::nullopt;
}

FrameAnswer onWorkAreaChanged(HWND window, WPARAM, LPARAM) {
  refitWindow(window);
  return std::nullopt;
}

FrameAnswer onCommandMessage(HWND, WPARAM wParam, LPARAM) {
  onCommand(LOWORD(wParam), HIWORD(wParam));
  return 0;
}

FrameAnswer onTrayMessage(HWND window, WPARAM, LPARAM lParam) {
  onTrayCallback(window, lParam);
  return 0;
}

// The hook thread switched the mode (hotkey) or another change came.
FrameAnswer onStateChanged(HWND, WPARAM, LPARAM) {
  const bool shown = trayShowsVietnamese(), now = vietnameseMode.load() != 0;
  refreshTrayIcon();
  if (shouldIndicateMode(currentSettings().modeIndicator, shown, now)) showModeIndicator(now);
  return 0;
}

FrameAnswer onExitRequest(HWND window, WPARAM, LPARAM) {
  if (!modalUiOpen() && pageLeaveCheck()) DestroyWindow(window);
  return 0;
}

FrameAnswer onNotice(HWND, WPARAM, LPARAM lParam) {
  const std::unique_ptr<std::wstring> text = takeNotice(lParam);
  if (text) askUser(*text, L"Quillmar", MB_OK | MB_ICONINFORMATION);
  return 0;
}

FrameAnswer onStatus(HWND, WPARAM, LPARAM lParam) {
  if (const auto text = takePayload<std::wstring>(msgStatus, lParam)) setStatus(*text);
  return 0;
}

FrameAnswer onQuietNotice(HWND, WPARAM, LPARAM lParam) {
  if (const auto text = takePayload<std::wstring>(msgQuietNotice, lParam)) showQuietNotice(*text);
  return 0;
}

FrameAnswer onExpandTemplate(HWND, WPARAM, LPARAM lParam) {
  if (auto request = takePayload<PasteRequest>(msgExpandTemplate, lParam))
    preparePaste(request.release());
  return 0;
}

FrameAnswer onConvertClipboard(HWND, WPARAM, LPARAM) {
  convertClipboardText();
  return 0;
}

FrameAnswer onTeamReport(HWND, WPARAM, LPARAM lParam) {
  showTeamReport(lParam);
  return 0;
}

FrameAnswer onOpenPicker(HWND, WPARAM, LPARAM lParam) {
  if (const auto record = takePayload<FocusRecord>(msgOpenPicker, lParam))
    openTemplatePicker(*record);
  return 0;
}

FrameAnswer onTaskbarCreated(HWND window, WPARAM, LPARAM) {
  addTrayIcon(window, false);
  return 0;
}

constexpr auto kFrameHandlers = [] {
  std::array<FrameHandlerFunction, kFrameHandlerCount> t{};
  const auto set = [&t](FrameHandler h, FrameHandlerFunction f) {
    t[static_cast<std::size_t>(h)] = f;
  };
  using H = FrameHandler;
  set(H::paint, onPaint);
  set(H::measureItem, onMeasureItem);
  set(H::drawItem, onDrawItem);
  set(H::close, onClose);
  set(H::destroy, onDestroy);
  set(H::queryEndSession, onQueryEndSessionMessage);
  set(H::sessionEnds, onSessionEnds);
  set(H::sessionGoesOn, onSessionGoesOn);
  set(H::dpiChanged, onDpiChangedMessage);
  set(H::moveLoopStarts, onMoveLoopStarts);
  set(H::moveLoopEnds, onMoveLoopEnds);
  set(H::workAreaChanged, onWorkAreaChanged);
  set(H::command, onCommandMessage);
  set(H::trayCallback, onTrayMessage);
  set(H::stateChanged, onStateChanged);
  set(H::exitRequest, onExitRequest);
  set(H::notice, onNotice);
  set(H::status, onStatus);
  set(H::quietNotice, onQuietNotice);
  set(H::expandTemplate, onExpandTemplate);
  set(H::convertClipboard, onConvertClipboard);
  set(H::teamReport, onTeamReport);
  set(H::openPicker, onOpenPicker);
  set(H::taskbarCreated, onTaskbarCreated);
  return t;
}();

constexpr bool everyHandlerSet() {
  for (std::size_t i = 1; i < kFrameHandlers.size(); ++i)
    if (!kFrameHandlers[i]) return false;
  return true;
}
static_assert(everyHandlerSet(), "a frame handler without a function");

// The routing table uses Windows' numbers without its headers.
constexpr bool sameMessageNumbers() {
  namespace m = frame_message;
  constexpr std::pair<uint32_t, UINT> pairs[] = {
      {m::destroy, WM_DESTROY},
      {m::paint, WM_PAINT},
      {m::close, WM_CLOSE},
      {m::queryEndSession, WM_QUERYENDSESSION},
      {m::endSession, WM_ENDSESSION},
      {m::settingChange, WM_SETTINGCHANGE},
      {m::drawItem, WM_DRAWITEM},
      {m::measureItem, WM_MEASUREITEM},
      {m::displayChange, WM_DISPLAYCHANGE},
      {m::command, WM_COMMAND},
      {m::enterSizeMove, WM_ENTERSIZEMOVE},
      {m::exitSizeMove, WM_EXITSIZEMOVE},
      {m::dpiChanged, WM_DPICHANGED},
      {m::trayCallback, msgTrayCallback},
      {m::stateChanged, msgStateChanged},
      {m::notice, msgNotice},
      {m::expandTemplate, msgExpandTemplate},
      {m::openPicker, msgOpenPicker},
      {m::status, msgStatus},
      {m::exitRequest, msgExitRequest},
      {m::convertClipboard, msgConvertClipboard},
      {m::teamReport, msgTeamReport},
      {m::quietNotice, msgQuietNotice},
      {static_cast<uint32_t>(m::workAreaSetting), SPI_SETWORKAREA},
  };
  for (const auto& [ours, windows] : pairs)
    if (ours != windows) return false;
  return true;
}
static_assert(sameMessageNumbers(), "frame_message numbers differ from the system's");

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT themed = 0;
  if (themeMessage(window, message, wParam, lParam, &themed)) return themed;
  const FrameRoute route = routeFrameMessage(message, wParam, taskbarCreatedMessage);
  if (route.handler == FrameHandler::none) return DefWindowProcW(window, message, wParam, lParam);
  const FrameAnswer answer =
      kFrameHandlers[static_cast<std::size_t>(route.handler)](window, wParam, lParam);
  if (route.thenDefault || !answer) return DefWindowProcW(window, message, wParam, lParam);
  return *answer;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    return handleMessage(window, message, wParam, lParam);
  } catch (const std::exception& error) {
    showErrorBox(error);
    return 0;
  } catch (...) {
    return 0;
  }
}

void debugOutput(const wchar_t* what) {
  const std::wstring line =
      std::wstring(L"Quillmar: ") + what + L", error " + std::to_wstring(GetLastError()) + L"\n";
  OutputDebugStringW(line.c_str());
}

}  // namespace

const Page& pageAt(int index) { return page(index); }

bool pageMayBeLeft(int index) {
  const Page& asked = page(index);
  return !asked.onLeave || asked.onLeave();
}

void libraryReplaced() {
  for (const Page* p : kPages)
    if (p->onLibraryReplaced) p->onLibraryReplaced();
}

HWND addPageControl(int page, const ControlRow& row) {
  HWND control = createControl(mainWindow.load(), row);
  pageControls[page].push_back(control);
  if (page != 0) ShowWindow(control, SW_HIDE);
  // A page's labels lie on its card unless their row says otherwise.
  if (row.role == Role::plain && std::wstring_view(row.cls) == L"STATIC")
    setRole(control, Role::card);
  return control;
}

HWND addPageLabel(int page, const wchar_t* text, int y, int height) {
  return addPageControl(page, {0, L"STATIC", text, 0, 234, y, 610, height});
}

int currentPage() { return shownPage; }

void markPageShown(int page) { shownPage = page; }

void switchPage(int index) {
  shownPage = index;
  for (int i = 0; i < kPageCount; ++i)
    for (HWND control : pageControls[i]) ShowWindow(control, i == index ? SW_SHOW : SW_HIDE);
  SetWindowTextW(pageTitle, page(index).title);
  SetWindowTextW(pageSubtitle, page(index).subtitle);
  setStatus(L"");
  if (page(index).onShow) page(index).onShow();
  InvalidateRect(mainWindow.load(), nullptr, TRUE);
  for (int i = 0; i < kPageCount; ++i) setSelected(mainControl(page(i).sidebar.id), i == index);
}

bool pageLeaveCheck() {
  const Page& shown = page(shownPage);
  return !shown.onLeave || shown.onLeave();
}

HWND createMainWindow(HINSTANCE instance) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  cls.lpfnWndProc = mainWindowProc;
  cls.hInstance = instance;
  cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  cls.lpszClassName = kMainWindowClass;
  if (!RegisterClassExW(&cls)) {
    debugOutput(L"RegisterClassExW failed");
    return nullptr;
  }
  RECT frame{0, 0, scaled(kClientWidth), scaled(kClientHeight)};
  AdjustWindowRect(&frame, kMainStyle, FALSE);
  const std::wstring title = std::wstring(L"Quillmar Revuzeverar • Windows Beta ") + kVersionW;
  HWND window = CreateWindowExW(0, kMainWindowClass, title.c_str(), kMainStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, nullptr);
  if (!window) {
    debugOutput(L"CreateWindowExW of the main window failed");
    return nullptr;
  }
  mainWindow.store(window);
  // Sized for the monitor the system put it on before any control exists.
  RECT placed{};
  GetWindowRect(window, &placed);
  const WindowFit fit = fitAt(windowDpi(window), placed);
  setScreenDpi(fit.layoutDpi);
  SetWindowPos(window, nullptr, fit.window.left, fit.window.top, fit.window.width,
               fit.window.height, SWP_NOZORDER | SWP_NOACTIVATE);
  setClientSize(window);
  buildAllControls(window);
  for (const Page* p : kPages)
    if (p->onStart) p->onStart();
  applyWindowTheme(window);
  return window;
}

void releaseMainWindowResources() { releaseTheme(); }

}  // namespace quillmar
