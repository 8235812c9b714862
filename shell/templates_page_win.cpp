#include "shell/templates_page.h"

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "base/owners_win.h"
#include "dialogs/fill_in.h"
#include "library/data_folder.h"
#include "library/pictures.h"
#include "library/placeholders.h"
#include "library/template_model.h"
#include "library/text_encoding.h"
#include "shell/page.h"
#include "shell/templates_page_decisions.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/dpi.h"
#include "ui/form_dialog.h"
#include "ui/main_window_services.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

// Static labels that never change use id 0 in the table below; the ids here are the ones the code
// looks up or handles.
enum TemplatesId : int {
  kList = 200,
  kTitle = 201,
  kTrigger = 202,
  kText = 203,
  kSave = 204,
  kSearch = 411,
  kCount = 560,
  kPictureStatus = 561,
  kHotkey = 562,
  kQrOption = 563,
  kMore = 564,
  kSearchLabel = 565,
  kAddPicture = 305,
  kNew = 306,
  kInsertPlaceholder = 412,
  kPreview = 413,
  kDeleteCurrent = 205,  // the "Xóa mẫu…" entry of the picture menu, also as a command
};

constexpr DWORD kButton = WS_TABSTOP;
constexpr DWORD kLine = WS_TABSTOP | ES_AUTOHSCROLL;
// ES_WANTRETURN lets Enter start a new line in the text instead of pressing a default button.
constexpr DWORD kMultiLine =
    WS_VSCROLL | WS_TABSTOP | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE;
// LBS_HASSTRINGS makes the owner-drawn list keep its item texts, and LBS_NOTIFY is what makes it
// send LBN_SELCHANGE to onCommand.
constexpr DWORD kListStyle =
    WS_VSCROLL | WS_TABSTOP | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED | LBS_NOTIFY;

// Creation order is the Tab order.
constexpr ControlRow kControls[] = {
    {kSearchLabel, L"STATIC", L"Tìm mẫu", 0, 218, 106, 186, 18, Role::window},
    {kSearch, L"EDIT", L"", kLine, 226, 132, 170, 20},
    {kCount, L"STATIC", L"0 mẫu", 0, 218, 176, 130, 20, Role::window},
    {kNew, L"BUTTON", L"+ Thêm mẫu", kButton, 218, 548, 186, 34, Role::primary},
    {kList, L"LISTBOX", L"", kListStyle, 216, 204, 192, 324, Role::list},
    {0, L"STATIC", L"Tên mẫu", 0, 454, 135, 230, 20},
    {kTitle, L"EDIT", L"", kLine, 462, 169, 278, 22},
    {kMore, L"BUTTON", L"…", kButton, 800, 148, 40, 32},
    {0, L"STATIC", L"Nội dung trả lời", 0, 454, 220, 230, 20},
    {kInsertPlaceholder, L"BUTTON", L"+ Chèn biến", kButton, 736, 212, 104, 30},
    {kText, L"EDIT", L"", kMultiLine, 462, 260, 370, 138},
    {kAddPicture, L"BUTTON", L"+ Thêm ảnh", kButton, 454, 422, 110, 30},
    {kQrOption, L"BUTTON", L"QR chuyển khoản", kButton, 574, 422, 150, 30},
    {kPictureStatus, L"STATIC", L"Chưa đính kèm ảnh", 0, 454, 465, 376, 20},
    {0, L"STATIC", L"Mã gõ + Space", 0, 454, 510, 170, 18},
    {kTrigger, L"EDIT", L"", kLine, 462, 544, 152, 20},
    {0, L"STATIC", L"Phím tắt", 0, 654, 510, 180, 18},
    {kHotkey, L"BUTTON", L"Chưa gán ▾", kButton, 654, 538, 186, 32},
    {kPreview, L"BUTTON", L"Xem trước", kButton, 634, 586, 96, 32},
    {kSave, L"BUTTON", L"Lưu mẫu", kButton, 744, 586, 110, 32, Role::primary},
};

