#include "dialogs/fill_in.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/template_usage.h"
#include "input/clipboard.h"
#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "library/base64.h"
#include "library/data_folder.h"
#include "library/exif_orientation.h"
#include "library/pictures.h"
#include "library/placeholders.h"
#include "library/settings.h"
#include "library/text_encoding.h"
#include "qr/order_code.h"
#include "qr/order_log.h"
#include "qr/qr_render.h"
#include "state/shared_state.h"
#include "ui/controls_win.h"
#include "ui/form_dialog.h"
#include "ui/main_window_services.h"
#include "ui/modal_win.h"

namespace quillmar {
namespace {

std::string utf8FromWide(const std::wstring& text) {
  return utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

// Local time now, and the clipboard's text when the template asks for it. A
// copy marked private (password managers mark theirs) is not taken: the
// field then starts empty and the user types or pastes what is meant.
FillContext fillContext(std::string_view text) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FillContext context;
  context.year = now.wYear;
  context.month = now.wMonth;
  context.day = now.wDay;
  context.hour = now.wHour;
  context.minute = now.wMinute;
  bool wantsClipboard = false;
  for (const TemplateField& f : templateFields(text, context))
    wantsClipboard = wantsClipboard || f.kind == FieldKind::clipboard;
  if (!wantsClipboard) return context;
  static const UINT privateFormat =
      RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
  if (privateFormat && IsClipboardFormatAvailable(privateFormat)) return context;
  if (const auto copied = clipboardText()) {
    // The field keeps 2000 characters; a little more is read so that the cut
    // falls between characters.
    std::wstring head = copied->substr(0, 2 * kClipboardFieldLength);
    if (!head.empty() && head.back() >= 0xD800 && head.back() <= 0xDBFF) head.pop_back();
    context.clipboard = utf8FromWide(head);
  }
  return context;
}

// One question per field, in order, each starting with its default or its
// automatic value. False when the user cancels. In a QR template the amount
// and the order code are read back as they are typed, and a value they
// refuse keeps the question open.
bool askValues(const std::vector<TemplateField>& questions, std::wstring_view title,
               std::map<std::string, std::string>& values, bool qrTemplate, HWND target = nullptr) {
  for (const TemplateField& question : questions) {
    const std::string& name = question.key;
    std::vector<FormField> fields(1);
    fields[0].label = wideFromUtf8(question.label);
    fields[0].value = wideFromUtf8(question.initial);
    for (const std::string& choice : question.choices)
      fields[0].choices.push_back(wideFromUtf8(choice));
    // Copied text with line breaks is shown as it will be pasted.
    fields[0].multiLine =
        question.kind == FieldKind::clipboard && question.initial.find('\n') != std::string::npos;
    if (qrTemplate && orderFieldReadBack(name, "")) {
      fields[0].check = [name](const std::wstring& typed) {
        const auto line = orderFieldReadBack(name, utf8FromWide(typed));
        return FormField::Check{line->ok, wideFromUtf8(line->text)};
      };
    }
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

// "2026-12-14 19:30", the machine's local time.
std::string localTimeText() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", now.wYear, now.wMonth, now.wDay,
                now.wHour, now.wMinute);
  return text;
}

// The order joins the list of codes sent, unless the user turned the list
// off. The paste is already on its way: a list that cannot be written is
// said on the status line, not in a box over the chat.
void recordOrder(const QrProfile& account, const Order& order, const std::string& memo) {
  if (!currentSettings().keepOrderList) return;
  try {
    const std::filesystem::path file = dataFolder() / std::string(kOrderLogFileName);
    const std::string now = localTimeText();
    // "2026-12-14 19:30" -> "20261214-1930", for the name of a damaged file's copy.
    std::string stamp;
    for (const char c : now) {
      if (c >= '0' && c <= '9') stamp += c;
      if (c == ' ') stamp += '-';
    }
    // A damaged record is left out, a damaged file kept as a copy: neither
    // stops this order from being listed.
    OrderLogStart start = readOrderLogForAdding(file, stamp);
    const std::string& amount = order.amount.empty() ? account.amount : order.amount;
    addOrderRecord(start.read.log, {now, amount, memo, order.customer});
    writeOrderLog(file, start.read.log);
    if (!start.keptCopy.empty()) {
      setStatus(L"File mã đơn bị hỏng: đã giữ bản sao " + start.keptCopy.filename().wstring() +
                L", danh sách mới bắt đầu từ đơn này.");
    } else if (start.read.skipped > 0) {
      setStatus(L"Danh sách mã đơn có " + std::to_wstring(start.read.skipped) +
                L" mục hỏng, đã bỏ qua.");
    }
  } catch (const std::exception& error) {
    setStatus(L"Không ghi được danh sách mã đơn: " + wideFromUtf8(error.what()));
  }
}

}  // namespace

void preparePaste(PasteRequest* raw) {
  std::unique_ptr<PasteRequest> request(raw);
  // A fill-in, the picker or a question is on screen: drop this one.
  if (modalUiOpen()) return;
  try {
    const std::string text = utf16ToUtf8(request->snippet.text);
    const FillContext context = fillContext(text);
    const std::vector<TemplateField> names = templateFields(text, context);
    const bool qrTemplate = request->snippet.dynamicQR;
    Order order;
    if (!names.empty()) {
      std::map<std::string, std::string> values;
      // Cancelled, the user is back where the code was typed, not at a hidden main window.
      if (!askValues(names, L"Điền thông tin mẫu", values, qrTemplate, request->targetWindow)) {
        bringBackTarget(*request);
        return;
      }
      order = takeOrder(values, qrTemplate);  // the text gets "350.000đ"
      const std::string filled = fillTemplate(text, values, context);
      request->snippet.text = utf8ToUtf16(filled);
      if (!showResult(L"Xem trước", L"Nội dung sẽ dán", filled, L"Dán", request->targetWindow)) {
        bringBackTarget(*request);
        return;
      }
    }
    QrProfile account;
    std::string sentMemo;
    if (qrTemplate) {
      account = liveQrProfile();
      QrProfile working = account;
      // A random memo is drawn only after "Dán".
      request->picture = prepareClipboardPicture(
          order.any() ? makeOrderQrPng(working, order, sentMemo) : makeQrPng(working));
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
    const std::string id = request->snippet.id;
    if (postPayload(nullptr, hookThreadId.load(), msgPasteRequest, request)) {
      if (order.any()) recordOrder(account, order, sentMemo);
      recordTemplateUse(id);
    }
  } catch (const std::exception& error) {
    showErrorBox(error);
  }
}

void previewTemplate(std::u16string_view editorText, bool qrTemplate) {
  try {
    const std::string text = utf16ToUtf8(editorText);
    const FillContext context = fillContext(text);
    std::map<std::string, std::string> values;
    if (!askValues(templateFields(text, context), L"Điền thử thông tin", values, qrTemplate))
      return;
    takeOrder(values, qrTemplate);
    const std::string filled = fillTemplate(text, values, context);
    if (showResult(L"Xem trước văn bản", L"Nội dung mẫu", filled, L"Sao chép")) {
      clipboardSetText(wideFromUtf8(filled));
    }
  } catch (const std::exception& error) {
    showErrorBox(error);
  }
}

}  // namespace quillmar
