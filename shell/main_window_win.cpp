#include "shell/main_window.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/fill_in.h"
#include "dialogs/picker.h"
#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "input/paste_delivery.h"
#include "library/data_folder.h"
#include "qr/qr_page.h"
#include "quillmar/version.h"
#include "shell/backup_page.h"
#include "shell/pages.h"
#include "shell/template_editor.h"
#include "shell/tray.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/frame.h"
#include "ui/scoped_win.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

constexpr int kClientWidth = 900;
constexpr int kClientHeight = 664;
constexpr int kSidebarWidth = 180;

std::vector<HWND> pages[kPageCount];
HWND pageTitle = nullptr;
HWND pageSubtitle = nullptr;

struct PageHeading {
  const wchar_t* title;
  const wchar_t* subtitle;
};
constexpr PageHeading kHeadings[kPageCount] = {
    {L"Mẫu trả lời", L"Soạn một lần, dùng lại mỗi ngày."},
    {L"QR chuyển khoản", L"Lưu tài khoản, tạo QR ngay khi dán."},
    {L"Công cụ văn bản", L"Chuyển đổi và sao chép ngay tại đây."},
    {L"Sao lưu dữ liệu", L"Xuất hoặc nhập mẫu, ảnh và tài khoản QR."},
    {L"Cài đặt bộ gõ", L"Điều chỉnh cách gõ theo thói quen của anh."},
    {L"Ứng dụng", L"Khởi động cùng Windows và thông tin Quillmar."},
};

// Page buttons in Tab order; glyphs of the system's icon font.
struct SidebarEntry {
  ControlRow row;
  int page;
  wchar_t glyph;
};
constexpr SidebarEntry kSidebar[] = {
    {{400, L"BUTTON", L"Mẫu trả lời", WS_TABSTOP, 12, 112, 156, 36, Role::sidebar}, 0, 0xE8F2},
    {{401, L"BUTTON", L"QR chuyển khoản", WS_TABSTOP, 12, 156, 156, 36, Role::sidebar}, 1, 0xED14},
    {{402, L"BUTTON", L"Công cụ văn bản", WS_TABSTOP, 12, 200, 156, 36, Role::sidebar}, 2, 0xE8D2},
    {{403, L"BUTTON", L"Sao lưu & nhập", WS_TABSTOP, 12, 496, 156, 34, Role::sidebar}, 3, 0xE74E},
    {{404, L"BUTTON", L"Cài đặt bộ gõ", WS_TABSTOP, 12, 540, 156, 34, Role::sidebar}, 4, 0xE713},
    {{304, L"BUTTON", L"Ứng dụng…", WS_TABSTOP, 12, 580, 156, 30, Role::sidebar}, 5, 0xE946},
};

void buildFrameControls(HWND window) {
  HWND heading =
      createControl(window, {0, L"STATIC", L"Quillmar", 0, 24, 28, 128, 28, Role::sidebar});
  SendMessageW(heading, WM_SETFONT, reinterpret_cast<WPARAM>(headingFont()), TRUE);
  createControl(window, {0, L"STATIC", L"Bộ gõ tiếng Việt", 0, 24, 60, 130, 20, Role::sidebar});
  for (const SidebarEntry& entry : kSidebar) {
    HWND button = createControl(window, entry.row);
    setGlyph(button, entry.glyph);
    setSelected(button, entry.page == currentPage);
  }
  pageTitle =
      createControl(window, {0, L"STATIC", kHeadings[0].title, 0, 194, 22, 310, 32, Role::heading});
  pageSubtitle = createControl(window, {0, L"STATIC", kHeadings[0].subtitle, 0, 194, 60, 390, 22});
  modeButton = createControl(window, {100, L"BUTTON", L"Vi / En", WS_TABSTOP, 710, 24, 56, 30});
  createControl(window, {410, L"BUTTON", L"Chế độ tối", WS_TABSTOP, 778, 24, 100, 30});
}

void buildAllControls(HWND window) {
  createFonts();
  buildFrameControls(window);
  buildTemplatePage(window);
  statusLine = createControl(window, {0, L"STATIC", L"", 0, 210, 632, 660, 20});
  buildQrPageControls(window);
  buildTextToolPage(window);
  buildBackupPage(window);
  buildSettingsPages(window);
}

// After a typing option changed: the hook sees it at the next key.
void optionEpilogue() {
  focusGeneration.fetch_add(1);
  writeKeyboardSettings();
  refreshTrayIcon();
  refreshSettingsTexts();
  setStatus(L"Đã lưu cài đặt bộ gõ.");
}