// Everything the page remembers between messages.
struct TemplatesPageState {
  int index = 0;            // its place in the frame's table
  // May name a template the search has filtered out; the editor keeps it while no line is
  // highlighted.
  std::size_t current = 0;  // library index of the template in the editor
  // Library indices shown by the list box, position by position.
  std::vector<std::size_t> filtered;
  // Its picture, QR flag and hotkey are live edits, but its texts are not: combine it with
  // editorTexts() before using it as the current content.
  Snippet draft;  // the editor's template, texts as last loaded
  // Folded texts of the live list, made again whenever another list becomes
  // live (holding the list keeps its address from being reused).
  SearchIndex searchIndex;
  std::shared_ptr<const SnippetList> indexedList;
};
TemplatesPageState state;

HWND control(int id) { return mainControl(id); }

// Message texts arrive as UTF-8 and are widened for the box. A kind other than error or
// information shows no icon.
void showMessage(const EditorMessage& message) {
  const UINT icon = message.icon == MessageIcon::error         ? MB_ICONERROR
                    : message.icon == MessageIcon::information ? MB_ICONINFORMATION
                                                               : 0;
  askUser(wideFromUtf8(message.text), wideFromUtf8(message.caption), MB_OK | icon);
}

EditorTexts editorTexts() {
  return {fromWide(controlText(kTitle)), fromWide(controlText(kTrigger)),
          fromWide(controlText(kText))};
}

// Returns a copy, so it stays good when another list becomes live. An index past the end, such as
// 3 in a list of 3, gives an empty Snippet instead of a bad access.
Snippet storedCurrent() {
  const auto list = liveSnippets();
  return state.current < list->size() ? (*list)[state.current] : Snippet{};
}

void afterOptionChange() {
  refreshEditorOptions();
  setStatus(wideFromUtf8(pictureStatusText(state.draft)));
}

}  // namespace

namespace {

void buildTemplatePage(int page) {
  // Must be kept, since refreshTemplateList compares it with currentPage() before showing the list
  // box.
  state.index = page;
  for (const ControlRow& row : kControls) addPageControl(page, row);
  // The same 68 as in measureListItem, and the two lines drawn by drawTemplateItem have to fit in
  // it, so change them together.
  SendMessageW(control(kList), LB_SETITEMHEIGHT, 0, scaled(68));
  editSetCue(control(kSearch), L"Tìm tên, mã, nội dung…");
  editSetCue(control(kText), L"Nhập nội dung anh muốn dùng lại…");
  editSetCue(control(kTrigger), L"Ví dụ: ;baogia");
  editSetLimit(control(kTitle), 100);
  editSetLimit(control(kText), 100000);
  editSetLimit(control(kTrigger), 64);
}

}  // namespace

// Fills the list box from the live library and the search text. It leaves the current template and
// the draft alone, so it may run while the user is editing.
void refreshTemplateList() {
  HWND list = control(kList);
  // Stops painting while the items are removed and added again, which would flicker.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  listReset(list);
  const std::u16string query = fromWide(controlText(kSearch));
  std::vector<std::u16string> titles;
  const auto live = liveSnippets();
  // Compares the pointers, not the contents: typing in the search box reuses the folded texts, and
  // only a new list object makes them again.
  if (live != state.indexedList) {
    state.searchIndex = buildSearchIndex(*live);
    state.indexedList = live;
  }
  // The list box items are added in exactly this order, because selection and drawing turn a list
  // position into a library index through this vector.
  state.filtered = filterTemplates(state.searchIndex, query);
  titles.reserve(state.filtered.size());
  for (std::size_t index : state.filtered) titles.push_back(listTitle((*live)[index]));
  // Reserves memory for the items in advance, at an estimated 32 bytes per title: 50 titles ask
  // for 1600 bytes. Longer titles still fit, as the list box grows when needed.
  SendMessageW(list, LB_INITSTORAGE, titles.size(), titles.size() * 32);
  // Item texts serve accessibility: the owner-drawn item shows the details.
  for (const std::u16string& title : titles) listAdd(list, toWide(title));
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  setControlText(kCount, toWide(countText(state.filtered.size())));
  // Emptying the list box dropped its highlight, so it is set again from the library index.
  selectCurrentInList();
  // Has to follow WM_SETREDRAW, because turning redraw on makes a hidden window visible again. An
  // empty list must stay hidden so that the text from paintEmptyList can be seen.
  showWindow(list, currentPage() == state.index && !state.filtered.empty());
  // Only the list column changes: its line, count and the empty-list text.
  RECT column{scaled(200), scaled(96), scaled(430), scaled(600)};
  InvalidateRect(mainWindow.load(), &column, TRUE);
}

