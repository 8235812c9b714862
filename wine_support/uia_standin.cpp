// UI Automation for Wine, which has no CUIAutomation (CoCreateInstance gives
// REGDB_E_CLASSNOTREG). Registered only in a Wine prefix, as the in-process
// server of CLSID_CUIAutomation, by scripts/run.sh and the end-to-end tests;
// never shipped and never registered on Windows. The program keeps calling the
// real API unchanged.
//
// It answers from plain Win32 state, as UI Automation's Win32 proxy does:
// - the focused element is hwndFocus of the foreground window's thread (the
//   foreground window itself when that thread has no focus);
// - control type: class name containing "edit" (any case) is an edit (50004),
//   anything else a pane (50033);
// - IsPassword: ES_PASSWORD on an edit class;
// - Name: for an edit, the text of the static label just before it in the
//   z-order (how Windows names unlabelled edits in dialogs), otherwise the
//   window's own text. Read with InternalGetWindowText: it sends no message, so
//   a busy target cannot hang the caller's polling thread.
// Focus-changed event handlers are called from a thread that watches the
// focused element, as UI Automation calls them from a thread of its own.
// A window with the property "QuillmarUiaPart" (N > 0) plays a UWP app's
// CoreWindow: its focused element is windowless part N (no native window
// handle, runtime id {42, window, N}), and a change of N is a focus move that
// no Win32 focus event tells.
// Setting QUILLMAR_E2E_UIA_LOG to a file path appends one line whenever the
// answer for a caller changes (the end-to-end tests wait on it).
//
// Tests make a window answer like a control of another application through
// window properties (any process may set them): "QuillmarUiaControlType" (a
// control type id), "QuillmarUiaValue" (1: writable Value pattern, 2: read-only,
// 3: none), "QuillmarUiaClassName" and "QuillmarUiaAutomationId" (global atoms),
// "QuillmarUiaText" (a Text pattern over the window's text and, for an edit,
// its selection; 1: writable, 2: no selection, 3: read-only text).
//
// Every call that would cross to the target process on Windows is counted per
// calling process in the shared memory "Local\QuillmarWineUiaCalls"
// (uia_calls.h); reads of cached properties are not, as they stay in the caller.

// initguid.h must come right before the header whose GUIDs it defines.
// clang-format off
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <initguid.h>
#include <ole2.h>
#include <oleauto.h>
#include <uiautomationclient.h>
// clang-format on

#include <cstdio>
#include <cwchar>
#include <new>
#include <string>

#include "uia_calls.h"

namespace {

constexpr int kEditType = 50004;  // UIA_EditControlTypeId
constexpr int kPaneType = 50033;  // UIA_PaneControlTypeId

// Counts the COM objects alive here: automation objects, elements, cache requests, text patterns,
// ranges and range arrays. The creating code adds one and the last Release takes it off after the
// delete. DllCanUnloadNow reads it, so a new kind of object has to keep the same balance.
LONG gObjects = 0;
LONG gLocks = 0;
// Guards Automation::lastAnswer and the appending to the log file. DllMain initialises it at
// process attach, before a class factory can be asked for.
CRITICAL_SECTION gLogLock;

// This process's counters in the shared table; null when it cannot be mapped.
quillmar::UiaCallSlot* gCalls = nullptr;
// The whole mapped table. It is set even when no slot was free, so the tests' delay and failure
// settings still reach a process that has no counters of its own.
quillmar::UiaCallTable* gCallTable = nullptr;

// Run for every automation object created; once a slot is held, later calls return at once.
void openCallTable() {
  if (gCalls) return;
  // INVALID_HANDLE_VALUE asks for memory backed by the paging file. The first process to name the
  // mapping gets it zero-filled, which makes every slot free and the delay 0; later ones open the
  // same memory.
  HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(quillmar::UiaCallTable), quillmar::kUiaCallTableName);
  if (!map) return;
  auto* table = static_cast<quillmar::UiaCallTable*>(
      MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(quillmar::UiaCallTable)));
  if (!table) return;  // the handle stays open for the life of the process
  gCallTable = table;
  const LONG pid = static_cast<LONG>(GetCurrentProcessId());
  for (quillmar::UiaCallSlot& slot : table->slots) {
    // A slot that already carries this pid is taken again, with its old counts. Otherwise the
    // compare-exchange claims the first slot whose pid is 0 in one step, so two processes starting
    // together cannot share one. With pids 100, 0, 0 in the table, process 200 gets the second
    // slot.
    if (slot.pid == pid || InterlockedCompareExchange(&slot.pid, pid, 0) == 0) {
      gCalls = &slot;
      return;
    }
  }
}

// Interlocked, because calls may come from several threads while a test reads the table from
// another process. Without a slot nothing is counted.
void countCall() {
  if (gCalls) InterlockedIncrement(&gCalls->calls);
}
// A reading goes into both counters, so `calls` minus `readings` gives the other calls.
void countReading() {
  if (!gCalls) return;
  InterlockedIncrement(&gCalls->calls);
  InterlockedIncrement(&gCalls->readings);
}

// Takes no parameters, so that one function can stand in for methods of any signature.
HRESULT STDMETHODCALLTYPE notImplemented() { return E_NOTIMPL; }

// Fills every slot of a C vtable with notImplemented. Safe on x64: one calling
// convention, the caller cleans the stack, so the argument count never matters.
template <typename Vtbl>
void fillNotImplemented(Vtbl& vtbl) {
  using Slot = HRESULT(STDMETHODCALLTYPE*)();
  // Treats the table as an array of function pointers, so Vtbl may hold nothing else. It
  // overwrites every entry and therefore has to run before the real methods are assigned.
  Slot* slots = reinterpret_cast<Slot*>(&vtbl);
  for (size_t i = 0; i < sizeof(Vtbl) / sizeof(Slot); ++i) slots[i] = notImplemented;
}

// A name such as "RichEdit20W" counts as an edit too. A window that is gone has no class name and
// gives false.
bool classContainsEdit(HWND hwnd) {
  wchar_t cls[128] = {};
  if (GetClassNameW(hwnd, cls, 128) == 0) return false;
  // wcsstr tells upper from lower case, so the name is lowered first.
  for (wchar_t* p = cls; *p; ++p) *p = towlower(*p);
  return wcsstr(cls, L"edit") != nullptr;
}

// A test's answer for this window, or 0.
LONG_PTR declared(HWND hwnd, const wchar_t* what) {
  // GetPropW returns null for a missing property, so a property set to 0 looks the same as none.
  // This is why a test says "no Value pattern" with 3 and not with 0.
  return reinterpret_cast<LONG_PTR>(GetPropW(hwnd, what));
}

