#include "ui/form_dialog.h"

#include <commdlg.h>

#include <memory>
#include <stdexcept>

#include "state/shared_state.h"
#include "ui/control_table.h"
#include "ui/controls_win.h"
#include "ui/dialog_scale.h"
#include "ui/modal_win.h"
#include "ui/theme.h"

namespace quillmar {
namespace {

constexpr wchar_t formClass[] = L"QuillmarForm";
// Control ids carry the field index: field 3 has its value control at 103 and its read-back line
// at 303. formProc subtracts firstValueId to get back to the field, so other controls must stay
// out of that range.
constexpr int firstValueId = 100;
constexpr int firstCheckLineId = 300;
constexpr int checkLineHeight = 40;  // two lines of the base font
constexpr DWORD formStyle = WS_CAPTION | WS_SYSMENU;

// The window keeps a bare pointer to this record, so it must outlive the window. `fields` is the
// form's own copy, which is why a cancelled form changes nothing for the caller. valueControls and
// checkLines run parallel to it, one entry per field in the same order.
struct FormState {
  FormState(const std::vector<FormField>& initial, SIZE client96)
      : fields(initial), scale(formStyle, client96) {}
  std::vector<FormField> fields;
  DialogScale scale;
  std::vector<HWND> valueControls;
  std::vector<HWND> checkLines;  // per field; null for fields without a check
  bool closed = false;
  bool accepted = false;
};

// The field's read-back line from its current text; false when refused.
bool readBack(FormState& state, size_t i) {
  const FormField::Check result = state.fields[i].check(windowText(state.valueControls[i]));
  setWindowText(state.checkLines[i], result.text);
  return result.ok;
}

LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  // The state pointer arrives with this message. Messages sent before it find a null pointer,
  // hence the tests of `state` below.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  LRESULT themed = 0;
  if (themeMessage(window, message, wParam, lParam, &themed)) return themed;
  auto* state = reinterpret_cast<FormState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state && message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) try {
      const size_t i = static_cast<size_t>(LOWORD(wParam) - firstValueId);
      // An id below 100 gives a negative difference that becomes a huge size_t, so one comparison
      // rejects both ends. It also skips a field whose entry createControls has not added yet.
      if (i < state->checkLines.size() && state->checkLines[i]) readBack(*state, i);
      return 0;
    } catch (...) {
      return 0;  // the line keeps what it said
    }
  if (state && message == WM_COMMAND && LOWORD(wParam) == IDOK) try {
      // All checks pass before any value is collected. The first refused field takes the focus,
      // and the fields after it are not checked on this attempt.
      for (size_t i = 0; i < state->fields.size(); ++i) {
        if (state->checkLines[i] && !readBack(*state, i)) {
          SetFocus(state->valueControls[i]);
          MessageBeep(MB_ICONWARNING);
          return 0;  // refused: the form stays
        }
      }
      // This writes to the form's copy; if reading a value throws halfway, `accepted` stays false
      // and the partly updated copy is dropped.
      for (size_t i = 0; i < state->fields.size(); ++i) {
        HWND control = state->valueControls[i];
        if (state->fields[i].isCheckBox) {
          state->fields[i].value =
              SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"1" : L"0";
        } else {
          state->fields[i].value = windowText(control);
        }
      }
      state->closed = state->accepted = true;
      return 0;
    } catch (...) {
      state->closed = true;  // out of memory reading a value: the form ends as cancelled
      return 0;
    }
  if (state && message == WM_DPICHANGED) {
    // Windows passes the new DPI in wParam and a suggested window rectangle in lParam.
    state->scale.rescale(window, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    return 0;
  }
  if (message == WM_NEXTDLGCTL) {
    // Only dialog windows handle this by default; a multi-line edit sends it
    // for Tab, so the form moves the focus itself (and selects, as Tab does).
    HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                               : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
    if (next) {
      SetFocus(next);
      if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(next, EM_SETSEL, 0, -1);
    }
    return 0;
  }
  // IsDialogMessageW turns Esc into IDCANCEL, so the key ends here too. Only the flag is set;
  // runModal sees it after this message and destroys the window.
  if (state && ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE)) {
    state->closed = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void createControls(HWND dialog, FormState& state, std::wstring_view okText,
                    std::wstring_view note) {
  auto addControl = [&](DWORD exStyle, const wchar_t* cls, std::wstring_view text, DWORD style,
                        int x, int y, int width, int height, int id, Role role = Role::plain) {
    const std::wstring terminated(text);
    return state.scale.add(
        dialog, {id, cls, terminated.c_str(), style, x, y, width, height, role, exStyle});
  };
  constexpr int x = 18, width = 484;
  int y = 16;
  for (size_t i = 0; i < state.fields.size(); ++i) {
    const FormField& field = state.fields[i];
    const int id = firstValueId + static_cast<int>(i);
    if (field.isCheckBox) {
      HWND box =
          addControl(0, L"BUTTON", field.label, WS_TABSTOP | BS_AUTOCHECKBOX, x, y, width, 26, id);
      SendMessageW(box, BM_SETCHECK, field.value == L"1" ? BST_CHECKED : BST_UNCHECKED, 0);
      state.valueControls.push_back(box);
      state.checkLines.push_back(nullptr);
      y += 30;
      continue;
    }
    addControl(0, L"STATIC", field.label, 0, x, y, width, 20, 0);
    if (!field.choices.empty()) {
      // The height includes the list that drops down.
      HWND box = addControl(0, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, x,
                            y + 22, width, 220, id);
      for (const std::wstring& choice : field.choices) {
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.c_str()));
      }
      // Exact and case-sensitive: "m" is not the line "M".
      LRESULT chosen = CB_ERR;
      for (size_t c = 0; c < field.choices.size(); ++c)
        if (chosen == CB_ERR && field.choices[c] == field.value) chosen = static_cast<LRESULT>(c);
      SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
      state.valueControls.push_back(box);
      state.checkLines.push_back(nullptr);
      y += 58;
      continue;
    }
    DWORD style = field.multiLine
                      ? WS_VSCROLL | WS_TABSTOP | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE
                      : WS_TABSTOP | ES_AUTOHSCROLL;
    if (field.readOnly) style |= ES_READONLY;
    HWND edit = addControl(WS_EX_CLIENTEDGE, L"EDIT", field.value, style, x, y + 22, width,
                           field.multiLine ? 118 : 28, id);
    SendMessageW(edit, EM_SETLIMITTEXT, field.multiLine ? 100000 : 2000, 0);
    state.valueControls.push_back(edit);
    y += field.multiLine ? 152 : 58;
    HWND line = nullptr;
    if (field.check && !field.multiLine) {
      line = addControl(0, L"STATIC", L"", SS_NOPREFIX, x, y - 4, width, 38,
                        firstCheckLineId + static_cast<int>(i));
      y += checkLineHeight;
    }
    state.checkLines.push_back(line);
    if (line && !field.value.empty()) readBack(state, i);
  }
  if (!note.empty()) {
    addControl(0, L"STATIC", note, 0, x, y, width, 44, 0);
    y += 48;
  }
  addControl(0, L"BUTTON", okText, WS_TABSTOP | BS_DEFPUSHBUTTON, 298, y + 8, 98, 30, IDOK,
             Role::primary);
  addControl(0, L"BUTTON", L"Hủy", WS_TABSTOP, 404, y + 8, 98, 30, IDCANCEL);
}

}  // namespace