void selectCurrentInList() {
  listSelect(control(kList), listPositionOf(state.filtered, state.current));
}

bool templateListHasItems() { return !state.filtered.empty(); }

// Leaves the current index as it was when nothing is listed, and does not load the editor; the
// caller does that.
void selectFirstListedTemplate() {
  if (!state.filtered.empty()) state.current = state.filtered.front();
}

// Overwrites the edits and the draft without asking, so a caller that must not lose work asks
// confirmLeaveTemplate first.
void loadEditor() {
  state.draft = storedCurrent();
  refreshEditorOptions();
  setControlText(kTitle, toWide(state.draft.title));
  setControlText(kTrigger, toWide(state.draft.trigger));
  setControlText(kText, toWide(state.draft.text));
  setStatus(toWide(editorStatusText(state.draft)));
}

// Touches only the labels that mirror the draft, never the edits, so typed but unsaved texts
// survive.
void refreshEditorOptions() {
  setControlText(kHotkey, toWide(hotkeyButtonText(state.draft.hotkeySlot)));
  setControlText(kQrOption, toWide(qrButtonText(state.draft.dynamicQR)));
  setControlText(kPictureStatus, toWide(pictureStatusLabel(state.draft)));
}

bool saveTemplate() {
  auto prepared = prepareSave(draftWithTexts(state.draft, editorTexts()), state.current);
  if (const auto* refused = std::get_if<EditorMessage>(&prepared)) {
    showMessage(*refused);
    return false;
  }
  const Snippet& candidate = std::get<Snippet>(prepared);
  if (!updateSnippetAt(state.current, candidate)) {
    showMessage(kSaveFailedMessage);
    return false;
  }
  refreshTemplateList();
  state.draft = storedCurrent();  // the saved snippet, with the id a first save gives it
  refreshEditorOptions();
  setControlText(kTitle, toWide(state.draft.title));  // stored composed
  setControlText(kTrigger, toWide(state.draft.trigger));
  setStatus(L"Đã lưu mẫu. Gõ mã + Space để dán; app không tự gửi tin nhắn.");
  return true;
}

bool templateHasUnsavedEdits() { return draftDiffers(storedCurrent(), state.draft, editorTexts()); }

// Yes goes on only if the save succeeds, so a refused template keeps the user in the editor. No
// reloads the stored template, which clears the difference before the caller continues. Cancel
// changes nothing.
bool confirmLeaveTemplate() {
  if (!templateHasUnsavedEdits()) return true;
  const int answer = askUser(
      L"Mẫu đang sửa chưa được lưu. Lưu trước khi tiếp tục?\n\nCó: lưu mẫu. Không: bỏ thay đổi. "
      L"Hủy: tiếp tục sửa.",
      L"Mẫu chưa lưu", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDYES) return saveTemplate();
  if (answer == IDNO) {
    loadEditor();
    return true;
  }
  return false;
}

void onTemplateListSelection() {
  // The position is turned into a library index before the question, because saving there refills
  // the list and the same position could then stand for another template.
  const std::ptrdiff_t chosen = snippetAtPosition(state.filtered, listSelection(control(kList)));
  if (chosen >= 0 && confirmLeaveTemplate()) {
    state.current = static_cast<std::size_t>(chosen);
    selectCurrentInList();
    loadEditor();
    return;
  }
  // The list box has already moved its highlight to the clicked line, so a refusal puts it back on
  // the template still being edited.
  selectCurrentInList();
}

