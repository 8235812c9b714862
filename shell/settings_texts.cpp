#include "shell/settings_texts.h"

namespace quillmar {

std::array<std::u16string, 6> settingsTexts(const SettingsState& s) {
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

std::u16string startCommand(std::u16string_view executable) {
  std::u16string command(u"\"");
  command.append(executable).append(u"\" --background");
  return command;
}

std::u16string versionLine(std::u16string_view version) {
  return u"Quillmar Revuzeverar · Windows Beta " + std::u16string(version);
}

std::u16string authorLine(std::u16string_view author) {
  return u"Tác giả: " + std::u16string(author);
}

}  // namespace quillmar
