#include "shell/first_start.h"

#include <algorithm>

namespace quillmar {
namespace {

std::u16string_view withoutFinalBackslash(std::u16string_view path) {
  while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
  return path;
}

// Windows compares paths without letter case; ASCII is what the installer's
// folder and a drive letter differ in.
char16_t folded(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  return c == u'/' ? u'\\' : c;
}

bool samePath(std::u16string_view a, std::u16string_view b) {
  a = withoutFinalBackslash(a);
  b = withoutFinalBackslash(b);
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return folded(x) == folded(y); });
}

}  // namespace

InstallKind installKind(std::u16string_view exeFolder, std::u16string_view installLocation) {
  if (installLocation.empty() || exeFolder.empty()) return InstallKind::portable;
  return samePath(exeFolder, installLocation) ? InstallKind::installed : InstallKind::portable;
}

std::u16string installLine(InstallKind kind, std::u16string_view exeFolder) {
  std::u16string line = kind == InstallKind::installed ? u"Đã cài đặt cho tài khoản này, tại "
                                                       : u"Bản chạy trực tiếp (không cài đặt), từ ";
  line.append(exeFolder);
  return line;
}

bool hidesNewTrayIcons(unsigned long build) { return build >= 22000; }

Balloon welcomeBalloon(bool windows11) {
  Balloon balloon{u"Quillmar chạy trong khay hệ thống",
                  u"Biểu tượng Vi/En ở góc phải thanh tác vụ. Bấm vào nó hoặc Ctrl + Alt + 0 để "
                  u"chuyển Vi / En."};
  if (windows11) {
    balloon.text +=
        u" Để luôn thấy nó: Cài đặt → Cá nhân hoá → Thanh tác vụ → Biểu tượng khay hệ thống "
        u"khác, hoặc kéo nó ra khỏi dấu ^.";
  }
  return balloon;
}

bool shouldIndicateMode(bool optionOn, bool shownVietnamese, bool nowVietnamese) {
  return optionOn && shownVietnamese != nowVietnamese;
}

ScreenPoint indicatorPosition(std::optional<ScreenRect> caret, ScreenRect work, int width,
                              int height, int margin) {
  const auto clampX = [&](int x) { return std::max(work.left, std::min(x, work.right - width)); };
  const auto clampY = [&](int y) { return std::max(work.top, std::min(y, work.bottom - height)); };
  if (caret && caret->left >= work.left && caret->left < work.right && caret->top >= work.top &&
      caret->top < work.bottom) {
    const int below = caret->bottom + margin;
    const int y = below + height <= work.bottom ? below : caret->top - margin - height;
    return {clampX(caret->left), clampY(y)};
  }
  return {clampX(work.right - margin - width), clampY(work.bottom - margin - height)};
}

}  // namespace quillmar
