/*
 * Builds the text of a transfer code from an account, an optional amount and an optional memo.
 * Inputs are checked before anything is assembled. Fields are then nested from the inside out,
 * because appendTlv needs a finished value to write its length, and the checksum comes last
 * because it covers all the text before it.
 */
#include "qr/vietqr_payload.h"

#include <cstdio>
#include <stdexcept>

namespace quillmar {

namespace {

// Empty text passes, so callers test the size themselves where a value is required.
bool allOf(std::string_view text, bool (*accept)(char)) {
  for (const char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAlnumOrSpace(char c) { return isAlnum(c) || c == ' '; }

}  // namespace

std::uint16_t crc16Ccitt(std::string_view bytes) {
  std::uint16_t crc = 0xFFFF;
  for (const char c : bytes) {
    // Going through unsigned char stops a byte of 0x80 or more from being sign-extended into the
    // register's upper bits.
    crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<std::uint16_t>(crc << 1);
    }
  }
  return crc;
}

void appendTlv(std::string& out, std::string_view id, std::string_view value) {
  // The length has exactly two digits, so 99 is the largest that fits; ID "08" with value "ABC"
  // appends "0803ABC".
  if (value.size() >= 100) throw std::runtime_error("Truong QR qua dai");
  char length[3];
  std::snprintf(length, sizeof length, "%02u", static_cast<unsigned>(value.size()));
  out.append(id).append(length).append(value);
}

std::string buildVietQrPayload(const QrProfile& profile, std::string_view memo) {
  // Full-string matches of [0-9]{6}, [A-Za-z0-9]{6,19}, [1-9][0-9]{0,12}, [A-Za-z0-9 ]{0,25}.
  const std::string& bin = profile.bankID;
  const std::string& account = profile.accountNumber;
  const std::string& amount = profile.amount;
  if (bin.size() != 6 || !allOf(bin, isDigit) || account.size() < 6 || account.size() > 19 ||
      !allOf(account, isAlnum)) {
    throw std::runtime_error("Nhap BIN ngan hang 6 so va so tai khoan 6-19 ky tu");
  }
  // An empty amount is allowed and leaves out field 54; the leading-zero test also refuses a plain
  // "0".
  if (!amount.empty() && (amount.size() > 13 || amount.front() == '0' || !allOf(amount, isDigit))) {
    throw std::runtime_error("So tien phai la so nguyen duong hoac de trong");
  }
  if (memo.size() > 25 || !allOf(memo, isAlnumOrSpace)) {
    throw std::runtime_error("Noi dung CK toi da 25 ky tu khong dau");
  }

  std::string beneficiary;
  // The longest account, 19 characters, makes this 10 + 23 = 33 characters and the merchant field
  // 14 + 37 + 12 = 63, within appendTlv's limit.
  appendTlv(beneficiary, "00", bin);
  appendTlv(beneficiary, "01", account);
  std::string merchant;
  appendTlv(merchant, "00", "A000000727");
  appendTlv(merchant, "01", beneficiary);
  appendTlv(merchant, "02", "QRIBFTTA");

  std::string payload = "000201010212";
  appendTlv(payload, "38", merchant);
  payload += "5303704";
  if (!amount.empty()) appendTlv(payload, "54", amount);
  payload += "5802VN";
  if (!memo.empty()) {
    std::string additional;
    appendTlv(additional, "08", memo);
    appendTlv(payload, "62", additional);
  }
  // The checksum's own ID and length are part of what it covers, so they are appended before it is
  // computed. Padding keeps it at four characters: 0xA3 is written "00A3".
  payload += "6304";
  char crc[5];
  std::snprintf(crc, sizeof crc, "%04X", static_cast<unsigned>(crc16Ccitt(payload)));
  return payload + crc;
}

}  // namespace quillmar
