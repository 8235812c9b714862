// Texts of the typing-settings and application pages, from the current state.
#pragma once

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

// The texts of the option buttons, named by the option they show.
struct SettingsTexts {
  std::u16string telex;             // 520
  std::u16string vni;               // 521
  std::u16string modern;            // 522
  std::u16string old;               // 523
  std::u16string restore;           // 524
  std::u16string startWithWindows;  // 530
  bool operator==(const SettingsTexts&) const = default;
};
SettingsTexts settingsTexts(const SettingsState& state);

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