// The property holds a global atom because a string pointer would mean nothing in another process.
// False, for no property or an atom without a name, tells the caller to use the window's real
// data.
bool declaredText(HWND hwnd, const wchar_t* what, wchar_t* out, int size) {
  const LONG_PTR atom = declared(hwnd, what);
  return atom && GlobalGetAtomNameW(static_cast<ATOM>(atom), out, size) > 0;
}

// If the class cannot be read, the zeroed buffer stays empty and the answer is false.
bool isStaticLabel(HWND hwnd) {
  wchar_t cls[32] = {};
  GetClassNameW(hwnd, cls, 32);
  return _wcsicmp(cls, L"Static") == 0;
}

// The accessible name of hwnd; the caller frees it with SysFreeString.
BSTR elementName(HWND hwnd) {
  HWND source = hwnd;
  // An edit never answers with its own text, which is its content and not its name. If the window
  // before it is not a static label, the source is null and the name comes out empty.
  if (classContainsEdit(hwnd)) {
    HWND prev = GetWindow(hwnd, GW_HWNDPREV);
    source = prev && isStaticLabel(prev) ? prev : nullptr;
  }
  // Names are cut to 511 characters. The zeroed buffer also serves the cases without a source or
  // with a failed read, which give an empty string instead of null.
  wchar_t text[512] = {};
  if (source) InternalGetWindowText(source, text, 512);
  return SysAllocString(text);
}

// Properties taken in one go by GetFocusedElementBuildCache.
struct Cached {
  // False for an element built without a cache; the cached getters then answer 0x80040200 and do
  // not touch the other fields.
  bool present;
  int controlType;
  BOOL isPassword;
  BOOL isEnabled;
  int value;  // 0 none, 1 writable, 2 read-only
  wchar_t className[256];
  wchar_t automationId[256];
  // Owned by the element and freed in elRelease. It stays null when nothing was cached, which
  // SysFreeString accepts.
  BSTR name;
};

struct Element {
  // Must stay the first member: callers hold a pointer to it, and asElement casts that pointer
  // back to the whole Element.
  IUIAutomationElement iface;
  LONG refs;
  // Not owned. The window may be destroyed while the element lives, which is why the current
  // getters test it again on every call.
  HWND hwnd;
  // Read once, when the element is built, so a later change of the property does not alter this
  // element's runtime id.
  LONG part;  // windowless part of hwnd (0: hwnd itself)
  Cached cached;
};

struct Automation {
  // First member for the same reason as in Element: asAutomation casts from it.
  IUIAutomation iface;
  LONG refs;
  // The last line logged through this object, without time and process. It has the size of `line`
  // in logAnswer, which is copied into it unchecked.
  wchar_t lastAnswer[700];
};

Element* asElement(IUIAutomationElement* p) { return reinterpret_cast<Element*>(p); }
Automation* asAutomation(IUIAutomation* p) { return reinterpret_cast<Automation*>(p); }

int controlType(HWND hwnd) {
  // A declared type wins over the class name. An edit declared as 50033 answers as a pane here,
  // while isPassword and elementName still go by its class.
  if (const LONG_PTR type = declared(hwnd, L"QuillmarUiaControlType"))
    return static_cast<int>(type);
  return classContainsEdit(hwnd) ? kEditType : kPaneType;
}
// Value pattern: 0 none, 1 writable, 2 read-only. Edits have it, read-only
// with ES_READONLY, as through the Win32 proxy.
int valuePattern(HWND hwnd) {
  // A declared value decides before class and style are looked at. The numbers differ from the
  // result in one place: 3 becomes 0, since 0 already means that nothing was declared.
  switch (declared(hwnd, L"QuillmarUiaValue")) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 0;
    default:
      break;
  }
  if (!classContainsEdit(hwnd)) return 0;
  // & binds tighter than ?:, so the style bit is tested first and then picks 2 or 1.
  return GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY ? 2 : 1;
}
void className(HWND hwnd, wchar_t* out, int size) {
  out[0] = 0;
  // The buffer is emptied beforehand, so that it holds a valid string even if both sources fail.
  if (!declaredText(hwnd, L"QuillmarUiaClassName", out, size)) GetClassNameW(hwnd, out, size);
}
void automationId(HWND hwnd, wchar_t* out, int size) {
  // Without a declared id, the dialog control id in decimal is the answer: control 1001 gives
  // "1001".
  if (!declaredText(hwnd, L"QuillmarUiaAutomationId", out, size))
    swprintf(out, size, L"%d", GetDlgCtrlID(hwnd));
}
BOOL isPassword(HWND hwnd) {
  // The class is checked as well because the low style bits mean different things to different
  // window classes; on a button the same bit is no password mark.
  return classContainsEdit(hwnd) && (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_PASSWORD) ? TRUE
                                                                                       : FALSE;
}
BOOL hasKeyboardFocus(HWND hwnd) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  // Asks the thread that owns the window, not the foreground thread. A window holding its own
  // thread's focus therefore answers TRUE even while another application is in front.
  return GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) && info.hwndFocus == hwnd
             ? TRUE
             : FALSE;
}

// ---- Text pattern (C++ classes: the headers only name these interfaces) ----

// {A543CC6A-F4AE-494B-8239-C814481187A8}, {CE4AE76A-...}, {32EBA289-...}
const IID kIidTextRange = {
    0xa543cc6a, 0xf4ae, 0x494b, {0x82, 0x39, 0xc8, 0x14, 0x48, 0x11, 0x87, 0xa8}};
const IID kIidTextRangeArray = {
    0xce4ae76a, 0xe717, 0x4c98, {0x81, 0xea, 0x47, 0x37, 0x1d, 0x02, 0x8e, 0xb6}};
const IID kIidTextPattern = {
    0x32eba289, 0x3583, 0x42c9, {0x9c, 0x59, 0x3b, 0x6d, 0x9a, 0x1e, 0x9b, 0x6a}};

// A window's text and selection, read with time-outs: a busy target fails the call.
struct TextState {
  // The range works on this copy, so text the user types later does not show in a range already
  // handed out.
  std::wstring text;
  // `start` and `end` are offsets into `text` in UTF-16 units, the end exclusive.
  int start = 0;
  int end = 0;
  bool selection = true;
  bool readOnly = false;
};