void newTemplate() {
  if (!confirmLeaveTemplate()) return;
  try {
    // The index is taken over only if adding succeeds; after an exception the old template stays
    // in the editor.
    state.current = addSnippet();
  } catch (const std::exception& error) {
    showErrorBox(error);
    return;
  }
  // A leftover search text could hide the new template from the list.
  setControlText(kSearch, L"");
  refreshTemplateList();
  loadEditor();
  SetFocus(control(kTitle));
}

void deleteCurrentTemplate() {
  // Index and id are both noted before the question, since its message loop can run other code
  // that changes the library or the selection.
  const std::size_t asked = state.current;
  const std::string askedId = storedCurrent().id;
  if (askUser(L"Xóa mẫu đang chọn?", L"Xóa mẫu", MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
  // Something else ran while the question was up: delete nothing rather than another template.
  if (!deleteTargetUnchanged(asked, askedId, state.current, *liveSnippets())) return;
  if (!deleteSnippetAt(state.current)) {
    showMessage(kDeleteFailedMessage);
    return;
  }
  // No other index is chosen here: after deleting index 1, the editor loads whatever is at index 1
  // now, or an empty template if that is past the end. Unsaved edits of the deleted template go
  // without a question.
  refreshTemplateList();
  loadEditor();
}

// Changes only the draft; the picture reaches the library with the next save.
void addPictureToDraft() {
  try {
    // Called back by attachPicture when it needs a decision about size; true stands for the user's
    // Yes.
    const auto askShrink = [](PixelSize size) {
      return askUser(wideFromUtf8(shrinkQuestionText(size)), L"Thêm ảnh",
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
    };
    if (!attachPicture(state.draft, askShrink)) return;  // cancelled: status unchanged
  } catch (const std::exception& error) {
    showErrorBox(error);
    return;
  }
  afterOptionChange();
}

void toggleDraftQr() {
  // The attached picture is left in the draft, so switching QR off again brings its label back.
  state.draft.dynamicQR = !state.draft.dynamicQR;
  afterOptionChange();
}

void showPictureMenu() {
  // Starts at 1 because TrackPopupMenu returns 0 when the menu is closed without a choice, which
  // then falls to the default case.
  enum : UINT { kView = 1, kRemove = 2, kDelete = 3 };
  ScopedMenu menu;
  AppendMenuW(menu.get(), MF_STRING, kView, L"Xem ảnh");
  AppendMenuW(menu.get(), MF_STRING, kRemove, L"Bỏ ảnh");
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.get(), MF_STRING, kDelete, L"Xóa mẫu…");
  RECT button{};
  // Gives screen coordinates, which TrackPopupMenu expects. The menu's right edge is lined up with
  // the button's, below it.
  GetWindowRect(control(kMore), &button);
  const UINT chosen =
      static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTALIGN, button.right,
                                       button.bottom, 0, mainWindow.load(), nullptr));
  try {
    switch (chosen) {
      case kView:
        viewPicture(state.draft);
        break;
      case kRemove:
        removePicture(state.draft);
        afterOptionChange();
        break;
      case kDelete:
        deleteCurrentTemplate();
        break;
      default:
        break;
    }
  } catch (const std::exception& error) {
    showErrorBox(error);
  }
  // Also runs after an exception, so the labels match the draft even if an action stopped halfway.
  refreshEditorOptions();
}

void showHotkeyMenu() {
  ScopedMenu menu;
  // A command is the slot plus 1, which keeps 0 free for a closed menu. Command 1 is slot 0,
  // unassigned; command 4 is slot 3 and reads "Ctrl + Alt + 3"; command 10 is slot 9.
  for (UINT command = 1; command <= 10; ++command) {
    const std::u16string label =
        command == 1
            ? u"Chưa gán"
            : u"Ctrl + Alt + " + std::u16string(1, static_cast<char16_t>(u'0' + command - 1));
    const UINT checked = static_cast<int>(command - 1) == state.draft.hotkeySlot ? MF_CHECKED : 0;
    AppendMenuW(menu.get(), MF_STRING | checked, command, toWide(label).c_str());
  }
  RECT button{};
  GetWindowRect(control(kHotkey), &button);
  const int chosen = static_cast<int>(TrackPopupMenu(menu.get(), TPM_RETURNCMD, button.left,
                                                     button.bottom, 0, mainWindow.load(), nullptr));
  if (chosen >= 1) {
    const int slot = chosen - 1;
    // A refused slot shows the message and leaves the draft's old one in place. An accepted slot
    // is only in the draft until the template is saved.
    if (auto taken = checkHotkeySlot(slot, state.current))
      showMessage(*taken);
    else
      state.draft.hotkeySlot = slot;
  }
  refreshEditorOptions();
}

