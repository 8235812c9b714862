// QR pictures: sizes, quiet zone, module grid against qrcodegen's own, memo
// behaviour, and the scaled preview in a picture control.
#include "qr/qr_render_win.h"

#include <gtest/gtest.h>

#include <qrcodegen.hpp>

#include "library/pictures.h"
#include "qr/bank_directory.h"
#include "qr/memos.h"
#include "qr/qr_render.h"
#include "qr/vietqr_payload.h"
#include "tests/win_test_support.h"

namespace quillmar {
namespace {

QrProfile account(std::string bank, std::string number, std::string amount, std::string memo,
                  bool random) {
  QrProfile p;
  p.bankID = std::move(bank);
  p.accountNumber = std::move(number);
  p.amount = std::move(amount);
  p.defaultMemo = std::move(memo);
  p.randomMemo = random;
  return p;
}

// The picture must be exactly qrcodegen's symbol for `payload`: white quiet
// zone, each module an 8 x 8 square of one colour, dark where the symbol is.
void expectPictureOfPayload(const std::vector<uint8_t>& png, const std::string& payload) {
  // An ASSERT in a helper leaves the helper only, so the calling test goes on after a failure
  // here. The size checks have to come first: they keep the loops below inside the decoded
  // picture.
  ASSERT_TRUE(test::isPng(png));
  const test::Pixels pixels = test::decodePixels(png);
  const auto symbol =
      qrcodegen::QrCode::encodeText(payload.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
  // Eight pixels a module plus 32 on each side: the 392-pixel picture expected below has (392 -
  // 64) / 8 = 41 modules a side.
  const int n = symbol.getSize();
  ASSERT_EQ(pixels.width, n * 8 + 64);
  ASSERT_EQ(pixels.height, n * 8 + 64);

  // Mismatches are counted and checked once at the end, so a wrong picture gives three numbers
  // instead of one failure per pixel.
  int quietNonWhite = 0, mixedModules = 0, wrongModules = 0;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const bool inSymbol = x >= 32 && y >= 32 && x < 32 + 8 * n && y < 32 + 8 * n;
      if (!inSymbol && pixels.at(x, y) != 0xFFFFFFFF) ++quietNonWhite;
    }
  for (int my = 0; my < n; ++my)
    for (int mx = 0; mx < n; ++mx) {
      const uint32_t expected = symbol.getModule(mx, my) ? 0xFF000000 : 0xFFFFFFFF;
      // Each pixel is compared with the top-left one of its module, so a blurred edge is found
      // even when that corner has the right colour.
      bool mixed = false;
      for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < 8; ++dx)
          if (pixels.at(32 + 8 * mx + dx, 32 + 8 * my + dy) != pixels.at(32 + 8 * mx, 32 + 8 * my))
            mixed = true;
      if (mixed) ++mixedModules;
      if (pixels.at(32 + 8 * mx, 32 + 8 * my) != expected) ++wrongModules;
    }
  EXPECT_EQ(quietNonWhite, 0) << "the 32-pixel bands are pure white";
  EXPECT_EQ(mixedModules, 0) << "each module is one exact 8 x 8 square";
  EXPECT_EQ(wrongModules, 0) << "the grid read back equals qrcodegen's";
}

TEST(QrRender, ExamplesHaveTheirSizesAndExactModules) {
  struct Row {
    QrProfile profile;
    int side;
    // Empty when there is no fixed string to compare; the picture is still checked against the
    // payload built from the profile.
    std::string payload;
  };
  const Row rows[] = {
      {account("970436", "0123456789", "50000", "cam on va hen gap lai", false), 392,
       "00020101021238540010A00000072701240006970436011001234567890208QRIBFTTA53037045405500005"
       "802VN62250821CAM ON VA HEN GAP LAI6304DB0B"},
      {account("970436", "012345", "", "", false), 328, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.profile.accountNumber);
    // A copy, because makeQrPng writes to the profile it is given: a bank alias comes back as the
    // BIN.
    QrProfile working = row.profile;
    const std::vector<uint8_t> png = makeQrPng(working);
    // Asking for the memo a second time gives the same text because these rows have randomMemo
    // off; with it on, this payload could differ from the one in the picture.
    const std::string payload = buildVietQrPayload(working, memoForPicture(working));
    if (!row.payload.empty()) {
      EXPECT_EQ(payload, row.payload);
    }
    const test::Pixels pixels = test::decodePixels(png);
    EXPECT_EQ(pixels.width, row.side);
    EXPECT_EQ(pixels.height, row.side);
    expectPictureOfPayload(png, payload);
  }
}

TEST(QrRender, PngDecodesAgainToTheSameSize) {
  const std::vector<uint8_t> qr = qrPngFromPayload("HELLO");
  const test::Pixels again = test::decodePixels(decodePictureToPng(qr));
  EXPECT_EQ(again.width, test::decodePixels(qr).width);
  EXPECT_EQ(again.height, again.width);
}

TEST(QrRender, RandomMemoChangesThePictureFixedMemoDoesNot) {
  QrProfile random = account("970436", "0123456789", "", "", true);
  // The profile is the same both times, so the difference has to come from a memo made anew in
  // each call.
  EXPECT_NE(makeQrPng(random), makeQrPng(random));
  QrProfile fixed = account("970436", "0123456789", "", "Cảm ơn anh", false);
  const std::vector<uint8_t> first = makeQrPng(fixed);
  EXPECT_EQ(first, makeQrPng(fixed));
  // The expected memo is in capitals and without marks, so the match shows that the picture's memo
  // was converted.
  expectPictureOfPayload(first, buildVietQrPayload(fixed, "CAM ON ANH"));
}

TEST(QrRender, CallerCopyGetsTheBinAndErrorsPassThrough) {
  QrProfile alias = account("vcb", "0123456789", "", "", false);
  makeQrPng(alias);
  EXPECT_EQ(alias.bankID, "970436");

  QrProfile euro = account("970436", "0123456789", "", "100€", false);
  try {
    makeQrPng(euro);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Noi dung QR chi dung chu va so");
  }
  QrProfile shortAccount = account("970436", "12345", "", "", false);
  EXPECT_THROW(makeQrPng(shortAccount), std::runtime_error);
}

TEST(QrRender, AnOrderWithAnAmountGetsACaptionUnderTheSameCode) {
  // randomMemo is on, yet the order's memo must win, and the order's amount must be written back
  // to the profile.
  QrProfile working = account("VCB", "0123456789", "", "", true);
  working.accountName = "NGUYỄN VĂN A";
  Order order;
  order.amount = "350000";
  order.memo = "DH 0042";
  std::string memo;
  const std::vector<uint8_t> png = makeOrderQrPng(working, order, memo);
  EXPECT_EQ(memo, "DH 0042");
  EXPECT_EQ(working.bankID, "970436");
  EXPECT_EQ(working.amount, "350000");
  // Rebuilt from the updated profile and the returned memo. Tag 54, length 06 and value 350000
  // read 5406350000.
  const std::string payload = buildVietQrPayload(working, memo);
  EXPECT_NE(payload.find("5406350000"), std::string::npos) << payload;

  const test::Pixels plain = test::decodePixels(qrPngFromPayload(payload));
  const test::Pixels captioned = test::decodePixels(png);
  ASSERT_EQ(captioned.width, plain.width);
  // Asks for more than 180 extra pixels. It is an ASSERT because the loop below reads the
  // captioned picture at the plain one's coordinates.
  ASSERT_GT(captioned.height, plain.height + 5 * 36);
  int changed = 0;
  // The last 16 rows of the 32-pixel quiet zone are left out, as the caption's area may begin
  // there.
  for (int y = 0; y < plain.height - 16; ++y)
    for (int x = 0; x < plain.width; ++x) changed += plain.at(x, y) != captioned.at(x, y);
  EXPECT_EQ(changed, 0) << "the code and most of its quiet zone are untouched";
  // Five lines of text: ink in each band of a line's height below the code,
  // none in the margins left and right.
  int inkedBands = 0, marginInk = 0;
  for (int band = plain.height - 16; band + 39 <= captioned.height; band += 39) {
    int ink = 0;
    for (int y = band; y < band + 39; ++y)
      for (int x = 0; x < captioned.width; ++x) {
        // The low byte is one colour channel; only values below half count as ink, so the pale
        // edges of smoothed letters are ignored.
        const bool dark = (captioned.at(x, y) & 0xFF) < 0x80;
        ink += dark;
        if (dark && (x < 12 || x >= captioned.width - 12)) ++marginInk;
      }
    inkedBands += ink > 40;
  }
  EXPECT_GE(inkedBands, 5);
  EXPECT_EQ(marginInk, 0);

  // No amount anywhere: the code alone, as any other.
  Order codeOnly;
  codeOnly.memo = "DH 0043";
  QrProfile noAmount = account("VCB", "0123456789", "", "", true);
  // A caption adds height, so equal sides show that none was drawn.
  const test::Pixels square = test::decodePixels(makeOrderQrPng(noAmount, codeOnly, memo));
  EXPECT_EQ(square.width, square.height);
  EXPECT_EQ(memo, "DH 0043");
}

TEST(QrPreview, ShowsA166PixelSquareScaledToDpiAndFreesTheOldBitmap) {
  HWND control = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | SS_BITMAP, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
  ASSERT_TRUE(control);
  const std::vector<uint8_t> png = qrPngFromPayload("HELLO");
  struct Row {
    int dpi, side;
  };
  HBITMAP previous = nullptr;
  // 166 pixels at 96 dpi become 166 * 144 / 96 = 249. The second pass also replaces the first
  // bitmap, which the check on previous depends on.
  for (Row row : {Row{96, 166}, Row{144, 249}}) {
    SCOPED_TRACE(row.dpi);
    showQrPreview(png, control, row.dpi);
    // This is the handle the control is using, not a copy, so the test must not delete it.
    auto shown = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_TRUE(shown);
    BITMAP info{};
    ASSERT_TRUE(GetObjectW(shown, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, row.side);
    EXPECT_EQ(info.bmHeight, row.side);
    if (previous) {
      EXPECT_EQ(GetObjectType(previous), 0u) << "the earlier preview is deleted";
    }
    previous = shown;
  }
  const std::string junk = "junk";
  EXPECT_THROW(
      showQrPreview({reinterpret_cast<const uint8_t*>(junk.data()), junk.size()}, control, 96),
      std::runtime_error);
  // A static control does not delete a bitmap the program gave it, so the preview is released
  // before the window is destroyed. By now previous is the 144 dpi bitmap.
  releaseQrPreview(control);
  EXPECT_EQ(GetObjectType(previous), 0u);
  DestroyWindow(control);
}

}  // namespace
}  // namespace quillmar