// Returns false both when no Text pattern is declared and when the window does not hand over its
// text in time; the state is then not to be used.
bool readTextState(HWND hwnd, TextState& state) {
  const LONG_PTR mode = declared(hwnd, L"QuillmarUiaText");
  if (mode < 1 || mode > 3) return false;
  wchar_t buffer[4096] = {};
  DWORD_PTR length = 0;
  // Windows carries the WM_GETTEXT buffer across processes itself. The 4096 includes the
  // terminator, so at most 4095 characters arrive. A hung window fails the call, and one that is
  // merely slow does so after 500 ms.
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, 500, &length)) {
    return false;
  }
  // The length is whatever the other window answered, so it is held to what the buffer can
  // contain.
  state.text.assign(buffer, length < 4096 ? length : 4095);
  // Start and end both at the end of the text, an empty selection, is the answer for a window that
  // is not an edit or does not answer EM_GETSEL.
  state.start = state.end = static_cast<int>(state.text.size());
  // Across processes only the packed return value carries the selection.
  DWORD_PTR selection = 0;
  if (classContainsEdit(hwnd) &&
      SendMessageTimeoutW(hwnd, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 500, &selection)) {
    // The low word is the start and the high word the end: 0x00050002 means characters 2 up to 5.
    state.start = LOWORD(selection);
    state.end = HIWORD(selection);
  }
  state.selection = mode != 2;
  state.readOnly = mode == 3;
  return true;
}

// Callers reach these methods by their position in the vtable, so the virtual functions must keep
// the interface's order. The methods that answer E_NOTIMPL hold their places; taking one out would
// shift all those after it.
struct StandInRange final {
  explicit StandInRange(const TextState& s) : state(s) {}
  TextState state;
  // Starts at 1, the reference of whoever called new. That code also has to add the object to
  // gObjects.
  LONG refs = 1;

  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, kIidTextRange)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  virtual ULONG STDMETHODCALLTYPE AddRef() { return InterlockedIncrement(&refs); }
  virtual ULONG STDMETHODCALLTYPE Release() {
    // The new count is kept in a local because the member is gone after `delete this`.
    const LONG n = InterlockedDecrement(&refs);
    if (n == 0) {
      delete this;
      InterlockedDecrement(&gObjects);
    }
    return n;
  }
  // The clone has its own text and endpoints, so moving it leaves this range where it was.
  virtual HRESULT STDMETHODCALLTYPE Clone(StandInRange** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) StandInRange(state);
    if (!*out) return E_OUTOFMEMORY;
    InterlockedIncrement(&gObjects);
    return S_OK;
  }
  virtual HRESULT STDMETHODCALLTYPE Compare(StandInRange*, BOOL*) { return E_NOTIMPL; }
  // Endpoint 0 is the start; any other number is taken as the end.
  int at(int endpoint) const { return endpoint == 0 ? state.start : state.end; }
  // Reads the other range's fields directly, so it must be one created by this server. The result
  // is negative when this endpoint comes first: start 2 against the other's end 5 gives -3.
  virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(int endpoint, StandInRange* other,
                                                     int otherEndpoint, int* out) {
    if (!other || !out) return E_POINTER;
    countCall();
    *out = at(endpoint) - other->at(otherEndpoint);
    return S_OK;
  }
  virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int) { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE FindAttribute(int, VARIANT, BOOL, StandInRange**) {
    return E_NOTIMPL;
  }
  virtual HRESULT STDMETHODCALLTYPE FindText(BSTR, BOOL, BOOL, StandInRange**) { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(int attribute, VARIANT* out) {
    if (!out) return E_POINTER;
    countCall();
    VariantInit(out);
    // An attribute other than this one is answered with success and an empty VARIANT.
    if (attribute != 40015) return S_OK;  // UIA_IsReadOnlyAttributeId
    out->vt = VT_BOOL;
    out->boolVal = state.readOnly ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY**) { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IUIAutomationElement**) {
    return E_NOTIMPL;
  }
  virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* out) {
    if (!out) return E_POINTER;
    countCall();
    int n = state.end - state.start;
    // A negative maxLength means no limit. For a range from 2 to 7, maxLength 3 gives three
    // characters and -1 gives all five.
    if (maxLength >= 0 && n > maxLength) n = maxLength;
    *out = SysAllocStringLen(state.text.data() + state.start, static_cast<UINT>(n));
    // SysAllocStringLen returns a real, empty string for length 0, so null can only mean that
    // memory ran out.
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  virtual HRESULT STDMETHODCALLTYPE Move(int, int, int*) { return E_NOTIMPL; }
  // Characters only.
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int endpoint, int unit, int count,
                                                       int* moved) {
    if (!moved) return E_POINTER;
    // Unit 0 is a character; a caller asking for words or lines gets E_NOTIMPL and the range stays
    // unchanged.
    if (unit != 0) return E_NOTIMPL;
    countCall();
    // A reference, so the steps below change the range itself.
    int& at = endpoint == 0 ? state.start : state.end;
    const int from = at;
    at += count;
    if (at < 0) at = 0;
    if (at > static_cast<int>(state.text.size())) at = static_cast<int>(state.text.size());
    // An endpoint moved past the other one drags it along, which leaves an empty range. With ten
    // characters and a range from 2 to 5, moving the start by 20 stops at 10, sets the end to 10
    // too and reports 8 as moved.
    if (state.start > state.end) (endpoint == 0 ? state.end : state.start) = at;
    *moved = at - from;
    return S_OK;
  }
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int, StandInRange*, int) {
    return E_NOTIMPL;
  }
  virtual HRESULT STDMETHODCALLTYPE Select() { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL) { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE GetChildren(IUnknown**) { return E_NOTIMPL; }
};

// Holds at most one range, so index 0 is the only valid one. Like StandInRange, it must keep its
// virtual functions in the interface's order.
struct StandInRangeArray final {
  StandInRange* range = nullptr;  // owned; none when nothing is selected
  LONG refs = 1;

  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, kIidTextRangeArray)) {
      return E_NOINTERFACE;
    }
    *out = this;
    AddRef();
    return S_OK;
  }
  virtual ULONG STDMETHODCALLTYPE AddRef() { return InterlockedIncrement(&refs); }
  virtual ULONG STDMETHODCALLTYPE Release() {
    const LONG n = InterlockedDecrement(&refs);
    if (n == 0) {
      // Gives up just the array's own reference; a range that a caller got from GetElement lives
      // on.
      if (range) range->Release();
      delete this;
      InterlockedDecrement(&gObjects);
    }
    return n;
  }
  virtual HRESULT STDMETHODCALLTYPE get_Length(int* out) {
    if (!out) return E_POINTER;
    *out = range ? 1 : 0;
    return S_OK;
  }
  virtual HRESULT STDMETHODCALLTYPE GetElement(int index, StandInRange** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0 || !range) return E_INVALIDARG;
    // The caller receives a reference of its own and has to release it.
    range->AddRef();
    *out = range;
    return S_OK;
  }
};

