// The UI Automation Text pattern interfaces, which the mingw-w64 and Wine
// headers only name: declared here in the vtable order of UIAutomationClient.idl.
// Only the methods this program calls take real parameter types.
#pragma once

#include <objbase.h>
#include <uiautomationclient.h>

namespace quillmar::uia {

// Plain ints stand in for the enums: both are 32 bits wide, so the calls pass the same arguments.
inline constexpr int kEndpointStart = 0;  // TextPatternRangeEndpoint
inline constexpr int kEndpointEnd = 1;
inline constexpr int kUnitCharacter = 0;            // TextUnit
inline constexpr int kIsReadOnlyAttribute = 40015;  // UIA_IsReadOnlyAttributeId

// {A543CC6A-F4AE-494B-8239-C814481187A8}
inline constexpr IID kIidTextRange = {
    0xa543cc6a, 0xf4ae, 0x494b, {0x82, 0x39, 0xc8, 0x14, 0x48, 0x11, 0x87, 0xa8}};
// {CE4AE76A-E717-4C98-81EA-47371D028EB6}
inline constexpr IID kIidTextRangeArray = {
    0xce4ae76a, 0xe717, 0x4c98, {0x81, 0xea, 0x47, 0x37, 0x1d, 0x02, 0x8e, 0xb6}};
// {32EBA289-3583-42C9-9C59-3B6D9A1E9B6A}
inline constexpr IID kIidTextPattern = {
    0x32eba289, 0x3583, 0x42c9, {0x9c, 0x59, 0x3b, 0x6d, 0x9a, 0x1e, 0x9b, 0x6a}};

// A call finds its method by slot number, not by name, so unused methods must stay declared.
// IUnknown fills slots 0 to 2, Clone is 3 and GetText is 12; removing Compare would make GetText
// call slot 11, GetEnclosingElement.
struct TextRange : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Clone(TextRange** clone) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compare(TextRange* range, BOOL* same) = 0;
  // Only the sign of the result counts: negative when this range's endpoint lies before the target
  // endpoint, zero when they meet, positive when it lies after.
  virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(int endpoint, TextRange* range,
                                                     int targetEndpoint, int* result) = 0;
  // Changes this range in place, as the Move methods do; Clone first when the old position is
  // still needed.
  virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unit) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAttribute(int attribute, VARIANT value, BOOL backward,
                                                  TextRange** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                             TextRange** found) = 0;
  // Look at the variant's type before its value: text with differing values yields a reserved
  // object, not a BOOL. The caller clears the variant.
  virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(int attribute, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IUIAutomationElement** element) = 0;
  // A maxLength of -1 sets no limit. The caller frees the string with SysFreeString.
  virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Move(int unit, int count, int* moved) = 0;
  // The count is signed, and moved can fall short of it at either end of the document. An endpoint
  // pushed past the other one takes it along, leaving an empty range.
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int endpoint, int unit, int count,
                                                       int* moved) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int endpoint, TextRange* range,
                                                        int targetEndpoint) = 0;
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChildren(IUnknown** children) = 0;
};

// Indexes run from 0 to length - 1, and each range handed out carries a reference that the caller
// releases.
struct TextRangeArray : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetElement(int index, TextRange** range) = 0;
};

struct TextPattern : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(POINT point, TextRange** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IUIAutomationElement* child,
                                                   TextRange** range) = 0;
  // A bare caret comes back as an empty range, so having a range does not mean that text is
  // selected.
  virtual HRESULT STDMETHODCALLTYPE GetSelection(TextRangeArray** ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(TextRangeArray** ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(TextRange** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* supported) = 0;
};

}  // namespace quillmar::uia
