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
#include <utility>

namespace quillmar {

// A GDI object (font, brush, pen, bitmap) deleted with DeleteObject.
template <class Handle>
class ScopedGdi {
 public:
  ScopedGdi() = default;
  explicit ScopedGdi(Handle handle) : handle_(handle) {}
  ScopedGdi(ScopedGdi&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ScopedGdi& operator=(ScopedGdi&& other) noexcept {
    reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  ~ScopedGdi() { reset(); }
  void reset(Handle handle = nullptr) {
    if (handle_) DeleteObject(handle_);
    handle_ = handle;
  }
  Handle get() const { return handle_; }
  // Hands the object to a new owner (a control that keeps it).
  Handle release() { return std::exchange(handle_, nullptr); }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  Handle handle_ = nullptr;
};
using ScopedFont = ScopedGdi<HFONT>;
using ScopedBrush = ScopedGdi<HBRUSH>;
using ScopedPen = ScopedGdi<HPEN>;
using ScopedBitmap = ScopedGdi<HBITMAP>;

// An icon destroyed with DestroyIcon.
class ScopedIcon {
 public:
  ScopedIcon() = default;
  explicit ScopedIcon(HICON icon) : icon_(icon) {}
  ScopedIcon(ScopedIcon&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
  ScopedIcon& operator=(ScopedIcon&& other) noexcept {
    reset(std::exchange(other.icon_, nullptr));
    return *this;
  }
  ~ScopedIcon() { reset(); }
  void reset(HICON icon = nullptr) {
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
  }
  HICON get() const { return icon_; }
  explicit operator bool() const { return icon_ != nullptr; }

 private:
  HICON icon_ = nullptr;
};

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

// A registry key closed at the end of the scope.
class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() {
    if (key_) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY* put() { return &key_; }  // for the Reg*KeyEx calls that open it
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// A kernel handle (mutex, event, file) closed at the end of the scope.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  void reset(HANDLE handle = nullptr) {
    if (handle_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = handle;
  }
  // Closes now, for writers that must know the close succeeded.
  bool close() {
    const HANDLE handle = std::exchange(handle_, nullptr);
    return handle && handle != INVALID_HANDLE_VALUE && CloseHandle(handle) != 0;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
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

// A hook from SetWindowsHookExW, unhooked at the end of the scope.
class ScopedWindowsHook {
 public:
  ScopedWindowsHook() = default;
  explicit ScopedWindowsHook(HHOOK hook) : hook_(hook) {}
  ~ScopedWindowsHook() { reset(); }
  ScopedWindowsHook(const ScopedWindowsHook&) = delete;
  ScopedWindowsHook& operator=(const ScopedWindowsHook&) = delete;
  void reset(HHOOK hook = nullptr) {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = hook;
  }
  HHOOK get() const { return hook_; }
  explicit operator bool() const { return hook_ != nullptr; }

 private:
  HHOOK hook_ = nullptr;
};

// A hook from SetWinEventHook, unhooked at the end of the scope.
class ScopedWinEventHook {
 public:
  ScopedWinEventHook() = default;
  explicit ScopedWinEventHook(HWINEVENTHOOK hook) : hook_(hook) {}
  ~ScopedWinEventHook() { reset(); }
  ScopedWinEventHook(const ScopedWinEventHook&) = delete;
  ScopedWinEventHook& operator=(const ScopedWinEventHook&) = delete;
  void reset(HWINEVENTHOOK hook = nullptr) {
    if (hook_) UnhookWinEvent(hook_);
    hook_ = hook;
  }
  HWINEVENTHOOK get() const { return hook_; }
  explicit operator bool() const { return hook_ != nullptr; }

 private:
  HWINEVENTHOOK hook_ = nullptr;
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
