#include "shell/text_tool_decisions.h"

namespace quillmar {

ClipboardConversion decideClipboardConversion(ClipboardContent content, std::u16string_view text,
                                              SourceEncoding choice) {
  ClipboardConversion out;
  switch (content) {
    case ClipboardContent::busy:
      out.status = u"Không chuyển được: khay nhớ tạm đang bận.";
      return out;
    case ClipboardContent::privateText:
      out.status = u"Khay nhớ tạm đang giữ nội dung riêng tư (như mật khẩu): không chuyển.";
      return out;
    case ClipboardContent::noText:
      out.status = u"Khay nhớ tạm không có văn bản để chuyển.";
      return out;
    case ClipboardContent::text:
      break;
  }
  UnicodeConversion converted = convertToUnicodeFrom(text, choice);
  const std::u16string source(encodingName(converted.from));
  const std::u16string how =
      choice == SourceEncoding::automatic ? u"(tự nhận ra " + source + u")" : u"từ " + source;
  if (converted.text == text) {
    out.status = u"Văn bản trong khay nhớ tạm đã là Unicode dựng sẵn " + how + u".";
    return out;
  }
  out.write = true;
  out.text = std::move(converted.text);
  out.status = u"Đã chuyển văn bản trong khay nhớ tạm " + how + u" sang Unicode.";
  return out;
}

}  // namespace quillmar