// Keeps the window and no text. Every GetSelection reads the window afresh, so one pattern object
// can be asked again and again while the user types.
struct StandInTextPattern final {
  explicit StandInTextPattern(HWND h) : hwnd(h) {}
  HWND hwnd;
  LONG refs = 1;

  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, kIidTextPattern)) {
      return E_NOINTERFACE;
    }
    *out = this;
    AddRef();
    return S_OK;
  }
  virtual ULONG STDMETHODCALLTYPE AddRef() { return InterlockedIncrement(&refs); }
  virtual ULONG STDMETHODCALLTYPE Release() {
    const LONG n = InterlockedDecrement(&refs);
    if (n == 0) {
      delete this;
      InterlockedDecrement(&gObjects);
    }
    return n;
  }
  virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(POINT, StandInRange**) { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IUIAutomationElement*, StandInRange**) {
    return E_NOTIMPL;
  }
  virtual HRESULT STDMETHODCALLTYPE GetSelection(StandInRangeArray** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    countCall();
    TextState state;
    // A window that does not answer in time gives the same code as an element whose window is
    // gone, 0x80040201.
    if (!readTextState(hwnd, state)) return static_cast<HRESULT>(0x80040201);
    StandInRangeArray* ranges = new (std::nothrow) StandInRangeArray{};
    if (!ranges) return E_OUTOFMEMORY;
    InterlockedIncrement(&gObjects);
    // In mode 2 the call still succeeds, but with an array of length 0.
    if (state.selection) {
      ranges->range = new (std::nothrow) StandInRange(state);
      if (ranges->range) InterlockedIncrement(&gObjects);
    }
    *out = ranges;
    return S_OK;
  }
  virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(StandInRangeArray**) { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(StandInRange**) { return E_NOTIMPL; }
  virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* out) {
    if (!out) return E_POINTER;
    *out = 1;
    return S_OK;
  }
};

// ---- IUIAutomationElement ----

HRESULT STDMETHODCALLTYPE elQueryInterface(IUIAutomationElement* self, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IUIAutomationElement)) {
    *out = self;
    InterlockedIncrement(&asElement(self)->refs);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE elAddRef(IUIAutomationElement* self) {
  return InterlockedIncrement(&asElement(self)->refs);
}
ULONG STDMETHODCALLTYPE elRelease(IUIAutomationElement* self) {
  const LONG n = InterlockedDecrement(&asElement(self)->refs);
  if (n == 0) {
    // The cached name has to be freed before the element that holds its pointer.
    SysFreeString(asElement(self)->cached.name);
    delete asElement(self);
    InterlockedDecrement(&gObjects);
  }
  return n;
}

// Makes two functions for each property. The Raw one does the work uncounted; the other counts the
// call and passes it on. propertyValue uses the Raw ones, since its own caller has already counted
// and the read would otherwise count twice. `expr` may use the local `hwnd`.
#define ELEMENT_GETTER(name, Type, expr)                                           \
  HRESULT STDMETHODCALLTYPE name##Raw(IUIAutomationElement* self, Type* out) {     \
    if (!out) return E_POINTER;                                                    \
    const HWND hwnd = asElement(self)->hwnd;                                       \
    if (!IsWindow(hwnd)) return static_cast<HRESULT>(0x80040201); /* not avail. */ \
    *out = (expr);                                                                 \
    return S_OK;                                                                   \
  }                                                                                \
  HRESULT STDMETHODCALLTYPE name(IUIAutomationElement* self, Type* out) {          \
    countCall();                                                                   \
    return name##Raw(self, out);                                                   \
  }

ELEMENT_GETTER(elControlType, CONTROLTYPEID, controlType(hwnd))
ELEMENT_GETTER(elName, BSTR, elementName(hwnd))
ELEMENT_GETTER(elIsEnabled, BOOL, IsWindowEnabled(hwnd) ? TRUE : FALSE)
ELEMENT_GETTER(elIsPassword, BOOL, isPassword(hwnd))
ELEMENT_GETTER(elHasKeyboardFocus, BOOL, hasKeyboardFocus(hwnd))
ELEMENT_GETTER(elIsKeyboardFocusable, BOOL,
               IsWindowEnabled(hwnd) && IsWindowVisible(hwnd) ? TRUE : FALSE)
ELEMENT_GETTER(elIsOffscreen, BOOL, IsWindowVisible(hwnd) ? FALSE : TRUE)
ELEMENT_GETTER(elNativeWindowHandle, UIA_HWND, hwnd)
ELEMENT_GETTER(elLocalizedControlType, BSTR,
               SysAllocString(controlType(hwnd) == kEditType ? L"edit" : L"pane"))
ELEMENT_GETTER(elFrameworkId, BSTR, SysAllocString(L"Win32"))

