// Texts of the typing-settings and application pages, from the current state.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quillmar {

struct SettingsState {
  bool vni = false;
  bool modern = true;
  bool restore = true;
  bool startWithWindows = false;
};

// Texts of buttons 520, 521, 522, 523, 524 and 530, in that order.
std::array<std::u16string, 6> settingsTexts(const SettingsState& state);

// The Run value's data: the quoted executable path and " --background".
std::u16string startCommand(std::u16string_view executable);

std::u16string versionLine(
    std::u16string_view version);  // "Quillmar Revuzeverar · Windows Beta 0.6.0"
std::u16string authorLine(std::u16string_view author);  // "Tác giả: ..."

}  // namespace quillmar
