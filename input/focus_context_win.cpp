#include "input/focus_context.h"

#include <initguid.h>  // defines the UI Automation CLSIDs and IIDs here
#include <objbase.h>
#include <uiautomationclient.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <optional>

#include "base/owners_win.h"
#include "input/composition_verdict.h"
#include "input/uia_text_win.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

// Input-field state: window, verdict and the request answered, in one word
// (composition_verdict.h), written by the inspection thread only.
std::atomic<uint64_t> fieldState{0};
// The focus window that reading named (packFocusState), written just before.
std::atomic<uint64_t> fieldFocus{0};
// The runtime id hash of the element it read, written before both.
std::atomic<uint64_t> fieldElement{0};
// Reading requests so far; a verdict answers one of them.
std::atomic<uint32_t> readingRequests{0};
// Those of them made by a Tab, Enter or click, and the focus window then.
std::atomic<uint32_t> inputRequests{0};
std::atomic<HWND> inputFocus{nullptr};

uint32_t handleBits(HWND window) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

// Without a request the thread only looks, this often, whether another window
// came to the front without a focus event; that costs no UI Automation call.
constexpr DWORD kWatchForegroundMs = 500;
// After a wake, the click or focus change that caused it is given time to land.
constexpr DWORD kSettleMs = 30;
// A hung application answers nothing: better a failed reading now than the
// default 2 s to connect and 20 s per call, during which typing would wait.
constexpr DWORD kConnectionTimeoutMs = 500;
constexpr DWORD kTransactionTimeoutMs = 500;

// Auto-reset; lives as long as the process.
HANDLE wakeEvent() {
  static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}

std::wstring_view view(const Bstr& text) {
  return text.get() ? std::wstring_view(text.get(), text.length()) : L"";
}

// The newer class takes time-outs; the older is what Windows 7 (and the Wine
// test prefix) offers.
ComPtr<IUIAutomation> createAutomation() {
  ComPtr<IUIAutomation> automation;
  if (SUCCEEDED(CoCreateInstance(CLSID_CUIAutomation8, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IUIAutomation, automation.putVoid())) &&
      automation) {
    ComPtr<IUIAutomation2> withTimeouts;
    if (SUCCEEDED(automation->QueryInterface(IID_IUIAutomation2, withTimeouts.putVoid())) &&
        withTimeouts) {
      withTimeouts->put_ConnectionTimeout(kConnectionTimeoutMs);
      withTimeouts->put_TransactionTimeout(kTransactionTimeoutMs);
    }
    return automation;
  }
  if (FAILED(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                              automation.putVoid()))) {
    return {};
  }
  return automation;
}