SIZE formClientSize96(std::span<const FormField> fields, std::wstring_view note) {
  // The fixed part is the 16 top margin, 8 above the buttons, 30 for the buttons and 18 below. One
  // checked single-line field with a note makes 72 + 58 + 40 + 48 = 218.
  LONG height = 72;
  for (const FormField& field : fields) {
    height += field.isCheckBox ? 30 : field.multiLine ? 152 : 58;
    if (field.check && !field.isCheckBox && !field.multiLine) height += checkLineHeight;
  }
  if (!note.empty()) height += 48;
  return {520, height};
}

bool runFormDialog(std::wstring_view title, std::vector<FormField>& fields,
                   std::wstring_view okText, std::wstring_view note, HWND target) {
  // Without its class the form cannot exist: that is not a Cancel.
  if (!registerModalClass(formClass, formProc))
    throw std::runtime_error("Khong mo duoc cua so nhap lieu");
  FormState state(fields, formClientSize96(fields, note));
  HWND owner = mainWindow.load();
  const Box place = state.scale.open(target).window;

  std::wstring caption(title);
  HWND dialog =
      CreateWindowExW(0, formClass, caption.c_str(), formStyle, place.left, place.top, place.width,
                      place.height, owner, nullptr, GetModuleHandleW(nullptr), &state);
  if (!dialog) throw std::runtime_error("Khong mo duoc cua so nhap lieu");
  state.scale.fitClient(dialog);
  createControls(dialog, state, okText, note);

  applyTitleBarTheme(dialog);
  // A multi-line box takes every key it gets; a read-only one has no use for
  // Enter, and none needs Esc, so those do what the buttons say.
  auto formKey = [&](const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE))
      return false;
    for (size_t i = 0; i < state.fields.size(); ++i) {
      const FormField& field = state.fields[i];
      if (msg.hwnd != state.valueControls[i] || !field.multiLine || field.isCheckBox) continue;
      if (msg.wParam == VK_RETURN && !field.readOnly) return false;
      PostMessageW(dialog, WM_COMMAND, msg.wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
      return true;
    }
    return false;
  };
  runModal(
      dialog, owner, state.valueControls.empty() ? nullptr : state.valueControls.front(),
      [&] { return state.closed; }, formKey);
  if (owner) SetForegroundWindow(owner);

  if (state.accepted) fields = std::move(state.fields);
  return state.accepted;
}

std::filesystem::path askFilePath(FileDialogKind kind, std::span<const FileFilter> filters,
                                  std::wstring_view defaultExtension) {
  // The system wants description and pattern pairs, each ended by a null, and one more null after
  // the last: "Images\0*.png\0\0".
  std::wstring filter;
  for (const FileFilter& f : filters) {
    filter.append(f.description).push_back(L'\0');
    filter.append(f.patterns).push_back(L'\0');
  }
  filter.push_back(L'\0');
  std::wstring extension(defaultExtension);
  std::wstring buffer(32768, L'\0');

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = mainWindow.load();
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  BOOL chosen;
  if (kind == FileDialogKind::save) {
    constexpr std::wstring_view initial = L"Quillmar-sao-luu.quillmar.json";
    // Replaces exactly as many characters as it writes, so the buffer keeps its size and
    // ofn.lpstrFile stays valid.
    buffer.replace(0, initial.size(), initial);
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    chosen = GetSaveFileNameW(&ofn);
  } else {
    ofn.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    chosen = GetOpenFileNameW(&ofn);
  }
  // Zero means a cancel or a failure of the dialog; both come back as an empty path.
  if (!chosen) return {};
  // c_str stops at the first null; converting the whole buffer would carry its unused tail into
  // the path.
  return std::filesystem::path(buffer.c_str());
}

}  // namespace quillmar
