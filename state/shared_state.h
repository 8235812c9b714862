// Process-wide state shared by the UI thread and the hook thread without a
// lock: single-byte flags written with atomic exchanges and read freely, the
// focus generation, the main window, and the private window messages.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmar {

// Private messages. Heap payloads belong to the sender until the post
// succeeds and to the receiver afterwards.
inline constexpr UINT msgTrayCallback = 0x8001;    // shell -> main window: tray mouse message
inline constexpr UINT msgStateChanged = 0x8002;    // hook thread -> main window: mode changed
inline constexpr UINT msgNotice = 0x8003;          // any -> main window: lParam std::wstring*
inline constexpr UINT msgExpandTemplate = 0x800A;  // hook thread -> main window: PasteRequest*
inline constexpr UINT msgPasteRequest = 0x800B;    // UI thread -> hook thread: PasteRequest*
inline constexpr UINT msgOpenPicker = 0x800C;      // hook thread -> main window: FocusRecord*

// 1 = Vietnamese, 0 = English. Every start begins in Vietnamese; never stored.
inline std::atomic<uint8_t> vietnameseMode{1};

// Typing options from settings.ini ("Keyboard" section); these are the values
// before start-up reads the file.
inline std::atomic<uint8_t> optionVni{0};
inline std::atomic<uint8_t> optionModern{1};
inline std::atomic<uint8_t> optionRestore{1};

// Set while a form dialog or the template picker is open.
inline std::atomic<uint8_t> modalFormOpen{0};

// Changed only by increment: the hook thread drops its word when it sees a
// new value (focus event, refused injection, mode toggle, tray menu, ...).
inline std::atomic<uint32_t> focusGeneration{0};

// The main window, set once it exists; null before (posts then fail).
inline std::atomic<HWND> mainWindow{nullptr};

// Posts a notice to the main window. The receiver owns the text afterwards
// (see takeNotice); when the post fails the text is freed here.
inline bool postNotice(std::wstring_view text) {
  HWND target = mainWindow.load();
  if (!target) return false;  // a null window would post to this thread's own queue
  auto owned = std::make_unique<std::wstring>(text);
  if (!PostMessageW(target, msgNotice, 0, reinterpret_cast<LPARAM>(owned.get()))) return false;
  owned.release();
  return true;
}

// The receiving side of msgNotice: takes ownership of the posted text.
inline std::unique_ptr<std::wstring> takeNotice(LPARAM lParam) {
  return std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(lParam));
}

}  // namespace quillmar