HRESULT STDMETHODCALLTYPE elProcessIdRaw(IUIAutomationElement* self, int* out) {
  if (!out) return E_POINTER;
  DWORD pid = 0;
  // Returns 0 for a window that no longer exists, so no separate IsWindow test is needed.
  if (!GetWindowThreadProcessId(asElement(self)->hwnd, &pid)) return 0x80040201;
  *out = static_cast<int>(pid);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE elClassNameRaw(IUIAutomationElement* self, BSTR* out) {
  if (!out) return E_POINTER;
  wchar_t cls[256] = {};
  if (!IsWindow(asElement(self)->hwnd)) return 0x80040201;
  className(asElement(self)->hwnd, cls, 256);
  *out = SysAllocString(cls);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE elAutomationIdRaw(IUIAutomationElement* self, BSTR* out) {
  if (!out) return E_POINTER;
  wchar_t id[256] = {};
  automationId(asElement(self)->hwnd, id, 256);
  *out = SysAllocString(id);
  return S_OK;
}

// This getter and the next two are written by hand because their Raw versions need a local buffer
// or variable. They split counting from reading just as ELEMENT_GETTER does.
HRESULT STDMETHODCALLTYPE elProcessId(IUIAutomationElement* self, int* out) {
  countCall();
  return elProcessIdRaw(self, out);
}
HRESULT STDMETHODCALLTYPE elClassName(IUIAutomationElement* self, BSTR* out) {
  countCall();
  return elClassNameRaw(self, out);
}
HRESULT STDMETHODCALLTYPE elAutomationId(IUIAutomationElement* self, BSTR* out) {
  countCall();
  return elAutomationIdRaw(self, out);
}

// The same properties through the generic accessor (UIA_*PropertyId values).
HRESULT propertyValue(IUIAutomationElement* self, PROPERTYID id, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  HRESULT hr = S_OK;
  BOOL flag = FALSE;
  int number = 0;
  // asInt and asBool fill the VARIANT only after a successful read; on failure it stays empty.
  auto asInt = [&](HRESULT r) {
    if (SUCCEEDED(r)) {
      out->vt = VT_I4;
      out->lVal = number;
    }
    return r;
  };
  auto asBool = [&](HRESULT r) {
    if (SUCCEEDED(r)) {
      out->vt = VT_BOOL;
      out->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return r;
  };
  switch (id) {
    case 30002:
      hr = asInt(elProcessIdRaw(self, &number));
      break;
    case 30003:
      hr = asInt(elControlTypeRaw(self, &number));
      break;
    case 30004:
      // For strings the type is set before the getter writes into the VARIANT. Should the getter
      // fail, the reset after the switch takes the type away again.
      out->vt = VT_BSTR;
      hr = elLocalizedControlTypeRaw(self, &out->bstrVal);
      break;
    case 30005:
      out->vt = VT_BSTR;
      hr = elNameRaw(self, &out->bstrVal);
      break;
    case 30008:
      hr = asBool(elHasKeyboardFocusRaw(self, &flag));
      break;
    case 30009:
      hr = asBool(elIsKeyboardFocusableRaw(self, &flag));
      break;
    case 30010:
      hr = asBool(elIsEnabledRaw(self, &flag));
      break;
    case 30011:
      out->vt = VT_BSTR;
      hr = elAutomationIdRaw(self, &out->bstrVal);
      break;
    case 30012:
      out->vt = VT_BSTR;
      hr = elClassNameRaw(self, &out->bstrVal);
      break;
    case 30019:
      hr = asBool(elIsPasswordRaw(self, &flag));
      break;
    case 30020:
      out->vt = VT_I4;
      // Window handles have 32 significant bits even in 64-bit processes, so the cast to LONG
      // loses nothing.
      out->lVal = static_cast<LONG>(reinterpret_cast<LONG_PTR>(asElement(self)->hwnd));
      break;
    case 30022:
      hr = asBool(elIsOffscreenRaw(self, &flag));
      break;
    case 30043:
      // Whether the Value pattern is available: both the writable and the read-only kind count.
      flag = IsWindow(asElement(self)->hwnd) && valuePattern(asElement(self)->hwnd) != 0;
      hr = asBool(S_OK);
      break;
    case 30046:
      // Whether the value is read-only. Only 1 is writable, so a window without the pattern
      // answers true as well.
      flag = valuePattern(asElement(self)->hwnd) != 1;
      hr = asBool(S_OK);
      break;
    case 30024:
      out->vt = VT_BSTR;
      hr = elFrameworkIdRaw(self, &out->bstrVal);
      break;
    default:
      return S_OK;  // VT_EMPTY: property not supported
  }
  // The type may already say string although none was stored. VariantInit just marks the VARIANT
  // empty; VariantClear would try to free a string that does not exist.
  if (FAILED(hr)) VariantInit(out);
  return hr;
}
HRESULT STDMETHODCALLTYPE elPropertyValue(IUIAutomationElement* self, PROPERTYID id, VARIANT* out) {
  countCall();
  return propertyValue(self, id, out);
}
HRESULT STDMETHODCALLTYPE elPropertyValueEx(IUIAutomationElement* self, PROPERTYID id, BOOL,
                                            VARIANT* out) {
  // Counts through elPropertyValue, so it must not count by itself. The BOOL parameter makes no
  // difference to the answer.
  return elPropertyValue(self, id, out);
}

// Only the Text pattern, and only where a test declared one; an unsupported
// pattern is S_OK with no object, as UI Automation answers.
HRESULT STDMETHODCALLTYPE elPatternAs(IUIAutomationElement* self, PATTERNID id, REFIID riid,
                                      void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  countCall();
  const HWND hwnd = asElement(self)->hwnd;
  if (!IsWindow(hwnd)) return static_cast<HRESULT>(0x80040201);
  if (id != 10014 || !declared(hwnd, L"QuillmarUiaText")) return S_OK;  // UIA_TextPatternId
  StandInTextPattern* pattern = new (std::nothrow) StandInTextPattern(hwnd);
  if (!pattern) return E_OUTOFMEMORY;
  InterlockedIncrement(&gObjects);
  // QueryInterface adds the caller's reference and the Release below drops the one from creation.
  // If riid is not supported, that Release deletes the pattern and `out` stays null.
  const HRESULT hr = pattern->QueryInterface(riid, out);
  pattern->Release();
  return hr;
}

// Cached reads answer from the snapshot taken when the element was built.
#define CACHED_GETTER(name, Type, expr)                                     \
  HRESULT STDMETHODCALLTYPE name(IUIAutomationElement* self, Type* out) {   \
    if (!out) return E_POINTER;                                             \
    const Cached& c = asElement(self)->cached;                              \
    if (!c.present) return static_cast<HRESULT>(0x80040200); /* no cache */ \
    *out = (expr);                                                          \
    return S_OK;                                                            \
  }

// The cached getters do not count a call. The strings are copied for each caller, who frees the
// copy, while the snapshot's own stay until the element goes.
CACHED_GETTER(elCachedControlType, CONTROLTYPEID, c.controlType)
CACHED_GETTER(elCachedIsPassword, BOOL, c.isPassword)
CACHED_GETTER(elCachedIsEnabled, BOOL, c.isEnabled)
CACHED_GETTER(elCachedName, BSTR, SysAllocString(c.name))
CACHED_GETTER(elCachedClassName, BSTR, SysAllocString(c.className))
CACHED_GETTER(elCachedAutomationId, BSTR, SysAllocString(c.automationId))

// {42, window, part}: UiaAppendRuntimeId's prefix, then what tells elements apart.
HRESULT runtimeId(const Element* e, VARIANT* out) {
  // The part is added only when there is one. Window 4660 without a part gives {42, 4660}, and
  // with part 3 {42, 4660, 3}, so two parts of one window compare as different elements.
  SAFEARRAY* id = SafeArrayCreateVector(VT_I4, 0, e->part ? 3 : 2);
  if (!id) return E_OUTOFMEMORY;
  LONG parts[3] = {42, static_cast<LONG>(reinterpret_cast<LONG_PTR>(e->hwnd)), e->part};
  for (LONG i = 0; i < (e->part ? 3 : 2); ++i) SafeArrayPutElement(id, &i, &parts[i]);
  out->vt = VT_ARRAY | VT_I4;
  out->parray = id;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE elCachedPropertyValue(IUIAutomationElement* self, PROPERTYID id,
                                                VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  const Cached& c = asElement(self)->cached;
  // Asking an element without a snapshot is an error, unlike asking for an unknown property, which
  // succeeds with an empty VARIANT.
  if (!c.present) return static_cast<HRESULT>(0x80040200);
  auto asBool = [&](bool b) {
    out->vt = VT_BOOL;
    out->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  };
  const Element* e = asElement(self);
  switch (id) {
    case 30000:
      return runtimeId(e, out);
    case 30002: {
      DWORD pid = 0;
      // Looked up now and not kept in the snapshot, since a window stays with its process. If the
      // window is gone, the answer is 0.
      GetWindowThreadProcessId(e->hwnd, &pid);
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(pid);
      break;
    }
    case 30020:
      out->vt = VT_I4;
      // A part has no window of its own, so its handle is 0 and the caller has to tell it by its
      // runtime id.
      out->lVal = e->part ? 0 : static_cast<LONG>(reinterpret_cast<LONG_PTR>(e->hwnd));
      break;
    case 30003:
      out->vt = VT_I4;
      out->lVal = c.controlType;
      break;
    case 30010:
      asBool(c.isEnabled);
      break;
    case 30019:
      asBool(c.isPassword);
      break;
    case 30043:
      asBool(c.value != 0);
      break;
    case 30046:
      // Follows the same rule as the current property: no Value pattern also reads as read-only.
      asBool(c.value != 1);
      break;
    case 30005:
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocString(c.name);
      break;
    case 30011:
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocString(c.automationId);
      break;
    case 30012:
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocString(c.className);
      break;
    default:
      break;  // VT_EMPTY
  }
  return S_OK;
}
HRESULT STDMETHODCALLTYPE elCachedPropertyValueEx(IUIAutomationElement* self, PROPERTYID id, BOOL,
                                                  VARIANT* out) {
  return elCachedPropertyValue(self, id, out);
}

const IUIAutomationElementVtbl* elementVtbl() {
  // Built on the first use and then shared by all elements. C++ makes the initialisation of a
  // local static run once even if the watching thread and a caller arrive together.
  static IUIAutomationElementVtbl vtbl = [] {
    IUIAutomationElementVtbl v;
    // Comes first, so that a method without an assignment below answers E_NOTIMPL instead of
    // jumping to a random address.
    fillNotImplemented(v);
    v.QueryInterface = elQueryInterface;
    v.AddRef = elAddRef;
    v.Release = elRelease;
    v.GetCurrentPropertyValue = elPropertyValue;
    v.GetCurrentPropertyValueEx = elPropertyValueEx;
    v.GetCurrentPatternAs = elPatternAs;
    v.get_CurrentProcessId = elProcessId;
    v.get_CurrentControlType = elControlType;
    v.get_CurrentLocalizedControlType = elLocalizedControlType;
    v.get_CurrentName = elName;
    v.get_CurrentHasKeyboardFocus = elHasKeyboardFocus;
    v.get_CurrentIsKeyboardFocusable = elIsKeyboardFocusable;
    v.get_CurrentIsEnabled = elIsEnabled;
    v.get_CurrentAutomationId = elAutomationId;
    v.get_CurrentClassName = elClassName;
    v.get_CurrentIsPassword = elIsPassword;
    v.get_CurrentNativeWindowHandle = elNativeWindowHandle;
    v.get_CurrentIsOffscreen = elIsOffscreen;
    v.get_CurrentFrameworkId = elFrameworkId;
    v.GetCachedPropertyValue = elCachedPropertyValue;
    v.GetCachedPropertyValueEx = elCachedPropertyValueEx;
    v.get_CachedControlType = elCachedControlType;
    v.get_CachedIsPassword = elCachedIsPassword;
    v.get_CachedIsEnabled = elCachedIsEnabled;
    v.get_CachedName = elCachedName;
    v.get_CachedClassName = elCachedClassName;
    v.get_CachedAutomationId = elCachedAutomationId;
    return v;
  }();
  return &vtbl;
}

// The windowless part of hwnd that has the focus (0: none declared).
LONG focusedPart(HWND hwnd) { return static_cast<LONG>(declared(hwnd, L"QuillmarUiaPart")); }

HRESULT newElement(HWND hwnd, IUIAutomationElement** out, bool cache = false) {
  // The braces zero the whole element, so without a cache `present` is false and the name null, as
  // elRelease needs.
  Element* e = new (std::nothrow) Element{};
  if (!e) return E_OUTOFMEMORY;
  e->iface.lpVtbl = const_cast<IUIAutomationElementVtbl*>(elementVtbl());
  // The one reference belongs to the caller, who gets the pointer through `out`.
  e->refs = 1;
  e->hwnd = hwnd;
  e->part = focusedPart(hwnd);
  if (cache) {
    // Every property at once, whatever the request named: enough for a caller
    // that reads only what it asked for.
    Cached& c = e->cached;
    c.present = true;
    c.controlType = controlType(hwnd);
    c.isPassword = isPassword(hwnd);
    c.isEnabled = IsWindowEnabled(hwnd) ? TRUE : FALSE;
    c.value = valuePattern(hwnd);
    className(hwnd, c.className, 256);
    automationId(hwnd, c.automationId, 256);
    c.name = elementName(hwnd);
  }
  InterlockedIncrement(&gObjects);
  *out = &e->iface;
  return S_OK;
}

// ---- IUIAutomation ----

void logAnswer(Automation* a, HWND hwnd) {
  wchar_t path[MAX_PATH] = {};
  // Without the variable nothing is logged, and the work below is skipped.
  if (!GetEnvironmentVariableW(L"QUILLMAR_E2E_UIA_LOG", path, MAX_PATH)) return;
  wchar_t line[700] = {};
  if (hwnd) {
    wchar_t cls[128] = {};
    className(hwnd, cls, 128);
    BSTR name = elementName(hwnd);
    swprintf(line, 700, L"class=%ls type=%d value=%d password=%d enabled=%d name=%ls", cls,
             controlType(hwnd), valuePattern(hwnd), isPassword(hwnd), IsWindowEnabled(hwnd) ? 1 : 0,
             name ? name : L"");
    SysFreeString(name);
  } else {
    wcscpy(line, L"no focused element");
  }
  // Comparing and storing are one step under the lock, so two threads with the same new answer
  // write one line. The lock is let go before the slower work and taken again for the file.
  EnterCriticalSection(&gLogLock);
  // The comparison leaves out the tick count and the process. With the tick count in it, nearly
  // every reading would look like a change.
  const bool changed = wcscmp(line, a->lastAnswer) != 0;
  if (changed) wcscpy(a->lastAnswer, line);
  LeaveCriticalSection(&gLogLock);
  if (!changed) return;
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  const wchar_t* base = wcsrchr(exe, L'\\');
  wchar_t full[1000] = {};
  swprintf(full, 1000, L"%lu exe=%ls pid=%lu %ls\n", static_cast<unsigned long>(GetTickCount()),
           base ? base + 1 : exe, GetCurrentProcessId(), line);
  char utf8[3000] = {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, full, -1, utf8, sizeof utf8, nullptr, nullptr);
  EnterCriticalSection(&gLogLock);
  // Append access alone makes each write land at the end of the file, so several processes can log
  // to it. The share flags let a test read it meanwhile.
  HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    // The length includes the terminating null because the text was passed with -1; n - 1 keeps it
    // out of the file. A failed conversion gives 0 and writes nothing.
    if (n > 1) WriteFile(f, utf8, static_cast<DWORD>(n - 1), &written, nullptr);
    CloseHandle(f);
  }
  LeaveCriticalSection(&gLogLock);
}

HRESULT STDMETHODCALLTYPE auQueryInterface(IUIAutomation* self, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IUIAutomation)) {
    *out = self;
    InterlockedIncrement(&asAutomation(self)->refs);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE auAddRef(IUIAutomation* self) {
  return InterlockedIncrement(&asAutomation(self)->refs);
}
ULONG STDMETHODCALLTYPE auRelease(IUIAutomation* self) {
  const LONG n = InterlockedDecrement(&asAutomation(self)->refs);
  if (n == 0) {
    delete asAutomation(self);
    InterlockedDecrement(&gObjects);
  }
  return n;
}

HWND focusedWindow() {
  // There may be no foreground window for a moment, for instance while activation changes; the
  // result is then null, and both callers allow for it.
  HWND hwnd = GetForegroundWindow();
  if (hwnd) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) && info.hwndFocus)
      hwnd = info.hwndFocus;
  }
  return hwnd;
}