void insertPlaceholderIntoText() {
  std::vector<FormField> fields(1);
  fields[0].label = L"Tên biến (ví dụ ten_khach, ma_don)";
  fields[0].value = L"ten_khach";
  // The kinds of field beyond a plain name, each with an example to copy.
  constexpr wchar_t kKinds[] =
      L"Tự điền: ngay, ngay+1, gio, thu, clipboard. Có sẵn: ten_khach=anh/chị. "
      L"Danh sách: size:S|M|L. Nhãn: ten_khach#Tên khách";
  if (!runFormDialog(L"Chèn chỗ điền thông tin", fields, L"Chèn", kKinds)) return;
  const std::u16string name = fromWide(fields[0].value);
  if (!isPlaceholderBody(utf16ToUtf8(name))) {
    askUser(L"Tên biến bắt đầu bằng chữ, chỉ dùng chữ không dấu, số và dấu gạch dưới.", L"Tên biến",
            MB_OK);
    return;
  }
  HWND text = control(kText);
  editReplaceSelection(text, L"{" + toWide(name) + L"}");
  SetFocus(text);
}

// Uses the text as typed and the draft's QR flag, so a preview needs no save.
void previewDraft() { previewTemplate(fromWide(controlText(kText)), state.draft.dynamicQR); }

void afterLibraryImported() {
  // The old index belonged to the replaced library. It is reset before the list and the editor
  // read it, and no question about unsaved edits is asked here.
  state.current = 0;
  refreshTemplateList();
  loadEditor();
}

void drawTemplateItem(const DRAWITEMSTRUCT& item) {
  // Windows sends item -1 when an empty list box has the focus; there is nothing to draw then.
  if (static_cast<int>(item.itemID) < 0) return;
  const std::ptrdiff_t index = snippetAtPosition(state.filtered, static_cast<int>(item.itemID));
  const auto live = liveSnippets();
  // A paint can come after the library changed but before the list was refilled, so an index from
  // the filter may lie past the end of the live list.
  if (index < 0 || static_cast<std::size_t>(index) >= live->size()) return;
  const Snippet& snippet = (*live)[static_cast<std::size_t>(index)];
  const Palette& palette = currentPalette();
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  // The whole row is filled first, because the rounded shape leaves its corners and the gap
  // between rows uncovered.
  FillRect(dc, &item.rcItem, windowBrush());
  RECT shrunk = item.rcItem;
  InflateRect(&shrunk, -scaled(1), -scaled(3));
  const Rgb back = selected ? palette.accentBack : palette.window;
  roundRectPx(dc, shrunk, back, back, scaled(8));

  ScopedSelect font(dc, baseFont());
  SetBkMode(dc, TRANSPARENT);
  // Unscaled, the first line spans 8 to 28 below the top of the shape and the second, moved down
  // by 22, spans 30 to 50. The shape is 68 - 2 * 3 = 62 high, so both fit.
  RECT line{shrunk.left + scaled(10), shrunk.top + scaled(8), shrunk.right - scaled(8),
            shrunk.top + scaled(8) + scaled(20)};
  constexpr UINT kLineFormat = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
  SetTextColor(dc, colorOf(selected ? palette.accent : palette.text));
  const std::wstring first = toWide(listTitle(snippet));
  DrawTextW(dc, first.c_str(), static_cast<int>(first.size()), &line, kLineFormat);
  OffsetRect(&line, 0, scaled(22));
  SetTextColor(dc, colorOf(palette.muted));
  const std::wstring second = toWide(listSecondLine(snippet));
  DrawTextW(dc, second.c_str(), static_cast<int>(second.size()), &line, kLineFormat);
  // DrawFocusRect inverts pixels, so drawing it twice would erase it; the full repaint above gives
  // it a fresh ground each time.
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &shrunk);
}

