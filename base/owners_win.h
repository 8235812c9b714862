// Owners for every handle kind the program holds (kernel handles, registry
// keys, GDI objects, icons, menus, hooks, COM pointers and strings, the COM
// apartment, GDI+), so that no path releases by hand.
#pragma once

#include <windows.h>

#include <objidl.h>
#include <oleauto.h>
// objidl.h first: the GDI+ headers need IStream.
#include <gdiplus.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace quillmar {

// One owner for every handle that a single call frees: the handle kind and
// the call that frees it are the template's arguments.
template <class Handle, class Free>
class Owner {
 public:
  Owner() = default;
  explicit Owner(Handle handle) : handle_(handle) {}
  Owner(Owner&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Owner& operator=(Owner&& other) noexcept {
    reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  ~Owner() { reset(); }
  void reset(Handle handle = nullptr) {
    if (valid()) Free{}(handle_);
    handle_ = handle;
  }
  // For the calls that hand out a new handle; frees the old one first.
  Handle* put() {
    reset();
    return &handle_;
  }
  Handle get() const { return handle_; }
  // Hands the handle to a new owner (a control or the system keeps it).
  Handle release() { return std::exchange(handle_, nullptr); }
  explicit operator bool() const { return valid(); }
  // Frees now and says whether that worked, for writers that must know.
  bool close() {
    const bool had = valid();
    return had && Free{}(release());
  }

 private:
  // Kernel calls report failure with either null or INVALID_HANDLE_VALUE.
  bool valid() const {
    if constexpr (std::is_same_v<Handle, HANDLE>) {
      return handle_ && handle_ != INVALID_HANDLE_VALUE;
    } else {
      return handle_ != nullptr;
    }
  }
  Handle handle_ = nullptr;
};

struct DeleteGdiObject {
  bool operator()(HGDIOBJ object) const { return DeleteObject(object) != 0; }
};
struct DestroyIconHandle {
  bool operator()(HICON icon) const { return DestroyIcon(icon) != 0; }
};
struct CloseRegistryKey {
  bool operator()(HKEY key) const { return RegCloseKey(key) == ERROR_SUCCESS; }
};
struct CloseKernelHandle {
  bool operator()(HANDLE handle) const { return CloseHandle(handle) != 0; }
};
struct UnhookWindowsHook {
  bool operator()(HHOOK hook) const { return UnhookWindowsHookEx(hook) != 0; }
};
struct UnhookWinEventHook {
  bool operator()(HWINEVENTHOOK hook) const { return UnhookWinEvent(hook) != 0; }
};

// GDI objects (fonts, brushes, pens, bitmaps), icons, registry keys, kernel
// handles (mutex, event, file, process, token) and hooks.
template <class Handle>
using ScopedGdi = Owner<Handle, DeleteGdiObject>;
using ScopedFont = ScopedGdi<HFONT>;
using ScopedBrush = ScopedGdi<HBRUSH>;
using ScopedPen = ScopedGdi<HPEN>;
using ScopedBitmap = ScopedGdi<HBITMAP>;
using ScopedIcon = Owner<HICON, DestroyIconHandle>;
using ScopedKey = Owner<HKEY, CloseRegistryKey>;
using ScopedHandle = Owner<HANDLE, CloseKernelHandle>;
using ScopedWindowsHook = Owner<HHOOK, UnhookWindowsHook>;
using ScopedWinEventHook = Owner<HWINEVENTHOOK, UnhookWinEventHook>;

// A memory device context from CreateCompatibleDC, deleted with DeleteDC.
class ScopedMemoryDc {
 public:
  explicit ScopedMemoryDc(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~ScopedMemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  ScopedMemoryDc(const ScopedMemoryDc&) = delete;
  ScopedMemoryDc& operator=(const ScopedMemoryDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// A window's (or the screen's) device context from GetDC, given back with ReleaseDC.
class ScopedWindowDc {
 public:
  explicit ScopedWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~ScopedWindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  ScopedWindowDc(const ScopedWindowDc&) = delete;
  ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a DC for one scope and puts the old one back.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~ScopedSelect() { SelectObject(dc_, old_); }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// BeginPaint / EndPaint.
class ScopedPaint {
 public:
  explicit ScopedPaint(HWND window) : window_(window) { dc_ = BeginPaint(window, &paint_); }
  ~ScopedPaint() { EndPaint(window_, &paint_); }
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// A popup menu destroyed at the end of the scope.
class ScopedMenu {
 public:
  ScopedMenu() : menu_(CreatePopupMenu()) {}
  ~ScopedMenu() {
    if (menu_) DestroyMenu(menu_);
  }
  ScopedMenu(const ScopedMenu&) = delete;
  ScopedMenu& operator=(const ScopedMenu&) = delete;
  HMENU get() const { return menu_; }

 private:
  HMENU menu_;
};

// Disables the owner of a modal window for a scope and then puts back the
// state it had: a dialog opened while a message box is up must leave the
// owner disabled for that box. restore() does it early (before the modal
// window goes, so that activation returns to the owner).
class ScopedDisable {
 public:
  explicit ScopedDisable(HWND window)
      : window_(window), wasDisabled_(window && EnableWindow(window, FALSE)) {}
  ~ScopedDisable() { restore(); }
  ScopedDisable(const ScopedDisable&) = delete;
  ScopedDisable& operator=(const ScopedDisable&) = delete;
  void restore() {
    if (window_ && !wasDisabled_) EnableWindow(window_, TRUE);
    window_ = nullptr;
  }

 private:
  HWND window_;
  bool wasDisabled_;
};

// Movable global memory (clipboard blocks), freed with GlobalFree until
// released to the clipboard.
struct GlobalMemoryFree {
  void operator()(void* memory) const { GlobalFree(memory); }
};
using GlobalMemory = std::unique_ptr<void, GlobalMemoryFree>;

// GlobalLock for one scope; get() is null when the block cannot be locked.
template <class T>
class ScopedGlobalLock {
 public:
  explicit ScopedGlobalLock(HGLOBAL memory)
      : memory_(memory), data_(static_cast<T*>(GlobalLock(memory))) {}
  ~ScopedGlobalLock() {
    if (data_) GlobalUnlock(memory_);
  }
  ScopedGlobalLock(const ScopedGlobalLock&) = delete;
  ScopedGlobalLock& operator=(const ScopedGlobalLock&) = delete;
  T* get() const { return data_; }

 private:
  HGLOBAL memory_;
  T* data_;
};

// A COM interface pointer, released at the end of the scope.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(Interface* object) : object_(object) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  ~ComPtr() { reset(); }
  void reset(Interface* object = nullptr) {
    if (object_) object_->Release();
    object_ = object;
  }
  // For the calls that hand out a new reference; releases the old one first.
  Interface** put() {
    reset();
    return &object_;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }
  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  Interface* object_ = nullptr;
};

// A BSTR freed with SysFreeString.
class Bstr {
 public:
  Bstr() = default;
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* put() {
    SysFreeString(std::exchange(text_, nullptr));
    return &text_;
  }
  BSTR get() const { return text_; }
  UINT length() const { return SysStringLen(text_); }

 private:
  BSTR text_ = nullptr;
};

// Memory from CoTaskMemAlloc (shell paths and the like).
template <class T>
class CoTaskMem {
 public:
  CoTaskMem() = default;
  ~CoTaskMem() { CoTaskMemFree(memory_); }
  CoTaskMem(const CoTaskMem&) = delete;
  CoTaskMem& operator=(const CoTaskMem&) = delete;
  T** put() {
    CoTaskMemFree(std::exchange(memory_, nullptr));
    return &memory_;
  }
  T* get() const { return memory_; }

 private:
  T* memory_ = nullptr;
};

// COM on this thread for the scope; uninitialised only when it was initialised.
class ComApartment {
 public:
  explicit ComApartment(DWORD model) : result_(CoInitializeEx(nullptr, model)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// GDI+ started for the scope; status() says whether it started.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input{};
    status_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  ~GdiplusSession() {
    if (status_ == Gdiplus::Ok) Gdiplus::GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  Gdiplus::Status status() const { return status_; }

 private:
  ULONG_PTR token_ = 0;
  Gdiplus::Status status_ = Gdiplus::GenericError;
};

// GDI+ flat-API objects.
namespace gdip = Gdiplus::DllExports;

struct GdipImageDeleter {
  void operator()(Gdiplus::GpImage* image) const { gdip::GdipDisposeImage(image); }
};
struct GdipGraphicsDeleter {
  void operator()(Gdiplus::GpGraphics* graphics) const { gdip::GdipDeleteGraphics(graphics); }
};
struct GdipBrushDeleter {
  void operator()(Gdiplus::GpBrush* brush) const { gdip::GdipDeleteBrush(brush); }
};
struct GdipFontFamilyDeleter {
  void operator()(Gdiplus::GpFontFamily* family) const { gdip::GdipDeleteFontFamily(family); }
};
struct GdipFontDeleter {
  void operator()(Gdiplus::GpFont* font) const { gdip::GdipDeleteFont(font); }
};
struct GdipStringFormatDeleter {
  void operator()(Gdiplus::GpStringFormat* format) const { gdip::GdipDeleteStringFormat(format); }
};

using GdipBitmapPtr = std::unique_ptr<Gdiplus::GpBitmap, GdipImageDeleter>;
using GdipGraphicsPtr = std::unique_ptr<Gdiplus::GpGraphics, GdipGraphicsDeleter>;
using GdipBrushPtr = std::unique_ptr<Gdiplus::GpBrush, GdipBrushDeleter>;
using GdipFontFamilyPtr = std::unique_ptr<Gdiplus::GpFontFamily, GdipFontFamilyDeleter>;
using GdipFontPtr = std::unique_ptr<Gdiplus::GpFont, GdipFontDeleter>;
using GdipStringFormatPtr = std::unique_ptr<Gdiplus::GpStringFormat, GdipStringFormatDeleter>;

}  // namespace quillmar
