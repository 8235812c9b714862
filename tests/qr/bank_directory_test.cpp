/*
 * Checks the steps that make typed text fit for a QR code: folding Vietnamese letters to
 * upper-case ASCII, and turning a bank entry into its six-digit BIN. resolveBank depends on the
 * folding, so case and outer spaces make no difference there, and text that cannot be folded makes
 * it throw. findBankBin does no folding and matches exactly. A picker entry is first cut to its
 * alias, which then goes through the same lookup.
 */
#include "qr/bank_directory.h"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

QrProfile withBank(std::string entry) {
  QrProfile p;
  p.bankID = std::move(entry);
  return p;
}

std::string errorOf(std::u16string_view text) {
  try {
    normalizeQrText(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(QrText, Normalisation) {
  struct Row {
    std::u16string_view text;
    std::string_view ascii;
  };
  const Row rows[] = {
      {u" Chúc mừng năm mới ", "CHUC MUNG NAM MOI"},
      {u"Đường Ưu Đãi", "DUONG UU DAI"},
      {u"mb", "MB"},
      {u"Ấ ặ à ỹ", "A A A Y"},
      {u"a\tb", "A\tB"},
      {u"   ", ""},
      {u"\t x \n", "\t X \n"},  // only spaces are trimmed
      {u"a  b", "A  B"},
      {u"50.000đ, #1!", "50.000D, #1!"},
      {u"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ascii);
    EXPECT_EQ(normalizeQrText(row.text), row.ascii);
  }
}

// The two accented lines hold 12 vowels with 5 tone marks in both cases, 120 letters. The loop
// adds the 24 toneless ones and đĐ adds 2, which gives the 146 expected below. The size check
// catches a letter that is dropped or widened to two characters.
TEST(QrText, EveryVietnameseLetterBecomesOneOfADEIOUY) {
  std::u16string letters = u"đĐ";
  for (char16_t c : std::u16string_view(u"aăâeêioôơuưyAĂÂEÊIOÔƠUƯY")) letters += c;
  const std::string ascii = normalizeQrText(
      u"áàảãạắằẳẵặấầẩẫậéèẻẽẹếềểễệíìỉĩịóòỏõọốồổỗộớờởỡợúùủũụứừửữựýỳỷỹỵ"
      u"ÁÀẢÃẠẮẰẲẴẶẤẦẨẪẬÉÈẺẼẸẾỀỂỄỆÍÌỈĨỊÓÒỎÕỌỐỒỔỖỘỚỜỞỠỢÚÙỦŨỤỨỪỬỮỰÝỲỶỸỴ" +
      letters);
  EXPECT_EQ(ascii.size(), 144u + 2u);
  EXPECT_EQ(ascii.find_first_not_of("ADEIOUY"), std::string::npos) << ascii;
}

// The e followed by U+0301 shows that a combining mark is refused, although the composed letter é
// folds to E.
TEST(QrText, RefusesWhatIsNotALetterOrAscii) {
  for (std::u16string_view text :
       {std::u16string_view(u"€"), std::u16string_view(u"e\u0301"), std::u16string_view(u"ça"),
        std::u16string_view(u"ñ"), std::u16string_view(u"\xD83D\xDE00"),
        std::u16string_view(u"\u00A0")}) {
    EXPECT_EQ(errorOf(text), "Noi dung QR chi dung chu va so");
  }
}

TEST(Banks, Resolution) {
  struct Row {
    std::string_view entry;
    std::string_view bankID;
  };
  const Row rows[] = {
      {"vcb", "970436"},
      {"Vcb", "970436"},
      {"  VCB  ", "970436"},
      {"Vietcombank", "970436"},
      {"VietinBank", "970415"},
      {"ICB", "970415"},
      {"Techcombank", "970407"},
      {"Agribank", "970405"},
      {"Sacombank", "970403"},
      {"MBBank", "970422"},
      {"MB", "970422"},
      {"TPBank", "970423"},
      {"VPBank", "970432"},
      {"acb", "970416"},
      {"bidv", "970418"},
      {"MB Bank", "MB BANK"},
      {"970436", "970436"},
      {" 970436 ", "970436"},
      {"97 0436", "97 0436"},
      {"Ngân hàng Á Châu", "NGAN HANG A CHAU"},
      {"", ""},
      {"bad \xC3", ""},  // invalid UTF-8 reads as empty
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    QrProfile profile{std::string(row.entry), "0123456789", "Tên", "50000", "Cảm ơn", false};
    const QrProfile resolved = resolveBank(profile);
    EXPECT_EQ(resolved.bankID, row.bankID);
    // With just the bank copied back, comparing whole profiles also shows that the name and memo
    // kept their accents.
    profile.bankID = resolved.bankID;
    EXPECT_EQ(resolved, profile);  // nothing else touched
  }
  // € is valid UTF-8, so it reaches the folding and throws, unlike the broken byte above, which
  // ends as an empty bank.
  EXPECT_THROW(resolveBank(withBank("VCB€")), std::runtime_error);
}

TEST(Banks, PickerEntries) {
  for (std::string_view entry : kBankPickerList) {
    SCOPED_TRACE(entry);
    const std::string_view alias = bankEntryFromPicker(entry);
    EXPECT_TRUE(findBankBin(alias)) << alias;
  }
  EXPECT_EQ(bankEntryFromPicker("BIDV - BIDV"), "BIDV");
  EXPECT_EQ(bankEntryFromPicker("VCB - Vietcombank"), "VCB");
  EXPECT_EQ(bankEntryFromPicker("Techcombank"), "Techcombank");
  EXPECT_EQ(bankEntryFromPicker("A-B - C - D"), "A-B");
  EXPECT_EQ(resolveBank(withBank(std::string(bankEntryFromPicker(kBankPickerList[0])))).bankID,
            "970436");
  EXPECT_FALSE(findBankBin("vcb"));  // exact: callers normalise first
}

}  // namespace
}  // namespace quillmar
