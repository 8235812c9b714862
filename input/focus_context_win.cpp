#include "input/focus_context.h"

#include <initguid.h>  // defines the UI Automation CLSIDs and IIDs here
#include <objbase.h>
#include <uiautomationclient.h>
#include <wchar.h>
#include <wctype.h>

#include "input/field_state.h"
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
// Focus events and stale marks wake the inspection thread; without them it
// reads again after this long while the user is active, and renews its last
// reading without asking (no call at all) while the user is idle. Both stay
// well under kFreshForMs.
constexpr DWORD kActivePollMs = 250;
constexpr DWORD kIdlePollMs = 500;
// After a wake, the click or focus change that caused it is given time to land.
constexpr DWORD kSettleMs = 30;
// A hung application answers nothing: better a negative reading now than the
// default 2 s to connect and 20 s per call, during which typing would wait.
constexpr DWORD kConnectionTimeoutMs = 500;
constexpr DWORD kTransactionTimeoutMs = 500;

// Auto-reset; lives as long as the process.
HANDLE wakeEvent() {
  static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}

// Last focus event handled, for the duplicate filter (hook thread only).
HWND lastEventWindow = nullptr;
LONG lastEventObject = 0;
LONG lastEventChild = 0;

template <typename T>
struct ComRelease {
  T* p = nullptr;
  ComRelease() = default;
  ComRelease(const ComRelease&) = delete;
  ComRelease& operator=(const ComRelease&) = delete;
  ~ComRelease() {
    if (p) p->Release();
  }
};

struct Bstr {
  BSTR s = nullptr;
  Bstr() = default;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(s); }
  std::wstring_view view() const { return s ? std::wstring_view(s, SysStringLen(s)) : L""; }
};

// The newer class takes time-outs; the older is what Windows 7 (and the Wine
// test prefix) offers.
IUIAutomation* createAutomation() {
  IUIAutomation* automation = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_CUIAutomation8, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IUIAutomation, reinterpret_cast<void**>(&automation))) &&
      automation) {
    IUIAutomation2* withTimeouts = nullptr;
    if (SUCCEEDED(automation->QueryInterface(IID_IUIAutomation2,
                                             reinterpret_cast<void**>(&withTimeouts))) &&
        withTimeouts) {
      withTimeouts->put_ConnectionTimeout(kConnectionTimeoutMs);
      withTimeouts->put_TransactionTimeout(kTransactionTimeoutMs);
      withTimeouts->Release();
    }
    return automation;
  }
  automation = nullptr;
  if (FAILED(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                              reinterpret_cast<void**>(&automation)))) {
    return nullptr;
  }
  return automation;
}

// Everything one reading needs comes back with the element in one round trip;
// the element itself is not kept alive in the application.
IUIAutomationCacheRequest* createRequest(IUIAutomation* automation) {
  IUIAutomationCacheRequest* request = nullptr;
  if (FAILED(automation->CreateCacheRequest(&request)) || !request) return nullptr;
  for (PROPERTYID id :
       {UIA_IsPasswordPropertyId, UIA_ControlTypePropertyId, UIA_IsEnabledPropertyId,
        UIA_IsValuePatternAvailablePropertyId, UIA_ValueIsReadOnlyPropertyId,
        UIA_ClassNamePropertyId, UIA_AutomationIdPropertyId, UIA_NamePropertyId}) {
    if (FAILED(request->AddProperty(id))) {
      request->Release();
      return nullptr;
    }
  }
  request->put_TreeScope(TreeScope_Element);
  request->put_AutomationElementMode(AutomationElementMode_None);
  return request;
}

// A property the element does not support comes back empty or as the
// "not supported" object: the fallback then applies.
bool cachedBool(IUIAutomationElement* element, PROPERTYID id, bool fallback) {
  VARIANT value;
  VariantInit(&value);
  bool result = fallback;
  if (SUCCEEDED(element->GetCachedPropertyValue(id, &value)) && value.vt == VT_BOOL) {
    result = value.boolVal != VARIANT_FALSE;
  }
  VariantClear(&value);
  return result;
}

