// Texts of the typing-settings and application pages, from the current state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// Reads a text through a system call that fills a buffer of `size` units the
// way GetModuleFileNameW does: the length written when it fits, `size` when it
// had to cut (0 on failure). The buffer doubles from 260 units until the text
// fits, up to 32768 units (longer than any Windows path). Empty when it never fit or the
// call failed: a cut text is never returned.
std::u16string readWholeText(const std::function<std::uint32_t(char16_t*, std::uint32_t)>& fill);

std::u16string versionLine(
    std::u16string_view version);  // "Quillmar Revuzeverar · Windows Beta 0.6.0"
std::u16string authorLine(std::u16string_view author);  // "Tác giả: ..."

// The tray tip: "Quillmar Revuzeverar 0.6.0 • Vi • Telex", at most 127 units.
std::u16string trayTip(std::u16string_view version, bool vietnamese, bool vni);

}  // namespace quillmar
