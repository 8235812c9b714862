// The text tool: a source encoding, then upper case, lower case, no
// diacritics or as it is, converted on every change, and the result copied.
// The clipboard shortcut converts the clipboard's text with the same source.
#include "shell/text_tool_page.h"

#include <windows.h>

#include <string>

#include "engine/text_conversion.h"
#include "input/clipboard.h"
#include "shell/page.h"
#include "shell/text_tool_decisions.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

enum TextToolId : int {
  kSource = 500,
  kFirstMode = 501,  // upper, lower, no diacritics: in ConversionMode's order
  kResult = 504,
  kCopy = 505,
  kKeepMode = 580,     // ConversionMode::keep
  kFirstSource = 581,  // 581..585 in SourceEncoding's order
  kFound = 586,        // what the automatic choice found
};
constexpr int kSourceCount = 5;

constexpr DWORD kButton = WS_TABSTOP;
ConversionMode mode = ConversionMode::strip;      // until chosen otherwise
SourceEncoding source = SourceEncoding::unicode;  // the clipboard shortcut's too

int modeButton(ConversionMode m) {
  return m == ConversionMode::keep ? kKeepMode : kFirstMode + static_cast<int>(m);
}

void build(int page) {
  addPageLabel(page, L"Văn bản gốc", 130, 24);
  addPageControl(page, {kSource, L"EDIT", L"",
                        WS_VSCROLL | WS_TABSTOP | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE,
                        242, 160, 598, 96});
  struct Choice {
    const wchar_t* text;
    int x, width;
  };
  // In SourceEncoding's order; the names are encodingName's.
  constexpr Choice kSources[kSourceCount] = {{L"Unicode tổ hợp / NFD", 234, 166},
                                             {L"TCVN3 (ABC)", 408, 118},
                                             {L"VNI-Windows", 534, 118},
                                             {L"VIQR", 660, 64},
                                             {L"Tự nhận ra", 732, 116}};
  for (int i = 0; i < kSourceCount; ++i)
    addPageControl(page, {kFirstSource + i, L"BUTTON", kSources[i].text, kButton, kSources[i].x,
                          268, kSources[i].width, 32, Role::choice});
  constexpr Choice kModes[] = {
      {L"CHỮ HOA", 234, 140}, {L"chữ thường", 382, 140}, {L"Bỏ dấu", 530, 140}};
  for (int i = 0; i < 3; ++i)
    addPageControl(page, {kFirstMode + i, L"BUTTON", kModes[i].text, kButton, kModes[i].x, 312,
                          kModes[i].width, 36, Role::choice});
  addPageControl(page,
                 {kKeepMode, L"BUTTON", L"Giữ nguyên", kButton, 678, 312, 170, 36, Role::choice});
  setSelected(mainControl(modeButton(mode)), true);
  setSelected(mainControl(kFirstSource + static_cast<int>(source)), true);
  addPageControl(page, {0, L"STATIC", L"Kết quả xem trước", 0, 234, 370, 300, 24});
  addPageControl(page, {kFound, L"STATIC", L"", SS_RIGHT, 540, 370, 304, 24});
  addPageControl(page, {kResult, L"EDIT", L"",
                        WS_VSCROLL | WS_TABSTOP | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE, 242,
                        406, 598, 116});
  addPageControl(page, {0, L"STATIC",
                        L"Ctrl+Alt+Shift+V: chuyển văn bản trong khay nhớ tạm sang Unicode "
                        L"theo nguồn đã chọn.",
                        0, 234, 540, 424, 40});
  addPageControl(page, {kCopy, L"BUTTON", L"Sao chép kết quả", kButton, 670, 544, 178, 36});
}

void convertSourceText() {
  const std::u16string text = fromWide(controlText(kSource));
  const UnicodeConversion converted = convertToUnicodeFrom(text, source);
  std::u16string found;
  if (source == SourceEncoding::automatic && !text.empty())
    found = u"Nhận ra: " + std::u16string(encodingName(converted.from));
  setControlText(kFound, toWide(found));
  setControlText(kResult, toWide(convertText(converted.text, mode)));
}

void copyConvertedText() {
  // The result as shown, not recomputed.
  if (clipboardSetText(controlText(kResult)))
    setStatus(L"Đã sao chép kết quả.");
  else
    setStatus(L"Không sao chép được: khay nhớ tạm đang bận.");
}

void selectOnly(int first, int count, int chosen) {
  for (int button = first; button < first + count; ++button)
    setSelected(mainControl(button), button == chosen);
}

void onCommand(int id, int code) {
  if (id == kSource) {
    if (code == EN_CHANGE) convertSourceText();
  } else if ((id >= kFirstMode && id < kFirstMode + 3) || id == kKeepMode) {
    mode = id == kKeepMode ? ConversionMode::keep : static_cast<ConversionMode>(id - kFirstMode);
    convertSourceText();
    selectOnly(kFirstMode, 3, id);
    setSelected(mainControl(kKeepMode), id == kKeepMode);
  } else if (id >= kFirstSource && id < kFirstSource + kSourceCount) {
    source = static_cast<SourceEncoding>(id - kFirstSource);
    convertSourceText();
    selectOnly(kFirstSource, kSourceCount, id);
  } else if (id == kCopy) {
    copyConvertedText();
  }
}

// What the clipboard holds, read in one opening. A copy marked for clipboard
// monitors to leave alone (password managers) is neither read nor changed.
ClipboardContent readClipboard(std::u16string& text, DWORD& sequence) {
  if (!openClipboardRetrying()) return ClipboardContent::busy;
  struct Close {
    ~Close() { CloseClipboard(); }
  } close;
  sequence = GetClipboardSequenceNumber();
  const UINT excluded = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
  if (excluded && IsClipboardFormatAvailable(excluded)) return ClipboardContent::privateText;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return ClipboardContent::noText;
  const auto* units = static_cast<const wchar_t*>(GlobalLock(data));
  if (!units) return ClipboardContent::noText;
  const size_t size = GlobalSize(data) / sizeof(wchar_t);
  text = fromWide(std::wstring(units, wcsnlen(units, size)));
  GlobalUnlock(data);
  return ClipboardContent::text;
}

constexpr int kCommands[] = {
    kSource,      kFirstMode,       kFirstMode + 1,   kFirstMode + 2,   kCopy,           kKeepMode,
    kFirstSource, kFirstSource + 1, kFirstSource + 2, kFirstSource + 3, kFirstSource + 4};
constexpr Card kCards[] = {{{210, 108, 878, 584}, Surface::card, 18}};

}  // namespace

void convertClipboardText() {
  std::u16string text;
  DWORD sequence = 0;
  const ClipboardContent content = readClipboard(text, sequence);
  const ClipboardConversion decided = decideClipboardConversion(content, text, source);
  if (decided.write) {
    // A copy made meanwhile is the user's newer text: it stays.
    if (GetClipboardSequenceNumber() != sequence || !clipboardSetText(toWide(decided.text))) {
      setStatus(L"Không chuyển được: khay nhớ tạm đang bận.");
      return;
    }
  }
  setStatus(toWide(decided.status));
}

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
