#include "input/clipboard.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "library/gdiplus_win.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

using GlobalPtr = GlobalMemory;

GlobalPtr globalCopy(const void* data, size_t size) {
  GlobalPtr memory(GlobalAlloc(GMEM_MOVEABLE, size));
  if (!memory) return nullptr;
  {
    const ScopedGlobalLock<void> target(memory.get());
    if (!target.get()) return nullptr;
    std::memcpy(target.get(), data, size);
  }
  return memory;
}

// Packed CF_DIB: BITMAPINFOHEADER, then the rows last image row first.
GlobalPtr dibFromPng(std::span<const uint8_t> png) {
  DecodedBitmap decoded = decodeBitmap(png);
  if (!decoded) return nullptr;
  UINT width = 0, height = 0;
  gdip::GdipGetImageWidth(decoded.get(), &width);
  gdip::GdipGetImageHeight(decoded.get(), &height);
  if (width == 0 || height == 0 || uint64_t{width} * height > 16'000'000) return nullptr;

  // Drawn onto opaque white, so transparent areas arrive white.
  GdipBitmapPtr canvas = blankBitmap(static_cast<int>(width), static_cast<int>(height),
                                     PixelFormat32bppARGB, 0xFFFFFFFF);
  if (!canvas) return nullptr;
  {
    Gdiplus::GpGraphics* raw = nullptr;
    if (gdip::GdipGetImageGraphicsContext(canvas.get(), &raw) != Gdiplus::Ok) return nullptr;
    GdipGraphicsPtr graphics(raw);
    if (gdip::GdipDrawImageRectI(raw, decoded.get(), 0, 0, static_cast<INT>(width),
                                 static_cast<INT>(height)) != Gdiplus::Ok)
      return nullptr;
  }

  const size_t rowBytes = size_t{width} * 4;
  const size_t imageBytes = rowBytes * height;
  GlobalPtr memory(GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + imageBytes));
  if (!memory) return nullptr;
  const ScopedGlobalLock<uint8_t> locked(memory.get());
  uint8_t* target = locked.get();
  if (!target) return nullptr;

  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = static_cast<LONG>(width);
  header.biHeight = static_cast<LONG>(height);  // positive: bottom-up
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(imageBytes);
  std::memcpy(target, &header, sizeof header);

  Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  bool copied = false;
  if (gdip::GdipBitmapLockBits(canvas.get(), &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB,
                               &data) == Gdiplus::Ok) {
    const auto* source = static_cast<const uint8_t*>(data.Scan0);
    uint8_t* rows = target + sizeof header;
    for (UINT y = 0; y < height; ++y) {
      std::memcpy(rows + (height - 1 - y) * rowBytes, source + ptrdiff_t{data.Stride} * y,
                  rowBytes);
    }
    gdip::GdipBitmapUnlockBits(canvas.get(), &data);
    copied = true;
  }
  if (!copied) return nullptr;
  return memory;
}

// Clipboard history and clipboard managers open the clipboard right after
// every change; a few short tries ride that out. Bounded: the hook thread
// waits here at most kOpenTries x kOpenRetrySleepMs.
constexpr int kOpenTries = 4;
constexpr DWORD kOpenRetrySleepMs = 5;

struct ClipboardSession {
  bool open = openClipboardRetrying();
  ~ClipboardSession() {
    if (open) CloseClipboard();
  }
};

// The formats Windows documents for content that must stay out of the
// clipboard history (Win+V), off the cloud clipboard and away from clipboard
// monitors. The first two hold a DWORD 0; the third is read by its presence.
// Best effort: the paste does not depend on them. The clipboard is open.
void markPrivate() {
  constexpr DWORD kNo = 0;
  for (const wchar_t* name : {L"CanIncludeInClipboardHistory", L"CanUploadToCloudClipboard",
                              L"ExcludeClipboardContentFromMonitorProcessing"}) {
    const UINT format = RegisterClipboardFormatW(name);
    if (!format) continue;
    GlobalPtr value = globalCopy(&kNo, sizeof kNo);
    if (value && SetClipboardData(format, value.get())) value.release();
  }
}

}  // namespace

bool openClipboardRetrying() {
  for (int attempt = 0;; ++attempt) {
    if (OpenClipboard(mainWindow.load())) return true;
    if (attempt + 1 == kOpenTries) return false;
    Sleep(kOpenRetrySleepMs);
  }
}

