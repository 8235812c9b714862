// Clipboard writers for pastes and copy actions. The main window (if set)
// owns the clipboard afterwards. Hook thread and UI thread. Everything they
// write is marked for Windows' clipboard history, cloud clipboard and
// clipboard monitors to leave alone: it is customer text, bank accounts and
// photos, and the paste only needs it for a moment.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/owners_win.h"
#include "input/clipboard_restore.h"

namespace quillmar {

// Puts the text on the clipboard as CF_UNICODETEXT; false when the clipboard
// is busy or memory is short. A busy clipboard is tried a few times over at
// most about 15 ms.
bool clipboardSetText(std::wstring_view text);

// The clipboard's CF_UNICODETEXT up to its terminating zero; nothing when the
// clipboard holds no text or is busy.
std::optional<std::wstring> clipboardText();

// Opens the clipboard for the main window, trying a few times over at most
// about 15 ms (a clipboard manager reading the last copy holds it briefly).
// The caller closes it.
bool openClipboardRetrying();

// Opens and closes the clipboard, one try without waiting (the paste asks
// again on its next tick): true when no other program holds it.
bool clipboardFree();

// A picture in the clipboard's forms, made once before the paste reaches the
// hook thread: decoding and copying a large picture there would hold up every
// key. Each block goes to the clipboard once; until then it is freed here.
struct ClipboardPicture {
  GlobalMemory dib;  // packed CF_DIB; null when the picture cannot be pasted
  GlobalMemory png;  // the file unchanged, for the registered format "PNG"
  bool empty() const { return !png; }
};

// Decodes the PNG with GDI+ (which must be running) into a packed CF_DIB: 32
// bpp, rows bottom-up, transparent areas on opaque white. `dib` stays null
// when the picture does not decode or has more than 16,000,000 pixels.
ClipboardPicture prepareClipboardPicture(std::span<const uint8_t> png);

// Hands the ready blocks to the clipboard: CF_DIB and, best effort, "PNG". No
// decoding, no copying. False when there is no CF_DIB block or the clipboard
// refuses; the blocks then stay with `picture` for another try. True when
// CF_DIB was set.
bool clipboardSetPicture(ClipboardPicture& picture);

// The clipboard's text saved for a restore, with the private marks it came
// with: one buffer, never copied, wiped (SecureZeroMemory) when it goes back,
// is dropped or is replaced. It may be a password.
class SavedText {
 public:
  SavedText() = default;
  // `units` characters of room, zeroed, and a terminating zero.
  explicit SavedText(std::size_t units);
  SavedText(SavedText&& other) noexcept;
  SavedText& operator=(SavedText&& other) noexcept;
  SavedText(const SavedText&) = delete;
  SavedText& operator=(const SavedText&) = delete;
  ~SavedText() { wipe(); }

  void wipe() noexcept;
  bool holds() const { return data_ != nullptr; }
  wchar_t* data() { return data_.get(); }
  const wchar_t* c_str() const { return data_ ? data_.get() : L""; }
  std::size_t size() const { return size_; }
  void shrinkTo(std::size_t units);  // the text ended earlier (its zero)
  std::wstring_view view() const { return {c_str(), size_}; }

  PrivateMarks marks;

 private:
  std::unique_ptr<wchar_t[]> data_;
  std::size_t size_ = 0;
};

// A paste's write: its text (or, without text, its picture) replaces what the
// clipboard holds. With `save`, what it held is looked at first, in the same
// opening of the clipboard, so that no copy can come in between.
struct ClipboardWrite {
  bool ok = false;
  DWORD sequence = 0;  // GetClipboardSequenceNumber after the write
  SavedClipboard saved = SavedClipboard::empty;
  SavedText savedText;  // when saved is text
};
ClipboardWrite clipboardWritePart(const std::wstring* text, ClipboardPicture* picture, bool save);

enum class PutBack : uint8_t {
  done,
  busy,     // another program holds the clipboard: try again
  changed,  // something was copied since our write: it stays
};
// Puts the saved text back, with exactly the private marks it came with,
// while the clipboard still holds our write; the number is checked again once
// the clipboard is open, right before emptying.
PutBack clipboardPutBack(const SavedText& saved, DWORD ourSequence);

// prepareClipboardPicture then clipboardSetPicture, for the UI thread's copies.
bool clipboardSetPicture(std::span<const uint8_t> png);

}  // namespace quillmar
