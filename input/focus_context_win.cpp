#include <initguid.h>  // defines CLSID_CUIAutomation / IID_IUIAutomation here
#include <objbase.h>
#include <uiautomationclient.h>
#include <wchar.h>
#include <wctype.h>

#include "input/field_state.h"
#include "input/focus_context.h"
#include "input/key_processing.h"
#include "input/paste_delivery.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

// Input-field state: window, accepts and time of one reading in one word
// (field_state.h), written by the inspection thread, made stale by anyone.
std::atomic<uint64_t> fieldState{0};

uint32_t handleBits(HWND window) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

constexpr uint64_t kFreshForMs = 750;
constexpr DWORD kPollMs = 50;

// Last focus event handled, for the duplicate filter (hook thread only).
HWND lastEventWindow = nullptr;
LONG lastEventObject = 0;
LONG lastEventChild = 0;

template <typename T>
struct ComRelease {
  T* p = nullptr;
  ~ComRelease() {
    if (p) p->Release();
  }
};

bool readFocusedElement(IUIAutomation* automation) {
  ComRelease<IUIAutomationElement> element;
  if (FAILED(automation->GetFocusedElement(&element.p)) || !element.p) return false;
  BOOL isPassword = TRUE;
  CONTROLTYPEID controlType = 0;
  BOOL isEnabled = FALSE;
  const bool passwordRead = SUCCEEDED(element.p->get_CurrentIsPassword(&isPassword));
  const bool typeRead = SUCCEEDED(element.p->get_CurrentControlType(&controlType));
  element.p->get_CurrentIsEnabled(&isEnabled);
  bool ok = passwordRead && typeRead && !isPassword && isEnabled &&
            (controlType == UIA_ComboBoxControlTypeId || controlType == UIA_EditControlTypeId ||
             controlType == UIA_DocumentControlTypeId);
  BSTR name = nullptr;
  if (SUCCEEDED(element.p->get_CurrentName(&name)) && name) {
    for (wchar_t* c = name; *c; ++c) *c = static_cast<wchar_t>(towlower(*c));
    if (isAddressBarName(name)) ok = false;
    SysFreeString(name);
  }
  return ok;
}

}  // namespace

bool isAddressBarName(const wchar_t* lowerName) {
  return wcsstr(lowerName, L"address and search") ||
         wcsstr(lowerName, L"search or enter address") || wcsstr(lowerName, L"thanh địa chỉ");
}

FocusRecord captureFocus() {
  FocusRecord record;
  record.foreground = GetForegroundWindow();
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (GetGUIThreadInfo(0, &info)) record.focus = info.hwndFocus;
  return record;
}

bool acceptsComposition(const FocusRecord& record) {
  if (!record.foreground || !record.focus) return false;
  wchar_t className[128];
  const int n = GetClassNameW(record.focus, className, 128);
  if (n > 0 && (wcsstr(className, L"Edit") || wcsstr(className, L"EDIT")) &&
      (GetWindowLongPtrW(record.focus, GWL_STYLE) & ES_PASSWORD)) {
    return false;
  }
  return fieldAccepts(fieldState.load(), handleBits(record.foreground), GetTickCount64(),
                      kFreshForMs);
}

void markInputStateStale() { fieldState.fetch_and(~kFieldAcceptsBit); }

void CALLBACK focusEventCallback(HWINEVENTHOOK, DWORD, HWND window, LONG objectId, LONG childId,
                                 DWORD, DWORD) noexcept {
  const FocusRecord now = captureFocus();
  if (window == lastEventWindow && objectId == lastEventObject && childId == lastEventChild &&
      now == lastKeyFocus()) {
    return;
  }
  lastEventWindow = window;
  lastEventObject = objectId;
  lastEventChild = childId;
  abandonWordForFocusChange();
  markInputStateStale();
  focusGeneration.fetch_add(1);
  cancelPendingPaste();
}

void runInspectionThread() noexcept {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IUIAutomation* automation = nullptr;
  if (FAILED(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                              reinterpret_cast<void**>(&automation))) ||
      !automation) {
    automation = nullptr;
    postNotice(L"Không đọc được trạng thái ô nhập. Bộ gõ đang nhường phím; thử mở lại ứng dụng.");
  } else {
    while (runFlag.load()) {
      const uint32_t generation = focusGeneration.load();
      const HWND window = GetForegroundWindow();
      const bool ok = readFocusedElement(automation);
      if (GetForegroundWindow() == window && focusGeneration.load() == generation) {
        fieldState.store(packFieldState({handleBits(window), ok, GetTickCount64()}));
        // A focus event between the check and the store: the reading is already old.
        if (focusGeneration.load() != generation) markInputStateStale();
      } else {
        markInputStateStale();  // the reading is about a context that is gone
      }
      Sleep(kPollMs);
    }
    automation->Release();
  }
  CoUninitialize();
}

}  // namespace quillmar