// The order matters: the reading is counted, then delayed, then perhaps failed, and only after
// that is the focus looked up. A failed reading thus still counts and costs its delay, but leaves
// no log line and no time stamp.
HRESULT focusedElement(IUIAutomation* self, IUIAutomationElement** out, bool cache) {
  if (!out) return E_POINTER;
  *out = nullptr;
  countReading();
  if (gCallTable) {
    // Exchanging 0 for 0 changes nothing; it is an atomic read of a value that a test may set at
    // any moment.
    if (const LONG delay = InterlockedCompareExchange(&gCallTable->readingDelayMs, 0, 0);
        delay > 0) {
      // Waiting before the look means that the answer describes the focus at the end of the delay,
      // not at its start.
      Sleep(static_cast<DWORD>(delay));
    }
    if (InterlockedCompareExchange(&gCallTable->readingsFail, 0, 0) != 0) return E_FAIL;
  }
  const HWND hwnd = focusedWindow();
  logAnswer(asAutomation(self), hwnd);
  if (!hwnd) return static_cast<HRESULT>(0x80040201);  // UIA_E_ELEMENTNOTAVAILABLE
  const HRESULT hr = newElement(hwnd, out, cache);
  if (gCallTable) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Taken after the element is built, so the time measured from here leaves out the reading
    // itself. The 64-bit exchange keeps another process from seeing half a value.
    InterlockedExchange64(&gCallTable->lastReadingQpc, now.QuadPart);
  }
  return hr;
}