namespace {

// The clipboard is open. A mark's DWORD value; 0 when its block is shorter.
uint32_t markValue(UINT format) {
  HANDLE data = GetClipboardData(format);
  if (!data || GlobalSize(data) < sizeof(DWORD)) return 0;
  const ScopedGlobalLock<const DWORD> value(data);
  return value.get() ? *value.get() : 0;
}

// The clipboard is open. Exactly the marks the saved copy had, with their values.
void putMarks(const PrivateMarks& marks) {
  const struct {
    bool on;
    const wchar_t* name;
    DWORD value;
  } rows[] = {{marks.history, L"CanIncludeInClipboardHistory", marks.historyValue},
              {marks.cloud, L"CanUploadToCloudClipboard", marks.cloudValue},
              {marks.monitor, L"ExcludeClipboardContentFromMonitorProcessing", 0}};
  for (const auto& row : rows) {
    if (!row.on) continue;
    const UINT format = RegisterClipboardFormatW(row.name);
    if (!format) continue;
    GlobalPtr value = globalCopy(&row.value, sizeof row.value);
    if (value && SetClipboardData(format, value.get())) value.release();
  }
}

// The clipboard is open. What it holds, for a later restore.
void lookAtContent(ClipboardWrite& out) {
  std::vector<std::wstring> names;
  std::vector<ClipboardFormat> formats;
  for (UINT f = EnumClipboardFormats(0); f != 0 && formats.size() < 256;
       f = EnumClipboardFormats(f)) {
    wchar_t name[128];
    const int n = f >= 0xC000 ? GetClipboardFormatNameW(f, name, 128) : 0;
    names.emplace_back(name, n > 0 ? static_cast<std::size_t>(n) : 0);
    formats.push_back({f, {}});
  }
  for (std::size_t i = 0; i < formats.size(); ++i) formats[i].name = names[i];
  HANDLE data =
      IsClipboardFormatAvailable(CF_UNICODETEXT) ? GetClipboardData(CF_UNICODETEXT) : nullptr;
  const std::size_t units = data ? GlobalSize(data) / sizeof(wchar_t) : 0;
  out.saved = classifySavedClipboard(formats, data != nullptr, units);
  if (out.saved != SavedClipboard::text) return;
  const ScopedGlobalLock<const wchar_t> text(data);
  if (!text.get()) {
    out.saved = SavedClipboard::empty;
    return;
  }
  // Straight into the one buffer that is wiped later: no other copy.
  const std::size_t length = wcsnlen(text.get(), units);
  out.savedText = SavedText(length);
  if (!out.savedText.holds()) {
    out.saved = SavedClipboard::tooLarge;
    return;
  }
  std::memcpy(out.savedText.data(), text.get(), length * sizeof(wchar_t));
  out.savedText.marks = privateMarksOf(formats);
  if (out.savedText.marks.history) {
    out.savedText.marks.historyValue =
        markValue(RegisterClipboardFormatW(L"CanIncludeInClipboardHistory"));
  }
  if (out.savedText.marks.cloud) {
    out.savedText.marks.cloudValue =
        markValue(RegisterClipboardFormatW(L"CanUploadToCloudClipboard"));
  }
}

}  // namespace

ClipboardWrite clipboardWritePart(const std::wstring* text, ClipboardPicture* picture, bool save) {
  ClipboardWrite out;
  GlobalPtr memory;
  if (text) {
    memory = globalCopy(text->c_str(), (text->size() + 1) * sizeof(wchar_t));
    if (!memory) return out;
  } else if (!picture || !picture->dib) {
    return out;
  }
  {
    ClipboardSession session;
    if (!session.open) return out;
    if (save) lookAtContent(out);
    EmptyClipboard();
    if (text) {
      if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return out;
      memory.release();  // the clipboard owns it now
    } else {
      if (!SetClipboardData(CF_DIB, picture->dib.get())) return out;
      picture->dib.release();
      if (UINT pngFormat = RegisterClipboardFormatW(L"PNG"); pngFormat && picture->png) {
        if (SetClipboardData(pngFormat, picture->png.get())) picture->png.release();
      }
    }
    markPrivate();
  }
  // The number moves when the clipboard is closed.
  out.ok = true;
  out.sequence = GetClipboardSequenceNumber();
  return out;
}

