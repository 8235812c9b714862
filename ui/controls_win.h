// Typed wrappers for the control messages the windows use.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>

#include "library/text_encoding.h"

namespace quillmar {

inline std::wstring windowText(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)), L'\0');
  if (!text.empty()) {
    const int copied = GetWindowTextW(control, text.data(), static_cast<int>(text.size() + 1));
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  }
  return text;
}

inline void setWindowText(HWND control, std::wstring_view text) {
  const std::wstring terminated(text);
  SetWindowTextW(control, terminated.c_str());
}

inline void showWindow(HWND control, bool visible) {
  ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

inline void editSetCue(HWND edit, const wchar_t* cue) {
  SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cue));
}
inline void editSetLimit(HWND edit, int units) { SendMessageW(edit, EM_LIMITTEXT, units, 0); }
// Replaces the selection (the caret when empty); undoable.
inline void editReplaceSelection(HWND edit, std::wstring_view text) {
  const std::wstring terminated(text);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(terminated.c_str()));
}

inline void listReset(HWND list) { SendMessageW(list, LB_RESETCONTENT, 0, 0); }
inline void listAdd(HWND list, std::wstring_view text) {
  const std::wstring terminated(text);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(terminated.c_str()));
}
inline int listSelection(HWND list) {
  return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
}
inline void listSelect(HWND list, int position) { SendMessageW(list, LB_SETCURSEL, position, 0); }

inline void comboAdd(HWND combo, std::wstring_view text) {
  const std::wstring terminated(text);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(terminated.c_str()));
}

inline std::wstring className(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

}  // namespace quillmar

namespace quillmar {

// The program's UTF-16 strings as the system's wide strings (back: fromWide,
// library/text_encoding.h).
inline std::wstring toWide(std::u16string_view text) { return {text.begin(), text.end()}; }
// UTF-8 (file contents, messages) for the system; invalid UTF-8 gives empty text.
inline std::wstring wideFromUtf8(std::string_view text) { return toWide(utf8ToUtf16(text)); }

}  // namespace quillmar
