// The examples scripts/run.sh gives a new demo: a library the program reads,
// each template labelled as an example, and a transfer account that makes a QR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_file.h"
#include "library/placeholders.h"
#include "qr/bank_directory.h"
#include "qr/vietqr_payload.h"

namespace quillmar {
namespace {

TEST(DemoLibrary, ExamplesAreReadAsTheDemoPromises) {
  const LibraryDocument document = parseLibraryDocument(readJsonFile(QUILLMAR_DEMO_LIBRARY));
  struct Expected {
    const char* trigger;
    int hotkeySlot;
    bool qr;
    std::vector<std::string> placeholders;
  };
  const Expected expected[] = {
      {";baogia", 0, false, {"ten_khach"}},
      {";giao", 2, false, {}},
      {";stk", 0, true, {}},
  };
  ASSERT_EQ(document.snippets.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const SnippetRecord& r = document.snippets[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.trigger);
    EXPECT_EQ(r.trigger, e.trigger);
    EXPECT_EQ(r.hotkeySlot, e.hotkeySlot);
    EXPECT_EQ(r.dynamicQR, e.qr);
    EXPECT_EQ(extractPlaceholders(r.text), e.placeholders);
    EXPECT_EQ(r.title.rfind("Ví dụ", 0), 0u) << r.title;
    EXPECT_NE(r.text.find("ví dụ"), std::string::npos) << "the text says it is an example";
  }
  // The example account is on the program's bank list and makes a payload.
  const QrProfile account = resolveBank(document.qrProfile);
  EXPECT_NE(account.accountName.find("VI DU"), std::string::npos);
  EXPECT_EQ(account.bankID, "970436");
  const std::string payload = buildVietQrPayload(account, "");
  EXPECT_NE(payload.find("0123456789"), std::string::npos) << payload;
  EXPECT_NE(payload.find("970436"), std::string::npos) << payload;
}

}  // namespace
}  // namespace quillmar
