/*
 * Builds the wording of the settings pages, the start command and the tray tip from plain values,
 * without touching windows or the registry. The one system call it depends on, in readWholeText,
 * is passed in as a function.
 */
#include "shell/settings_texts.h"

#include <algorithm>

namespace quillmar {

// In each pair of choices exactly one text carries the mark, because both test the same flag.
SettingsTexts settingsTexts(const SettingsState& s) {
  constexpr std::u16string_view chosen = u"  ·  Đang chọn";
  const std::u16string onText = u"Đang bật — bấm để tắt";
  const std::u16string offText = u"Đang tắt — bấm để bật";
  return {
      s.vni ? std::u16string(u"Telex") : u"Telex" + std::u16string(chosen),
      s.vni ? u"VNI" + std::u16string(chosen) : std::u16string(u"VNI"),
      s.modern ? u"hoà" + std::u16string(chosen) : std::u16string(u"hoà"),
      s.modern ? std::u16string(u"hòa") : u"hòa" + std::u16string(chosen),
      s.restore ? onText : offText,
      s.startWithWindows ? onText : offText,
  };
}

// The quotes keep a path with spaces together as one argument.
std::u16string startCommand(std::u16string_view executable) {
  std::u16string command(u"\"");
  command.append(executable).append(u"\" --background");
  return command;
}

std::u16string readWholeText(const std::function<std::uint32_t(char16_t*, std::uint32_t)>& fill) {
  constexpr std::uint32_t kLongest = 32768;
  // The sizes run 260, 520, 1040 and so on to 16640, then 32768, since the next doubling, 33280,
  // is capped.
  for (std::uint32_t size = 260;; size = std::min(size * 2, kLongest)) {
    std::u16string buffer(size, u'\0');
    const std::uint32_t length = fill(buffer.data(), size);
    if (length == 0) return {};
    // A length equal to the size means the text was cut, so only a smaller one is accepted.
    if (length < size) {
      buffer.resize(length);
      return buffer;
    }
    if (size >= kLongest) return {};
  }
}

std::u16string versionLine(std::u16string_view version) {
  return u"Quillmar Revuzeverar · Windows Beta " + std::u16string(version);
}

std::u16string authorLine(std::u16string_view author) {
  return u"Tác giả: " + std::u16string(author);
}

std::u16string trayTip(std::u16string_view version, bool vietnamese, bool vni) {
  std::u16string tip(u"Quillmar Revuzeverar ");
  tip.append(version).append(u" • ").append(vietnamese ? u"Vi" : u"En");
  tip.append(vni ? u" • VNI" : u" • Telex");
  // Leaves room for the null in the 128-unit tip of the Windows tray icon. A long version pushes
  // out the end of the tip, the typing method first.
  if (tip.size() > 127) tip.resize(127);
  return tip;
}

}  // namespace quillmar
