// The one generic modal dialog (labelled text fields and check boxes with an
// OK button of the caller's choosing and "Hủy"), and the file dialogs.
// UI thread only.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

struct FormField {
  std::wstring label;
  std::wstring value;  // check box: "1" ticked, anything else not; written back "1"/"0"
  bool isCheckBox = false;
  bool multiLine = false;  // ignored for check boxes
  bool readOnly = false;   // ignored for check boxes
  // Not empty: a drop-down list of these lines instead of a text box; `value`
  // is the line chosen first (none when it is not one of them).
  std::vector<std::wstring> choices;

  // A single-line field may read its text back as it is typed: the line under
  // it shows `text`, and OK keeps the form open (with the focus on the field)
  // while `ok` is false. Such a field takes 40 more pixels of height.
  struct Check {
    bool ok = true;
    std::wstring text;
  };
  std::function<Check(const std::wstring& value)> check;
};

// Client size of the form at 96 DPI for these fields and note.
SIZE formClientSize96(std::span<const FormField> fields, std::wstring_view note);

// Shows the form modally (main window disabled, modalFormOpen set; the main
// window gets back the enabled state it had), centred on the monitor of
// `target` (the window the form works for; the main window when null) at
// that monitor's scale. Returns
// true only when the user confirmed with OK; the caller's values are then
// replaced by the edited ones. Esc, "Hủy", the close box or a quit request
// return false and leave `fields` as they were (a quit request is passed on to
// the caller's message loop). Enter in a read-only multi-line box presses OK
// and Esc in any multi-line box "Hủy", as everywhere else in the form. Raises "Khong mo duoc cua so
// nhap lieu" when the system cannot make the window.
bool runFormDialog(std::wstring_view title, std::vector<FormField>& fields,
                   std::wstring_view okText, std::wstring_view note, HWND target = nullptr);

struct FileFilter {
  std::wstring description;  // "Ảnh PNG, JPG, BMP, TIFF"
  std::wstring patterns;     // "*.png;*.jpg"
};
enum class FileDialogKind { open, save };

// The system's open or save dialog, owned by the main window. Save proposes
// "Quillmar-sao-luu.quillmar.json" and asks before overwriting; open needs an
// existing file. Empty path when the user cancels.
std::filesystem::path askFilePath(FileDialogKind kind, std::span<const FileFilter> filters,
                                  std::wstring_view defaultExtension);

}  // namespace quillmar