bool readFocusedElement(IUIAutomation* automation, IUIAutomationCacheRequest* request) {
  ComRelease<IUIAutomationElement> element;
  if (FAILED(automation->GetFocusedElementBuildCache(request, &element.p)) || !element.p) {
    return false;
  }
  ElementFacts facts;
  BOOL isPassword = TRUE;
  facts.passwordRead = SUCCEEDED(element.p->get_CachedIsPassword(&isPassword));
  facts.isPassword = isPassword != FALSE;
  CONTROLTYPEID controlType = 0;
  facts.typeRead = SUCCEEDED(element.p->get_CachedControlType(&controlType));
  facts.controlType = controlType;
  BOOL isEnabled = FALSE;
  element.p->get_CachedIsEnabled(&isEnabled);
  facts.enabled = isEnabled != FALSE;
  facts.valuePattern = cachedBool(element.p, UIA_IsValuePatternAvailablePropertyId, false);
  facts.valueReadOnly = cachedBool(element.p, UIA_ValueIsReadOnlyPropertyId, true);
  Bstr className;
  Bstr automationId;
  Bstr name;
  if (SUCCEEDED(element.p->get_CachedClassName(&className.s))) facts.className = className.view();
  if (SUCCEEDED(element.p->get_CachedAutomationId(&automationId.s))) {
    facts.automationId = automationId.view();
  }
  if (SUCCEEDED(element.p->get_CachedName(&name.s)) && name.s) {
    for (wchar_t* c = name.s; *c; ++c) *c = static_cast<wchar_t>(towlower(*c));
    facts.lowerName = name.view();
  }
  return elementAcceptsComposition(facts);
}

uint64_t idleMs() {
  LASTINPUTINFO input{};
  input.cbSize = sizeof input;
  if (!GetLastInputInfo(&input)) return 0;
  return static_cast<DWORD>(GetTickCount() - input.dwTime);
}

void inspect(IUIAutomation* automation, IUIAutomationCacheRequest* request) {
  LastReading last;
  while (runFlag.load()) {
    const uint32_t generation = focusGeneration.load();
    const HWND window = GetForegroundWindow();
    const uint64_t idle = idleMs();
    const bool renew =
        mayRenewReading(last, idle, handleBits(window), generation, fieldState.load());
    const bool ok = renew ? last.accepts : readFocusedElement(automation, request);
    if (GetForegroundWindow() == window && focusGeneration.load() == generation) {
      fieldState.store(packFieldState({handleBits(window), ok, GetTickCount64()}));
      last = {handleBits(window), generation, ok, true};
      // A focus event between the check and the store: the reading is already old.
      if (focusGeneration.load() != generation) markInputStateStale();
    } else {
      markInputStateStale();  // the reading is about a context that is gone
      last.valid = false;
    }
    const DWORD period = idle >= kIdleAfterMs ? kIdlePollMs : kActivePollMs;
    if (WaitForSingleObject(wakeEvent(), period) == WAIT_OBJECT_0) Sleep(kSettleMs);
  }
}

}  // namespace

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

void markInputStateStale() {
  fieldState.fetch_and(~kFieldAcceptsBit);
  if (HANDLE event = wakeEvent()) SetEvent(event);
}

void CALLBACK focusEventCallback(HWINEVENTHOOK, DWORD, HWND window, LONG objectId, LONG childId,
                                 DWORD thread, DWORD) noexcept {
  if (!focusEventCounts(thread, GetWindowThreadProcessId(GetForegroundWindow(), nullptr))) return;
  const FocusRecord now = captureFocus();
  noticeIfForegroundElevated(now.foreground);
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
  IUIAutomation* automation = createAutomation();
  IUIAutomationCacheRequest* request = automation ? createRequest(automation) : nullptr;
  if (!request) {
    postNotice(L"Không đọc được trạng thái ô nhập. Bộ gõ đang nhường phím; thử mở lại ứng dụng.");
  } else {
    inspect(automation, request);
    request->Release();
  }
  if (automation) automation->Release();
  CoUninitialize();
}

}  // namespace quillmar