// Everything one reading needs comes back with the element in one round trip;
// the element itself is not kept alive in the application.
ComPtr<IUIAutomationCacheRequest> createRequest(IUIAutomation* automation) {
  ComPtr<IUIAutomationCacheRequest> request;
  if (FAILED(automation->CreateCacheRequest(request.put())) || !request) return {};
  for (PROPERTYID id : {UIA_IsPasswordPropertyId, UIA_ControlTypePropertyId,
                        UIA_IsEnabledPropertyId, UIA_IsValuePatternAvailablePropertyId,
                        UIA_ValueIsReadOnlyPropertyId, UIA_ClassNamePropertyId,
                        UIA_AutomationIdPropertyId, UIA_NamePropertyId, UIA_RuntimeIdPropertyId}) {
    if (FAILED(request->AddProperty(id))) return {};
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

enum class ReadResult : uint8_t { no, yes, failed };

struct Reading {
  ReadResult result = ReadResult::failed;
  bool guardSelection = false;
  bool readAgain = false;  // readAgainWhileInFront
  uint64_t element = 0;    // runtime id hash
};

// A console's prompt, a chat box's last line: enough to see a password question.
constexpr int kBeforeCaretChars = 200;

// The runtime id as one number (0 when not read): the same element inside
// one window, such as an input of a web page, keeps it while it lives.
uint64_t hashRuntimeId(SAFEARRAY* id) {
  LONG low = 0;
  LONG high = -1;
  SafeArrayGetLBound(id, 1, &low);
  SafeArrayGetUBound(id, 1, &high);
  uint64_t hash = 14695981039346656037ull;
  for (LONG i = low; i <= high; ++i) {
    int part = 0;
    if (SUCCEEDED(SafeArrayGetElement(id, &i, &part))) {
      hash = (hash ^ static_cast<uint32_t>(part)) * 1099511628211ull;
    }
  }
  return hash;
}

uint64_t runtimeIdHash(IUIAutomationElement* element) {
  VARIANT value;
  VariantInit(&value);
  uint64_t hash = 0;
  if (SUCCEEDED(element->GetCachedPropertyValue(UIA_RuntimeIdPropertyId, &value)) &&
      value.vt == (VT_ARRAY | VT_I4) && value.parray) {
    hash = hashRuntimeId(value.parray);
  }
  VariantClear(&value);
  return hash;
}

// The Text pattern of the focused element (read live: the cached element
// holds no connection): is the selection a caret, is the text there
// read-only, and what comes before it. Any failure leaves the facts unread.
void readTextFacts(IUIAutomation* automation, ElementFacts& facts, Bstr& beforeCaret) {
  ComPtr<IUIAutomationElement> live;
  if (FAILED(automation->GetFocusedElement(live.put())) || !live) return;
  CONTROLTYPEID type = 0;
  if (FAILED(live->get_CurrentControlType(&type)) || type != facts.controlType) return;
  ComPtr<uia::TextPattern> pattern;
  if (FAILED(
          live->GetCurrentPatternAs(UIA_TextPatternId, uia::kIidTextPattern, pattern.putVoid())) ||
      !pattern) {
    return;
  }
  ComPtr<uia::TextRangeArray> ranges;
  int count = 0;
  if (FAILED(pattern->GetSelection(ranges.put())) || !ranges ||
      FAILED(ranges->get_Length(&count))) {
    return;
  }
  facts.textPattern = true;
  ComPtr<uia::TextRange> range;
  int order = 1;
  if (count != 1 || FAILED(ranges->GetElement(0, range.put())) || !range ||
      FAILED(
          range->CompareEndpoints(uia::kEndpointStart, range.get(), uia::kEndpointEnd, &order))) {
    return;
  }
  facts.caretSelection = order == 0;
  if (!facts.caretSelection) return;
  VARIANT readOnly;
  VariantInit(&readOnly);
  if (SUCCEEDED(range->GetAttributeValue(uia::kIsReadOnlyAttribute, &readOnly)) &&
      readOnly.vt == VT_BOOL) {
    facts.textReadOnly = readOnly.boolVal != VARIANT_FALSE;
  }
  VariantClear(&readOnly);
  ComPtr<uia::TextRange> before;
  int moved = 0;
  if (SUCCEEDED(range->Clone(before.put())) && before &&
      SUCCEEDED(before->MoveEndpointByUnit(uia::kEndpointStart, uia::kUnitCharacter,
                                           -kBeforeCaretChars, &moved)) &&
      SUCCEEDED(before->GetText(kBeforeCaretChars, beforeCaret.put()))) {
    facts.beforeCaret = view(beforeCaret);
  }
}

Reading readFocusedElement(IUIAutomation* automation, IUIAutomationCacheRequest* request,
                           PasswordMemory& passwords, HWND window, HWND focus) {
  ComPtr<IUIAutomationElement> element;
  if (FAILED(automation->GetFocusedElementBuildCache(request, element.put())) || !element) {
    return {};
  }
  ElementFacts facts;
  BOOL isPassword = TRUE;
  facts.passwordRead = SUCCEEDED(element->get_CachedIsPassword(&isPassword));
  facts.isPassword = isPassword != FALSE;
  const uint64_t runtimeId = runtimeIdHash(element.get());
  const uint64_t identity = runtimeId ^ handleBits(focus);
  facts.wasPassword = facts.passwordRead &&
                      recallPassword(passwords, handleBits(window), identity, facts.isPassword);
  CONTROLTYPEID controlType = 0;
  facts.typeRead = SUCCEEDED(element->get_CachedControlType(&controlType));
  facts.controlType = controlType;
  BOOL isEnabled = FALSE;
  element->get_CachedIsEnabled(&isEnabled);
  facts.enabled = isEnabled != FALSE;
  facts.valuePattern = cachedBool(element.get(), UIA_IsValuePatternAvailablePropertyId, false);
  facts.valueReadOnly = cachedBool(element.get(), UIA_ValueIsReadOnlyPropertyId, true);
  Bstr className;
  Bstr automationId;
  Bstr name;
  Bstr beforeCaret;
  if (SUCCEEDED(element->get_CachedClassName(className.put()))) facts.className = view(className);
  if (SUCCEEDED(element->get_CachedAutomationId(automationId.put()))) {
    facts.automationId = view(automationId);
  }
  if (SUCCEEDED(element->get_CachedName(name.put())) && name.get()) {
    for (wchar_t* c = name.get(); *c; ++c) *c = static_cast<wchar_t>(towlower(*c));
    facts.lowerName = view(name);
  }
  if (needsTextPattern(facts) && !facts.isPassword) readTextFacts(automation, facts, beforeCaret);
  const bool accepts = elementAcceptsComposition(facts);
  const FieldVerdict verdict = accepts ? FieldVerdict::yes : FieldVerdict::no;
  return {accepts ? ReadResult::yes : ReadResult::no, guardsSelection(verdict),
          readAgainWhileInFront(facts), runtimeId};
}

bool answered(uint64_t word, HWND window, uint32_t request) {
  const FieldReading r = unpackFieldState(word);
  return r.window == handleBits(window) && ((r.request ^ request) & kFieldRequestMask) == 0;
}

HWND focusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return thread && GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// The application in front has been through its message loop since the
// input that asked for this reading: a Tab or click it is still busy with
// has moved its focus by then. A hung or slow application fails the reading.
bool applicationCaughtUp(HWND window) {
  for (int round = 0; round < kInputBarrierRounds; ++round) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kInputBarrierTimeoutMs,
                             &result)) {
      return false;
    }
  }
  return true;
}