// Focus-changed events: a thread looks at the focused element every 15 ms
// and calls the handler on each change, from its own thread.
struct FocusEvents {
  // Non-null means that a handler is registered. One reference to it is held until it is removed.
  IUIAutomationFocusChangedEventHandler* handler = nullptr;
  HANDLE thread = nullptr;
  volatile LONG stop = 0;
};
// One set for the whole process, shared by every Automation object in it, so a second handler is
// refused whichever object it is added through.
FocusEvents gFocusEvents;

DWORD WINAPI watchFocus(void*) {
  // The focus at the start is taken as known, so the handler hears of the first change after
  // registration and not of the present state.
  HWND last = focusedWindow();
  LONG lastPart = last ? focusedPart(last) : 0;
  while (!InterlockedCompareExchange(&gFocusEvents.stop, 0, 0)) {
    Sleep(15);
    const HWND now = focusedWindow();
    const LONG part = now ? focusedPart(now) : 0;
    // A moment without a focused window is passed over and `last` is kept. Going from A to none
    // and back to A raises no event; going from A to none to B raises one.
    if (!now || (now == last && part == lastPart)) continue;
    last = now;
    lastPart = part;
    IUIAutomationElement* element = nullptr;
    // Built with the snapshot, so the handler can read the cached properties. It goes through
    // newElement and not focusedElement, so the watching itself adds no calls or readings to the
    // counters.
    if (SUCCEEDED(newElement(now, &element, true))) {
      gFocusEvents.handler->lpVtbl->HandleFocusChangedEvent(gFocusEvents.handler, element);
      // Drops the thread's reference; a handler that wants to keep the element must have added its
      // own.
      element->lpVtbl->Release(element);
      if (gCalls) InterlockedIncrement(&gCalls->focusEvents);
    }
  }
  return 0;
}

HRESULT STDMETHODCALLTYPE auAddFocusHandler(IUIAutomation*, IUIAutomationCacheRequest*,
                                            IUIAutomationFocusChangedEventHandler* handler) {
  if (!handler) return E_POINTER;
  if (gFocusEvents.handler) return E_FAIL;  // one caller in the program
  handler->lpVtbl->AddRef(handler);
  gFocusEvents.handler = handler;
  // Cleared before the thread starts, since an earlier removal leaves it at 1 and the new thread
  // would end at once.
  gFocusEvents.stop = 0;
  gFocusEvents.thread = CreateThread(nullptr, 0, watchFocus, nullptr, 0, nullptr);
  if (gFocusEvents.thread) return S_OK;
  // Undoes the registration, so that a later attempt is not refused because of a handler nobody
  // serves.
  handler->lpVtbl->Release(handler);
  gFocusEvents.handler = nullptr;
  return E_FAIL;
}

