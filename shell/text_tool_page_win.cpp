// The text tool: upper case, lower case or no diacritics, converted on every
// change, and the result copied.
#include <windows.h>

#include <string>

#include "engine/text_conversion.h"
#include "input/clipboard.h"
#include "shell/page.h"
#include "ui/controls_win.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

// Ids 502 and 503 are left free on purpose: build and onCommand reach them as kFirstMode + 1 and
// kFirstMode + 2. A fourth mode would collide with kResult at 504.
enum TextToolId : int {
  kSource = 500,
  kFirstMode = 501,  // upper, lower, no diacritics: in ConversionMode's order
  kResult = 504,
  kCopy = 505,
};

constexpr DWORD kButton = WS_TABSTOP;
ConversionMode mode = ConversionMode::strip;  // until chosen otherwise

void build(int page) {
  addPageLabel(page, L"Văn bản gốc", 130, 24);
  addPageControl(page, {kSource, L"EDIT", L"",
                        WS_VSCROLL | WS_TABSTOP | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE,
                        242, 168, 598, 126});
  addPageControl(page,
                 {kFirstMode, L"BUTTON", L"CHỮ HOA", kButton, 234, 316, 150, 36, Role::choice});
  addPageControl(
      page, {kFirstMode + 1, L"BUTTON", L"chữ thường", kButton, 394, 316, 150, 36, Role::choice});
  addPageControl(page,
                 {kFirstMode + 2, L"BUTTON", L"Bỏ dấu", kButton, 554, 316, 150, 36, Role::choice});
  // The highlighted button comes from mode itself, so what the page shows and what the first
  // conversion does cannot differ.
  setSelected(mainControl(kFirstMode + static_cast<int>(mode)), true);
  addPageLabel(page, L"Kết quả xem trước", 370, 24);
  addPageControl(page, {kResult, L"EDIT", L"",
                        WS_VSCROLL | WS_TABSTOP | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE, 242,
                        406, 598, 116});
  addPageControl(page, {kCopy, L"BUTTON", L"Sao chép kết quả", kButton, 670, 544, 178, 36});
}

// Converts the whole source each time and replaces the result, so no state is carried from one
// edit to the next. It reads mode, which callers must set first.
void convertSourceText() {
  const std::u16string source = fromWide(controlText(kSource));
  setControlText(kResult, toWide(convertText(source, mode)));
}

void copyConvertedText() {
  // The result as shown, not recomputed.
  if (clipboardSetText(controlText(kResult)))
    setStatus(L"Đã sao chép kết quả.");
  else
    setStatus(L"Không sao chép được: khay nhớ tạm đang bận.");
}

void onCommand(int id, int code) {
  if (id == kSource) {
    // An edit control also reports focus and scrolling through its command code; only a change of
    // text needs a new conversion.
    if (code == EN_CHANGE) convertSourceText();
  } else if (id >= kFirstMode && id < kFirstMode + 3) {
    // The range check keeps the cast within 0 to 2: id 502 gives 502 - 501 = 1, the second mode.
    mode = static_cast<ConversionMode>(id - kFirstMode);
    convertSourceText();
    // Visits all three buttons, so the earlier choice is cleared as the new one is set.
    for (int button = kFirstMode; button < kFirstMode + 3; ++button)
      setSelected(mainControl(button), button == id);
  } else if (id == kCopy) {
    copyConvertedText();
  }
}

// kResult is left out: onCommand has no branch for it.
constexpr int kCommands[] = {kSource, kFirstMode, kFirstMode + 1, kFirstMode + 2, kCopy};
constexpr Card kCards[] = {{{210, 108, 878, 584}, Surface::card, 18}};

}  // namespace

const Page textToolPage{
    .sidebar = {402, L"Công cụ văn bản", 0xE8D2, 200, 36},
    .title = L"Công cụ văn bản",
    .subtitle = L"Chuyển đổi và sao chép ngay tại đây.",
    .commands = kCommands,
    .cards = kCards,
    .build = build,
    .onCommand = onCommand,
};

}  // namespace quillmar