struct Published {
  FieldReading field;
  HWND focus = nullptr;
  bool readAgain = false;
  uint64_t element = 0;
};

// One reading of the focused element; nullopt when the context changed
// meanwhile (read again). A reading that failed is a "no".
std::optional<Published> readOnce(IUIAutomation* automation, IUIAutomationCacheRequest* request,
                                  PasswordMemory& passwords, HWND window, uint32_t asked,
                                  uint32_t generation) {
  // This program's own windows handle their input at once, and a UI thread
  // that waits for this one at exit must not be asked.
  DWORD pid = 0;
  const bool own = window && GetWindowThreadProcessId(window, &pid) && pid == GetCurrentProcessId();
  const bool caughtUp = !window || own || applicationCaughtUp(window);
  const HWND focus = focusOf(window);
  const Reading r =
      caughtUp ? readFocusedElement(automation, request, passwords, window, focus) : Reading{};
  if (GetForegroundWindow() != window || focusGeneration.load() != generation ||
      focusOf(window) != focus) {
    return std::nullopt;
  }
  const bool yes = r.result == ReadResult::yes;
  return Published{
      {handleBits(window), yes, yes && r.guardSelection, asked}, focus, r.readAgain, r.element};
}

// After a Tab, Enter or click, while the focus is where that input found it:
// waits for the application's own focus move (a focus event or another focus
// window), at most kFocusMoveGraceMs.
void awaitFocusMove(HWND window, HWND focusAtInput, uint32_t generation) {
  const uint64_t until = GetTickCount64() + kFocusMoveGraceMs;
  while (runFlag.load() && focusGeneration.load() == generation &&
         GetForegroundWindow() == window && focusOf(window) == focusAtInput) {
    const uint64_t now = GetTickCount64();
    if (now >= until) return;
    WaitForSingleObject(wakeEvent(), static_cast<DWORD>(std::min<uint64_t>(until - now, 20)));
  }
}

