#include "input/injection.h"

#include <atomic>

#include "engine/word_change.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

std::atomic<SendInputFunction> sendInputFunction{&SendInput};

INPUT keyboardEvent(WORD virtualKey, WORD scan, DWORD flags) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = virtualKey;
  in.ki.wScan = scan;
  in.ki.dwFlags = flags;
  in.ki.time = 0;
  in.ki.dwExtraInfo = injectionMarker;
  return in;
}

}  // namespace

void addKey(InputBatch& batch, WORD virtualKey, bool up) {
  // Remote-desktop and Citrix sessions forward the scan code, not the virtual
  // key: a zero there arrives as no key or the wrong one.
  const auto scan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  batch.push_back(keyboardEvent(virtualKey, scan, up ? KEYEVENTF_KEYUP : 0));
}

void addOutKey(InputBatch& batch, const OutKey& key) {
  if (key.vk == 0) {
    batch.push_back(keyboardEvent(0, key.unit, KEYEVENTF_UNICODE | (key.up ? KEYEVENTF_KEYUP : 0)));
    return;
  }
  const auto scan =
      key.scan != 0 ? key.scan : static_cast<WORD>(MapVirtualKeyW(key.vk, MAPVK_VK_TO_VSC));
  batch.push_back(keyboardEvent(
      key.vk, scan, (key.up ? KEYEVENTF_KEYUP : 0) | (key.extended ? KEYEVENTF_EXTENDEDKEY : 0)));
}

void addText(InputBatch& batch, std::wstring_view text) {
  for (wchar_t unit : text) {
    // The virtual key stays 0 because KEYEVENTF_UNICODE takes the character from the scan field. A
    // surrogate pair goes out as two units, so four events.
    batch.push_back(keyboardEvent(0, static_cast<WORD>(unit), KEYEVENTF_UNICODE));
    batch.push_back(keyboardEvent(0, static_cast<WORD>(unit), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
  }
}

bool sendBatch(const InputBatch& batch) {
  if (batch.empty()) return true;
  const auto count = static_cast<UINT>(batch.size());
  UINT sent = sendInputFunction.load()(count, const_cast<LPINPUT>(batch.data()), sizeof(INPUT));
  if (sent == count) return true;

  // Blocked (typically by an elevated target window): stop composing rather
  // than leave the user's text half-changed on every following key.
  vietnameseMode.exchange(0);
  // processKeyDown compares this counter with its last value and treats a difference as a focus
  // change.
  focusGeneration.fetch_add(1);
  if (HWND main = mainWindow.load()) PostMessageW(main, msgStateChanged, 0, 0);
  postNotice(
      L"Windows chặn nhập phím. Quillmar đã chuyển En. Hãy thử trong Notepad mở bình thường, "
      L"không Run as administrator.");
  return false;
}

bool injectWordChange(std::u32string_view oldWord, std::u32string_view newWord,
                      std::wstring_view suffix, bool guardSelection) {
  thread_local WordChange change;
  thread_local InputBatch batch;
  computeWordChange(oldWord, newWord, {}, change, guardSelection);
  // The buffer outlives the call, so the previous word's events must go first; clear keeps the
  // capacity.
  batch.clear();
  if (change.guardFirst) {
    const wchar_t guard = static_cast<wchar_t>(kSelectionGuard);
    addText(batch, {&guard, 1});
  }
  // For "viet" to "việt" without a guard, the common prefix "vi" stays: two Backspaces make four
  // events, and "ệt" adds four more.
  for (uint32_t i = 0; i < change.backspaces; ++i) {
    addKey(batch, VK_BACK, false);
    addKey(batch, VK_BACK, true);
  }
  addText(batch, {reinterpret_cast<const wchar_t*>(change.units.data()), change.units.size()});
  addText(batch, suffix);
  return sendBatch(batch);
}

SendInputFunction setSendInputForTesting(SendInputFunction function) {
  return sendInputFunction.exchange(function ? function : &SendInput);
}

}  // namespace quillmar