// The theme with the theme button naming the other mode.
void applyWindowTheme(HWND window) {
  applyTheme(window);
  if (HWND button = mainControl(410))
    SetWindowTextW(button, darkMode.load() ? L"Chế độ sáng" : L"Chế độ tối");
}

void toggleTheme() {
  darkMode.fetch_xor(1);
  writeDarkTheme(darkMode.load() != 0);
  applyWindowTheme(mainWindow.load());
}

void onCommand(int id, int code) {
  switch (id) {
    case 100:
      toggleModeFromUi();
      break;
    case 400:
    case 401:
    case 402:
    case 403:
    case 404:
    case 304: {
      const int target = id == 304 ? 5 : id - 400;
      if (target != currentPage && pageLeaveCheck()) switchPage(target);
      break;
    }
    case 410:
      toggleTheme();
      break;
    case 411:
      if (code == EN_CHANGE) refreshTemplateList();
      break;
    case 200:
      if (code == LBN_SELCHANGE) onTemplateListSelection();
      break;
    case 204:
      saveTemplate();
      break;
    case 205:
      deleteCurrentTemplate();
      break;
    case 305:
      addPictureToDraft();
      break;
    case 306:
      newTemplate();
      break;
    case 412:
      insertPlaceholderIntoText();
      break;
    case 413:
      previewDraft();
      break;
    case 562:
      showHotkeyMenu();
      break;
    case 563:
      toggleDraftQr();
      break;
    case 564:
      showPictureMenu();
      break;
    case 500:
      if (code == EN_CHANGE) convertSourceText();
      break;
    case 501:
    case 502:
    case 503:
      conversionMode = id - 501;
      convertSourceText();
      for (int button = 501; button <= 503; ++button)
        setSelected(mainControl(button), button == id);
      break;
    case 505:
      copyConvertedText();
      break;
    case 420:
      saveQrPage();
      break;
    case 421:
      previewQrPage();
      break;
    case 422:
    case 423:
    case 424:
      setMemoMode(id - 422);
      break;
    case 510:
      exportBackup();
      break;
    case 511:
      importBackup();
      break;
    case 206:
      openDataFolder();
      break;
    case 207:
      openGuide();
      break;
    case 520:
    case 521:
      optionVni.exchange(id == 521 ? 1 : 0);
      optionEpilogue();
      break;
    case 522:
    case 523:
      optionModern.exchange(id == 522 ? 1 : 0);
      optionEpilogue();
      break;
    case 524:
      optionRestore.fetch_xor(1);
      optionEpilogue();
      break;
    case 530:
      toggleStartWithWindows();
      break;
    default:
      break;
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

  if (currentPage == 0) {
    roundRect96(dc, {434, 110, 864, 574}, p.card, p.border, 18);
  } else if (currentPage == 1) {
    roundRect96(dc, {210, 108, 630, 562}, p.card, p.border, 18);
    roundRect96(dc, {648, 108, 878, 542}, p.card, p.border, 18);
    roundRect96(dc, {668, 182, 858, 386}, p.field, p.field, 14);
  } else {
    roundRect96(dc, {210, 108, 878, 584}, p.card, p.border, 18);
  }

  if (currentPage == 0 && !templateListHasItems()) {
    ScopedSelect font(dc, baseFont());
    SetTextColor(dc, colorOf(p.muted));
    SetBkMode(dc, TRANSPARENT);
    RECT empty{scaled(222), scaled(220), scaled(396), scaled(320)};
    DrawTextW(dc, L"Chưa có mẫu phù hợp.\nTạo mẫu mới hoặc đổi từ khóa.", -1, &empty,
              DT_WORDBREAK | DT_NOPREFIX);
  }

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
  if (currentPage == 0) return templateHasUnsavedEdits();
  if (currentPage == 1) return qrPageHasUnsavedEdits();
  return false;
}

bool endSessionQuestionOpen = false;

// Log-off, shutdown or an installer's restart: unsaved edits get the page's
// own question while the session waits, with a reason the system can show.
LRESULT onQueryEndSession(HWND window) {
  if (endSessionQuestionOpen) return FALSE;  // asked again while the question is up
  if (!pageHasUnsavedEdits()) return TRUE;
  ShutdownBlockReasonCreate(window,
                            currentPage == 0 ? L"Có mẫu chưa lưu" : L"Có tài khoản QR chưa lưu");
  // Another question or dialog is up: the user finishes that one first.
  if (modalUiOpen()) return FALSE;
  endSessionQuestionOpen = true;
  const bool mayEnd = pageLeaveCheck();
  endSessionQuestionOpen = false;
  ShutdownBlockReasonDestroy(window);
  return mayEnd ? TRUE : FALSE;
}

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT themed = 0;
  if (themeMessage(window, message, wParam, lParam, &themed)) return themed;
  if (taskbarCreatedMessage != 0 && message == taskbarCreatedMessage) {
    addTrayIcon(window, false);
    return 0;
  }
  switch (message) {
    case WM_PAINT:
      paintMainWindow(window);
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlID != 200) break;
      item->itemHeight = static_cast<UINT>(scaled(68));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != 200) break;
      drawTemplateItem(*item);
      return TRUE;
    }
    case WM_CLOSE:
      if (pageLeaveCheck()) {
        ShowWindow(window, SW_HIDE);  // only the tray menu ends the program
        focusGeneration.fetch_add(1);
      }
      return 0;
    case WM_DESTROY:
      releaseQrPreview();  // while its picture control still exists
      runFlag.exchange(0);
      removeTrayIcon();
      if (const DWORD hook = hookThreadId.load()) PostThreadMessageW(hook, WM_QUIT, 0, 0);
      PostQuitMessage(0);
      return 0;
    case WM_QUERYENDSESSION:
      return onQueryEndSession(window);
    case WM_ENDSESSION:
      ShutdownBlockReasonDestroy(window);
      // The session ends now (the user may have chosen to end it while a
      // question was still open: its edits stay unsaved). The usual exit:
      // tray icon removed, worker threads stopped and joined.
      if (wParam) DestroyWindow(window);
      return 0;
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case msgTrayCallback:
      onTrayCallback(window, lParam);
      return 0;
    case msgStateChanged:
      refreshTrayIcon();
      return 0;
    case msgNotice: {
      const std::unique_ptr<std::wstring> text = takeNotice(lParam);
      if (text) askUser(*text, L"Quillmar", MB_OK | MB_ICONINFORMATION);
      return 0;
    }
    case msgExpandTemplate:
      if (auto request = takePayload<PasteRequest>(msgExpandTemplate, lParam))
        preparePaste(request.release());
      return 0;
    case msgOpenPicker: {
      if (const auto record = takePayload<FocusRecord>(msgOpenPicker, lParam))
        openTemplatePicker(*record);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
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

HWND addPageControl(int page, const ControlRow& row) {
  HWND control = createControl(mainWindow.load(), row);
  pages[page].push_back(control);
  if (page != 0) ShowWindow(control, SW_HIDE);
  // A page's labels lie on its card unless their row says otherwise.
  if (row.role == Role::plain && std::wstring_view(row.cls) == L"STATIC")
    setRole(control, Role::card);
  return control;
}

HWND addPageLabel(int page, const wchar_t* text, int y, int height) {
  return addPageControl(page, {0, L"STATIC", text, 0, 234, y, 610, height});
}

const std::vector<HWND>& pageControls(int page) { return pages[page]; }

void switchPage(int page) {
  currentPage = page;
  for (int i = 0; i < kPageCount; ++i)
    for (HWND control : pages[i]) ShowWindow(control, i == page ? SW_SHOW : SW_HIDE);
  SetWindowTextW(pageTitle, kHeadings[page].title);
  SetWindowTextW(pageSubtitle, kHeadings[page].subtitle);
  setStatus(L"");
  if (page == 4 || page == 5) refreshSettingsTexts();
  if (page == 1) showQrPage();
  if (page == 0) {
    showWindow(mainControl(200), templateListHasItems());
    loadEditor();
  }
  HWND main = mainWindow.load();
  InvalidateRect(main, nullptr, TRUE);
  for (const SidebarEntry& entry : kSidebar)
    setSelected(mainControl(entry.row.id), entry.page == page);
}

bool pageLeaveCheck() {
  if (currentPage == 0) return confirmLeaveTemplate();
  if (currentPage == 1) return qrPageLeaveCheck();
  return true;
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
  constexpr DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, scaled(kClientWidth), scaled(kClientHeight)};
  AdjustWindowRect(&frame, style, FALSE);
  const std::wstring title = std::wstring(L"Quillmar Revuzeverar • Windows Beta ") + kVersionW;
  HWND window = CreateWindowExW(0, kMainWindowClass, title.c_str(), style, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, nullptr);
  if (!window) {
    debugOutput(L"CreateWindowExW of the main window failed");
    return nullptr;
  }
  mainWindow.store(window);
  buildAllControls(window);
  installFormTheme();
  refreshTemplateList();
  selectFirstListedTemplate();
  selectCurrentInList();
  loadEditor();
  applyWindowTheme(window);
  return window;
}

void releaseMainWindowResources() { releaseTheme(); }

}  // namespace quillmar