void inspect(IUIAutomation* automation, IUIAutomationCacheRequest* request) {
  bool woken = false;
  bool first = true;       // read once at start, whatever is in front
  bool readAgain = false;  // the field read last is a console-like one
  uint32_t inputsAnswered = inputRequests.load();
  PasswordMemory passwords;
  while (runFlag.load()) {
    if (woken) Sleep(kSettleMs);
    const uint32_t inputs = inputRequests.load();
    const uint32_t asked = readingRequests.load();
    const uint32_t generation = focusGeneration.load();
    const HWND window = GetForegroundWindow();
    if (first || !answered(fieldState.load(), window, asked)) {
      if (inputs != inputsAnswered) {
        awaitFocusMove(window, inputFocus.load(), generation);
        if (focusGeneration.load() != generation) continue;  // read about the new focus
      }
      const std::optional<Published> p =
          readOnce(automation, request, passwords, window, asked, generation);
      woken = true;  // a request that came meanwhile is given time to land too
      if (!p) continue;
      fieldElement.store(p->element);
      fieldFocus.store(packFocusState(handleBits(p->focus), asked));
      fieldState.store(packFieldState(p->field));
      inputsAnswered = inputs;
      first = false;
      readAgain = p->readAgain;
      if (const DWORD hook = hookThreadId.load()) PostThreadMessageW(hook, msgFieldRead, 0, 0);
      continue;
    }
    woken = WaitForSingleObject(wakeEvent(), readAgain ? kReadAgainMs : kWatchForegroundMs) ==
            WAIT_OBJECT_0;
    if (!woken && readAgain) first = true;  // the same field, read afresh
  }
}

// Everything the focus-changed handler reads comes with the element; the
// handler calls nothing in the application.
ComPtr<IUIAutomationCacheRequest> createEventRequest(IUIAutomation* automation) {
  ComPtr<IUIAutomationCacheRequest> request;
  if (FAILED(automation->CreateCacheRequest(request.put())) || !request) return {};
  for (PROPERTYID id :
       {UIA_RuntimeIdPropertyId, UIA_ProcessIdPropertyId, UIA_NativeWindowHandlePropertyId}) {
    if (FAILED(request->AddProperty(id))) return {};
  }
  request->put_TreeScope(TreeScope_Element);
  request->put_AutomationElementMode(AutomationElementMode_None);
  return request;
}

int cachedInt(IUIAutomationElement* element, PROPERTYID id) {
  VARIANT value;
  VariantInit(&value);
  int result = 0;
  if (SUCCEEDED(element->GetCachedPropertyValue(id, &value)) && value.vt == VT_I4) {
    result = value.lVal;
  }
  VariantClear(&value);
  return result;
}

// UI Automation's focus-changed events, on its own threads: the event is
// stamped and posted to the hook thread, which decides as for a Win32 focus
// event. Static: it lives as long as the process, so no count keeps it alive.
class FocusChangedHandler final : public IUIAutomationFocusChangedEventHandler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) noexcept override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) ||
        IsEqualIID(riid, IID_IUIAutomationFocusChangedEventHandler)) {
      *out = static_cast<IUIAutomationFocusChangedEventHandler*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return 2; }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return 1; }
  HRESULT STDMETHODCALLTYPE
  HandleFocusChangedEvent(IUIAutomationElement* sender) noexcept override {
    const DWORD hook = hookThreadId.load();
    if (!sender || !hook) return S_OK;
    AutomationFocusEvent e;
    e.received = GetTickCount64();
    e.element = runtimeIdHash(sender);
    e.elementWindow = static_cast<uint32_t>(cachedInt(sender, UIA_NativeWindowHandlePropertyId));
    DWORD process = static_cast<DWORD>(cachedInt(sender, UIA_ProcessIdPropertyId));
    if (process == 0 && e.elementWindow != 0) {
      GetWindowThreadProcessId(reinterpret_cast<HWND>(uintptr_t{e.elementWindow}), &process);
    }
    e.ownProcess = process == GetCurrentProcessId();
    const AutomationFocusWords words = packAutomationFocus(e);
    PostThreadMessageW(hook, msgAutomationFocus, static_cast<WPARAM>(words.element),
                       static_cast<LPARAM>(words.rest));
    return S_OK;
  }
};