HRESULT STDMETHODCALLTYPE auRemoveFocusHandler(IUIAutomation*,
                                               IUIAutomationFocusChangedEventHandler* handler) {
  // The handler is recognised by its pointer, so the caller has to pass the very one it
  // registered.
  if (!gFocusEvents.handler || handler != gFocusEvents.handler) return E_INVALIDARG;
  InterlockedExchange(&gFocusEvents.stop, 1);
  // The thread may be inside the handler, so the reference can be dropped only after it has ended.
  // The wait normally lasts up to one 15 ms round plus the handler's own time. The handler must
  // not call this itself, as the thread would then wait for its own end.
  WaitForSingleObject(gFocusEvents.thread, INFINITE);
  CloseHandle(gFocusEvents.thread);
  gFocusEvents.thread = nullptr;
  gFocusEvents.handler->lpVtbl->Release(gFocusEvents.handler);
  gFocusEvents.handler = nullptr;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE auGetFocusedElement(IUIAutomation* self, IUIAutomationElement** out) {
  return focusedElement(self, out, false);
}

HRESULT STDMETHODCALLTYPE auGetFocusedElementBuildCache(IUIAutomation* self,
                                                        IUIAutomationCacheRequest* request,
                                                        IUIAutomationElement** out) {
  // Refused before focusedElement runs, so such a call is not counted as a reading.
  if (!request) return E_POINTER;
  return focusedElement(self, out, true);
}

// ---- IUIAutomationCacheRequest: takes every setting, remembers none ----

struct CacheRequest {
  // First member, as asRequest casts from it.
  IUIAutomationCacheRequest iface;
  LONG refs;
};

CacheRequest* asRequest(IUIAutomationCacheRequest* p) { return reinterpret_cast<CacheRequest*>(p); }

HRESULT STDMETHODCALLTYPE crQueryInterface(IUIAutomationCacheRequest* self, REFIID riid,
                                           void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IUIAutomationCacheRequest)) {
    *out = self;
    InterlockedIncrement(&asRequest(self)->refs);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE crAddRef(IUIAutomationCacheRequest* self) {
  return InterlockedIncrement(&asRequest(self)->refs);
}
ULONG STDMETHODCALLTYPE crRelease(IUIAutomationCacheRequest* self) {
  const LONG n = InterlockedDecrement(&asRequest(self)->refs);
  if (n == 0) {
    delete asRequest(self);
    InterlockedDecrement(&gObjects);
  }
  return n;
}
// Serves AddProperty, AddPattern and both setters. Forgetting the settings does no harm to the
// cached reads, because newElement takes every property it knows.
HRESULT STDMETHODCALLTYPE crAccept(IUIAutomationCacheRequest*, int) { return S_OK; }

const IUIAutomationCacheRequestVtbl* requestVtbl() {
  static IUIAutomationCacheRequestVtbl vtbl = [] {
    IUIAutomationCacheRequestVtbl v;
    fillNotImplemented(v);
    v.QueryInterface = crQueryInterface;
    v.AddRef = crAddRef;
    v.Release = crRelease;
    v.AddProperty = crAccept;
    v.AddPattern = crAccept;
    // The two setters take an enum where crAccept takes an int. Both are passed alike, so the cast
    // only satisfies the type.
    v.put_TreeScope = reinterpret_cast<decltype(v.put_TreeScope)>(crAccept);
    v.put_AutomationElementMode = reinterpret_cast<decltype(v.put_AutomationElementMode)>(crAccept);
    return v;
  }();
  return &vtbl;
}

HRESULT STDMETHODCALLTYPE auCreateCacheRequest(IUIAutomation*, IUIAutomationCacheRequest** out) {
  if (!out) return E_POINTER;
  CacheRequest* r = new (std::nothrow) CacheRequest{};
  if (!r) return E_OUTOFMEMORY;
  r->iface.lpVtbl = const_cast<IUIAutomationCacheRequestVtbl*>(requestVtbl());
  r->refs = 1;
  InterlockedIncrement(&gObjects);
  *out = &r->iface;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE auElementFromHandle(IUIAutomation*, UIA_HWND hwnd,
                                              IUIAutomationElement** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Counted before the handle is checked, so a call with a dead window counts too.
  countCall();
  if (!IsWindow(static_cast<HWND>(hwnd))) return E_INVALIDARG;
  // Built without a snapshot: cached reads on this element fail, and its properties have to be
  // read as current ones.
  return newElement(static_cast<HWND>(hwnd), out);
}

const IUIAutomationVtbl* automationVtbl() {
  static IUIAutomationVtbl vtbl = [] {
    IUIAutomationVtbl v;
    // Methods not set below answer E_NOTIMPL. If the program starts to use another method of
    // IUIAutomation, it has to be written and entered here.
    fillNotImplemented(v);
    v.QueryInterface = auQueryInterface;
    v.AddRef = auAddRef;
    v.Release = auRelease;
    v.GetFocusedElement = auGetFocusedElement;
    v.GetFocusedElementBuildCache = auGetFocusedElementBuildCache;
    v.CreateCacheRequest = auCreateCacheRequest;
    v.ElementFromHandle = auElementFromHandle;
    v.AddFocusChangedEventHandler = auAddFocusHandler;
    v.RemoveFocusChangedEventHandler = auRemoveFocusHandler;
    return v;
  }();
  return &vtbl;
}

// ---- class factory ----

HRESULT STDMETHODCALLTYPE cfQueryInterface(IClassFactory* self, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
    *out = self;
    // No reference is counted, because the factory is a static object that is not deleted.
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
// Fixed numbers that only have to differ from 0, so that no caller takes the factory for
// destroyed. Server lifetime is held by gObjects and gLocks instead.
ULONG STDMETHODCALLTYPE cfAddRef(IClassFactory*) { return 2; }
ULONG STDMETHODCALLTYPE cfRelease(IClassFactory*) { return 1; }
HRESULT STDMETHODCALLTYPE cfCreateInstance(IClassFactory*, IUnknown* outer, REFIID riid,
                                           void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Done before the object exists, so its first call is already counted.
  openCallTable();
  Automation* a = new (std::nothrow) Automation{};
  if (!a) return E_OUTOFMEMORY;
  a->iface.lpVtbl = const_cast<IUIAutomationVtbl*>(automationVtbl());
  a->refs = 1;
  InterlockedIncrement(&gObjects);
  // On success the caller's reference remains after the Release. If riid is not supported, the
  // Release deletes the object and brings gObjects back down.
  const HRESULT hr = auQueryInterface(&a->iface, riid, out);
  auRelease(&a->iface);
  return hr;
}
HRESULT STDMETHODCALLTYPE cfLockServer(IClassFactory*, BOOL lock) {
  // Each lock needs its matching unlock, or DllCanUnloadNow goes on answering S_FALSE.
  if (lock) {
    InterlockedIncrement(&gLocks);
  } else {
    InterlockedDecrement(&gLocks);
  }
  return S_OK;
}

// The entries are matched by position, so they must stand in the order of IClassFactory's own
// vtable.
IClassFactoryVtbl gFactoryVtbl = {cfQueryInterface, cfAddRef, cfRelease, cfCreateInstance,
                                  cfLockServer};
IClassFactory gFactory = {&gFactoryVtbl};

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Runs for the process attach only; DllMain is also called for threads, and initialising again
  // would break a lock in use.
  if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&gLogLock);
  return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // This is the one class served, so a wrong registration shows up as an error here and not as an
  // object of another kind.
  if (!IsEqualCLSID(clsid, CLSID_CUIAutomation)) return CLASS_E_CLASSNOTAVAILABLE;
  return cfQueryInterface(&gFactory, riid, out);
}

// S_OK lets COM unload the DLL, so it is given only when no counted object and no server lock
// remains; code called after unloading would crash the process.
HRESULT WINAPI DllCanUnloadNow() { return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE; }

}  // extern "C"
