#include "dialogs/fill_in.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/clipboard.h"
#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "library/base64.h"
#include "library/data_folder.h"
#include "library/exif_orientation.h"
#include "library/pictures.h"
#include "library/placeholders.h"
#include "library/text_encoding.h"
#include "qr/qr_render.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/form_dialog.h"
#include "ui/frame.h"
#include "ui/modal_win.h"

namespace quillmar {
namespace {

std::string utf8FromWide(const std::wstring& text) {
  return utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

// One question per placeholder, in order. False when the user cancels.
bool askValues(const std::vector<std::string>& names, std::wstring_view title,
               std::map<std::string, std::string>& values, HWND target = nullptr) {
  for (const std::string& name : names) {
    std::vector<FormField> fields(1);
    fields[0].label = wideFromUtf8(name);
    if (!runFormDialog(title, fields, L"Tiếp tục", L"", target)) return false;
    values[name] = utf8FromWide(fields[0].value);  // not trimmed: spaces are the user's
  }
  return true;
}

bool showResult(std::wstring_view title, std::wstring_view label, const std::string& text,
                std::wstring_view okText, HWND target = nullptr) {
  std::vector<FormField> fields(1);
  fields[0].label = label;
  fields[0].value = wideFromUtf8(text);
  fields[0].multiLine = true;
  fields[0].readOnly = true;
  return runFormDialog(title, fields, okText, L"", target);
}

// The dialogs had taken the foreground. The target's thread restores its own
// focus only when it handles the activation, so wait briefly for that: the
// hook thread compares the focus as soon as the request arrives.
void bringBackTarget(const PasteRequest& request) {
  bringToForeground(request.targetWindow, false);
  const FocusRecord target{request.targetWindow, request.targetFocus};
  for (int waited = 0; waited < 1000 && !(captureFocus() == target); waited += 10) Sleep(10);
}

}  // namespace

void preparePaste(PasteRequest* raw) {
  std::unique_ptr<PasteRequest> request(raw);
  // A fill-in, the picker or a question is on screen: drop this one.
  if (modalUiOpen()) return;
  try {
    const std::string text = utf16ToUtf8(request->snippet.text);
    const std::vector<std::string> names = extractPlaceholders(text);
    if (!names.empty()) {
      std::map<std::string, std::string> values;
      // Cancelled, the user is back where the code was typed, not at a hidden main window.
      if (!askValues(names, L"Điền thông tin mẫu", values, request->targetWindow)) {
        bringBackTarget(*request);
        return;
      }
      const std::string filled = fillPlaceholders(text, values);
      request->snippet.text = utf8ToUtf16(filled);
      if (!showResult(L"Xem trước", L"Nội dung sẽ dán", filled, L"Dán", request->targetWindow)) {
        bringBackTarget(*request);
        return;
      }
    }
    if (request->snippet.dynamicQR) {
      QrProfile profile;
      {
        std::lock_guard lock(libraryMutex);
        profile = liveLibrary.profile;
      }
      request->picture = prepareClipboardPicture(makeQrPng(profile));  // memo drawn after "Dán"
    } else if (!request->snippet.imageData.empty()) {
      // Stored pictures are PNG already: encoding one again took seconds for a
      // photo. Only bytes the clipboard cannot take go through the decoder,
      // which names what is wrong with them.
      const std::vector<uint8_t> stored = base64Decode(request->snippet.imageData);
      if (hasPngSignature(stored)) request->picture = prepareClipboardPicture(stored);
      if (!request->picture.dib) {
        request->picture = prepareClipboardPicture(decodePictureToPng(stored));
      }
    }
    if (!names.empty()) bringBackTarget(*request);
    postPayload(nullptr, hookThreadId.load(), msgPasteRequest, request);
  } catch (const std::exception& error) {
    showErrorBox(error);
  }
}

void previewTemplate(std::u16string_view editorText) {
  try {
    const std::string text = utf16ToUtf8(editorText);
    std::map<std::string, std::string> values;
    if (!askValues(extractPlaceholders(text), L"Điền thử thông tin", values)) return;
    const std::string filled = fillPlaceholders(text, values);
    if (showResult(L"Xem trước văn bản", L"Nội dung mẫu", filled, L"Sao chép")) {
      clipboardSetText(wideFromUtf8(filled));
    }
  } catch (const std::exception& error) {
    showErrorBox(error);
  }
}

}  // namespace quillmar