FocusChangedHandler focusChangedHandler;

}  // namespace

FocusRecord captureFocus() {
  FocusRecord record;
  record.foreground = GetForegroundWindow();
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (GetGUIThreadInfo(0, &info)) record.focus = info.hwndFocus;
  return record;
}

FieldCheck checkField(const FocusRecord& record) {
  if (!record.foreground || !record.focus) return {};
  wchar_t className[128];
  const int n = GetClassNameW(record.focus, className, 128);
  if (n > 0 && (wcsstr(className, L"Edit") || wcsstr(className, L"EDIT")) &&
      (GetWindowLongPtrW(record.focus, GWL_STYLE) & ES_PASSWORD)) {
    return {};
  }
  const uint64_t word = fieldState.load();
  const uint64_t focusWord = fieldFocus.load();
  const FieldReading r = unpackFieldState(word);
  const FocusedVerdict v = focusedVerdict(word, focusWord, handleBits(record.foreground),
                                          handleBits(record.focus), readingRequests.load());
  if (v.askAgain) {
    requestReading();
  } else if (v.verdict == FieldVerdict::pending && r.window != handleBits(record.foreground)) {
    // Another window in front than the last reading's: nobody asked yet.
    if (HANDLE event = wakeEvent()) SetEvent(event);
  }
  return {v.verdict, r.guardSelection};
}

PublishedFocus publishedFocus(const FocusRecord& record) {
  const uint64_t word = fieldState.load();
  const uint64_t focusWord = fieldFocus.load();
  const uint64_t element = fieldElement.load();
  const FocusedVerdict v = focusedVerdict(word, focusWord, handleBits(record.foreground),
                                          handleBits(record.focus), readingRequests.load());
  return {static_cast<uint32_t>(focusWord),
          v.verdict == FieldVerdict::pending || v.askAgain ? 0 : element};
}

bool acceptsComposition(const FocusRecord& record) {
  return checkField(record).verdict == FieldVerdict::yes;
}

void requestReading() {
  readingRequests.fetch_add(1);
  if (HANDLE event = wakeEvent()) SetEvent(event);
}

void requestReadingAfterInput(HWND focusAtInput) {
  inputFocus.store(focusAtInput);
  inputRequests.fetch_add(1);
  requestReading();
}

void runInspectionThread() noexcept {
  const ComApartment apartment(COINIT_MULTITHREADED);
  const ComPtr<IUIAutomation> automation = createAutomation();
  const ComPtr<IUIAutomationCacheRequest> request =
      automation ? createRequest(automation.get()) : ComPtr<IUIAutomationCacheRequest>();
  if (!request) {
    postQuietNotice(
        L"Không đọc được trạng thái ô nhập. Bộ gõ đang nhường phím; thử mở lại ứng dụng.");
  } else {
    // Where UI Automation tells no focus moves, the Win32 focus events alone do.
    const ComPtr<IUIAutomationCacheRequest> eventRequest = createEventRequest(automation.get());
    const bool events = eventRequest && SUCCEEDED(automation->AddFocusChangedEventHandler(
                                            eventRequest.get(), &focusChangedHandler));
    inspect(automation.get(), request.get());
    if (events) automation->RemoveFocusChangedEventHandler(&focusChangedHandler);
  }
}

}  // namespace quillmar
