// The VietQR transfer payload: EMVCo merchant-presented fields with the
// interbank network's account template and a CRC-16/CCITT-FALSE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library/template_model.h"

namespace quillmar {

// Register 0xFFFF, polynomial 0x1021, no reflection, no final XOR.
std::uint16_t crc16Ccitt(std::string_view bytes);

// Appends ID + two-digit length + value. Raises "Truong QR qua dai" for a value
// of 100 characters or more.
void appendTlv(std::string& out, std::string_view id, std::string_view value);

// `profile` already through resolveBank; reads bankID, accountNumber, amount.
// `memo` is ASCII chosen by the caller (may be empty: no field 62). Raises
// "Nhap BIN ngan hang 6 so va so tai khoan 6-19 ky tu",
// "So tien phai la so nguyen duong hoac de trong" or
// "Noi dung CK toi da 25 ky tu khong dau". At most 150 characters.
std::string buildVietQrPayload(const QrProfile& profile, std::string_view memo);

}  // namespace quillmar