namespace {

// The search box and the list also send other notifications, such as focus changes, so their codes
// are checked. The other ids act on any code.
void onCommand(int id, int code) {
  switch (id) {
    case kSearch:
      if (code == EN_CHANGE) refreshTemplateList();
      break;
    case kList:
      if (code == LBN_SELCHANGE) onTemplateListSelection();
      break;
    case kSave:
      saveTemplate();
      break;
    case kDeleteCurrent:
      deleteCurrentTemplate();
      break;
    case kAddPicture:
      addPictureToDraft();
      break;
    case kNew:
      newTemplate();
      break;
    case kInsertPlaceholder:
      insertPlaceholderIntoText();
      break;
    case kPreview:
      previewDraft();
      break;
    case kHotkey:
      showHotkeyMenu();
      break;
    case kQrOption:
      toggleDraftQr();
      break;
    case kMore:
      showPictureMenu();
      break;
    default:
      break;
  }
}

// The same ids as the cases of onCommand; a new command needs both. The title, trigger and text
// edits are absent because their contents are read only when needed.
constexpr int kCommands[] = {kDeleteCurrent,     kSearch,  kList,   kSave,     kAddPicture, kNew,
                             kInsertPlaceholder, kPreview, kHotkey, kQrOption, kMore};
constexpr Card kCards[] = {{{434, 110, 864, 574}, Surface::card, 18}};

// The first fill highlights index 0, which may not be listed. The first listed template then
// becomes current, so the highlight is set again before the editor loads it.
void onStart() {
  refreshTemplateList();
  selectFirstListedTemplate();
  selectCurrentInList();
  loadEditor();
}

// Reloads the editor from the library, so unsaved edits do not survive a new showing of the page;
// the onLeave entry is where the user is asked about them.
void onShow() {
  showWindow(control(kList), templateListHasItems());
  loadEditor();
}

// The list column's text when no template is listed.
void paintEmptyList(HDC dc) {
  // Nothing to paint over: with items present the list box itself covers this area.
  if (templateListHasItems()) return;
  ScopedSelect font(dc, baseFont());
  SetTextColor(dc, colorOf(currentPalette().muted));
  SetBkMode(dc, TRANSPARENT);
  RECT empty{scaled(222), scaled(220), scaled(396), scaled(320)};
  DrawTextW(dc, L"Chưa có mẫu phù hợp.\nTạo mẫu mới hoặc đổi từ khóa.", -1, &empty,
            DT_WORDBREAK | DT_NOPREFIX);
}

// False leaves the message to others, as this item belongs to another control; drawListItem
// follows the same rule.
bool measureListItem(MEASUREITEMSTRUCT& item) {
  if (item.CtlID != kList) return false;
  item.itemHeight = static_cast<UINT>(scaled(68));
  return true;
}

bool drawListItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID != kList) return false;
  drawTemplateItem(item);
  return true;
}

}  // namespace

// The functions above in unnamed namespaces are reached from outside only through this table.
const Page templatesPage{
    .sidebar = {400, L"Mẫu trả lời", 0xE8F2, 112, 36},
    .title = L"Mẫu trả lời",
    .subtitle = L"Soạn một lần, dùng lại mỗi ngày.",
    .commands = kCommands,
    .cards = kCards,
    .build = buildTemplatePage,
    .onCommand = onCommand,
    .onStart = onStart,
    .onShow = onShow,
    .hasUnsavedEdits = templateHasUnsavedEdits,
    .onLeave = confirmLeaveTemplate,
    .unsavedReason = L"Có mẫu chưa lưu",
    .paint = paintEmptyList,
    .measureItem = measureListItem,
    .drawItem = drawListItem,
    .onLibraryReplaced = afterLibraryImported,
};

}  // namespace quillmar
