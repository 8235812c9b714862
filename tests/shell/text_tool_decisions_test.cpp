#include <gtest/gtest.h>

#include "shell/text_tool_decisions.h"

namespace quillmar {
namespace {

TEST(ClipboardConversion, WritesOnlyConvertedTextAndSaysFromWhat) {
  struct Row {
    ClipboardContent content;
    std::u16string_view text;
    SourceEncoding choice;
    bool write;
    std::u16string_view result;
    std::u16string_view status;
  };
  const Row rows[] = {
      {ClipboardContent::text, u"Vieät Nam", SourceEncoding::vni, true, u"Việt Nam",
       u"Đã chuyển văn bản trong khay nhớ tạm từ VNI-Windows sang Unicode."},
      {ClipboardContent::text, u"ViÖt Nam", SourceEncoding::automatic, true, u"Việt Nam",
       u"Đã chuyển văn bản trong khay nhớ tạm (tự nhận ra TCVN3 (ABC)) sang Unicode."},
      {ClipboardContent::text, u"Vie\u0323\u0302t", SourceEncoding::unicode, true, u"Việt",
       u"Đã chuyển văn bản trong khay nhớ tạm từ Unicode tổ hợp / NFD sang Unicode."},
      {ClipboardContent::text, u"Việt Nam", SourceEncoding::automatic, false, u"",
       u"Văn bản trong khay nhớ tạm đã là Unicode dựng sẵn (tự nhận ra Unicode tổ hợp / NFD)."},
      {ClipboardContent::privateText, u"", SourceEncoding::vni, false, u"",
       u"Khay nhớ tạm đang giữ nội dung riêng tư (như mật khẩu): không chuyển."},
      {ClipboardContent::noText, u"", SourceEncoding::vni, false, u"",
       u"Khay nhớ tạm không có văn bản để chuyển."},
      {ClipboardContent::busy, u"", SourceEncoding::vni, false, u"",
       u"Không chuyển được: khay nhớ tạm đang bận."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.status.size()));
    const ClipboardConversion c = decideClipboardConversion(row.content, row.text, row.choice);
    EXPECT_EQ(c.write, row.write);
    EXPECT_EQ(c.text, row.result);
    EXPECT_EQ(c.status, row.status);
  }
}

}  // namespace
}  // namespace quillmar