SavedText::SavedText(std::size_t units)
    : data_(new (std::nothrow) wchar_t[units + 1]()), size_(data_ ? units : 0) {}

SavedText::SavedText(SavedText&& other) noexcept
    : marks(other.marks), data_(std::move(other.data_)), size_(other.size_) {
  other.size_ = 0;
}

SavedText& SavedText::operator=(SavedText&& other) noexcept {
  if (this != &other) {
    wipe();
    data_ = std::move(other.data_);
    size_ = other.size_;
    marks = other.marks;
    other.size_ = 0;
  }
  return *this;
}

void SavedText::wipe() noexcept {
  if (data_) SecureZeroMemory(data_.get(), (size_ + 1) * sizeof(wchar_t));
  data_.reset();
  size_ = 0;
  marks = {};
}

void SavedText::shrinkTo(std::size_t units) {
  if (units >= size_) return;
  SecureZeroMemory(data_.get() + units, (size_ - units) * sizeof(wchar_t));
  size_ = units;
}

PutBack clipboardPutBack(const SavedText& saved, DWORD ourSequence) {
  if (GetClipboardSequenceNumber() != ourSequence) return PutBack::changed;
  // The block becomes the clipboard's own; no other copy is made.
  const std::size_t bytes = (saved.size() + 1) * sizeof(wchar_t);
  GlobalPtr memory = globalCopy(saved.c_str(), bytes);
  if (!memory) return PutBack::changed;  // no memory for it: the paste's content stays
  // A block the clipboard did not take is wiped before it is freed.
  struct WipeUnless {
    GlobalPtr& memory;
    std::size_t bytes;
    ~WipeUnless() {
      if (!memory) return;
      const ScopedGlobalLock<void> locked(memory.get());
      if (locked.get()) SecureZeroMemory(locked.get(), bytes);
    }
  } wipeUnless{memory, bytes};
  ClipboardSession session;
  if (!session.open) return PutBack::busy;
  // A copy made between the first look and the opening.
  if (GetClipboardSequenceNumber() != ourSequence) return PutBack::changed;
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return PutBack::busy;
  memory.release();
  putMarks(saved.marks);
  return PutBack::done;
}

bool clipboardSetText(std::wstring_view text) {
  std::wstring terminated(text);
  GlobalPtr memory = globalCopy(terminated.c_str(), (terminated.size() + 1) * sizeof(wchar_t));
  ClipboardSession session;
  if (!session.open || !memory) return false;
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
  memory.release();  // the clipboard owns it now
  markPrivate();
  return true;
}

std::optional<std::wstring> clipboardText() {
  ClipboardSession session;
  if (!session.open) return std::nullopt;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return std::nullopt;
  const ScopedGlobalLock<const wchar_t> text(data);
  if (!text.get()) return std::nullopt;
  // A block without its terminating zero ends where the block ends.
  const size_t units = GlobalSize(data) / sizeof(wchar_t);
  return std::wstring(text.get(), wcsnlen(text.get(), units));
}

bool clipboardFree() {
  if (!OpenClipboard(mainWindow.load())) return false;
  CloseClipboard();
  return true;
}

ClipboardPicture prepareClipboardPicture(std::span<const uint8_t> png) {
  ClipboardPicture picture;
  if (png.empty()) return picture;
  picture.png = globalCopy(png.data(), png.size());
  picture.dib = dibFromPng(png);
  return picture;
}

bool clipboardSetPicture(ClipboardPicture& picture) {
  if (!picture.dib) return false;
  ClipboardSession session;
  if (!session.open) return false;
  EmptyClipboard();
  if (!SetClipboardData(CF_DIB, picture.dib.get())) return false;
  picture.dib.release();  // the clipboard owns it now
  // Programs that understand PNG keep the picture exactly as made.
  if (UINT pngFormat = RegisterClipboardFormatW(L"PNG"); pngFormat && picture.png) {
    if (SetClipboardData(pngFormat, picture.png.get())) picture.png.release();
  }
  markPrivate();
  return true;
}

bool clipboardSetPicture(std::span<const uint8_t> png) {
  ClipboardPicture picture = prepareClipboardPicture(png);
  return clipboardSetPicture(picture);
}

}  // namespace quillmar
