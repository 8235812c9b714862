// A page of the main window as data: the frame (main_window_win.cpp) shows its
// controls, paints its cards, routes the commands of its ids to it and asks it
// before it is left. Every page control is a direct child of the main window,
// listed under its page and shown only while that page is. UI thread only.
#pragma once

#include <windows.h>

#include <span>

#include "ui/control_table.h"
#include "ui/palette.h"

namespace quillmar {

// The pages in sidebar order: the index of each in the frame's table.
enum PageIndex : int {
  kTemplatesPage,
  kQrAccountPage,
  kTextToolPage,
  kBackupPage,
  kTypingPage,
  kApplicationPage,
  kAppRulesPage,
  kPageCount
};

// A rounded rectangle the frame paints under a page's controls (96 DPI).
struct Card {
  RECT rect;
  Surface fill;  // card or field
  int radius;
};

// The page's button in the sidebar (x 12, width 156 at 96 DPI).
struct SidebarEntry {
  int id;
  const wchar_t* text;
  wchar_t glyph;  // of the system's icon font
  int y;
  int height;
};

struct Page {
  SidebarEntry sidebar;
  const wchar_t* title;
  const wchar_t* subtitle;
  std::span<const int> commands;  // control ids whose WM_COMMAND go to onCommand
  std::span<const Card> cards;
  void (*build)(int page);  // creates the controls in Tab order with addPageControl
  void (*onCommand)(int id, int code);
  void (*onStart)() = nullptr;             // once every page is built
  void (*onShow)() = nullptr;              // after a switch to the page
  void (*onDestroy)() = nullptr;           // the window is going, its controls still exist
  bool (*hasUnsavedEdits)() = nullptr;     // what leaving would ask about
  bool (*onLeave)() = nullptr;             // the unsaved question; true when it may be left
  const wchar_t* unsavedReason = nullptr;  // shown by the system when a log-off waits
  void (*paint)(HDC dc) = nullptr;         // over the cards
  // Owner-drawn controls of the page: true when the item is the page's.
  bool (*measureItem)(MEASUREITEMSTRUCT& item) = nullptr;
  bool (*drawItem)(const DRAWITEMSTRUCT& item) = nullptr;
  void (*onLibraryReplaced)() = nullptr;  // an import or a restore changed the whole library
};

// The pages, each defined in its own file.
extern const Page templatesPage;
extern const Page qrAccountPage;
extern const Page textToolPage;
extern const Page backupPage;
extern const Page typingPage;
extern const Page applicationPage;
extern const Page appRulesPage;

// The frame's table: page `index` (a PageIndex). Pages reach one another only
// through it.
const Page& pageAt(int index);
// Asks page `index` its unsaved question; true when it may be left.
bool pageMayBeLeft(int index);
// Tells every page that the whole library was replaced.
void libraryReplaced();

// The page shown now (0 = templates).
int currentPage();
// Records `page` as shown without showing it: for pages tested on a stand-in window.
void markPageShown(int page);

// Creates the control and lists it under `page`; controls of pages other
// than 0 start hidden; labels without a role of their own lie on the card.
HWND addPageControl(int page, const ControlRow& row);
// A card label across the page (x 234, width 610).
HWND addPageLabel(int page, const wchar_t* text, int y, int height);

}  // namespace quillmar
