// The template picker (Ctrl+Alt+K): a search box over a snapshot of the
// library, a result list, "Dán" and "Hủy". The list decisions are plain
// functions; the window is in picker_win.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

struct FocusRecord;

// A list line: title, four spaces, trigger code.
std::u16string pickerLine(const Snippet& snippet);

// The list position after Up (-1) or Down (+1) on a list of `count` lines:
// one step, clamped to the first and last line; with nothing selected either
// key selects the first line. -1 for an empty list.
int movePickerSelection(int current, int count, int step);

// UI thread, on msgOpenPicker: shows the picker modally for the window that
// was active at the hotkey (centred on its monitor, at that monitor's scale), then pastes the
// chosen template there through preparePaste. Returns at once while a form dialog, the picker or a
// modal box of the program is open (modalUiOpen). Raises "Khong mo duoc cua so tim mau" when the
// system cannot make the window.
void openTemplatePicker(const FocusRecord& target);

}  // namespace quillmar
