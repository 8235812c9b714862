// Bank names to BINs, and the normalisation every text of a transfer QR
// passes through.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "library/template_model.h"

namespace quillmar {

// Entries of the QR page's bank drop-down: alias + " - " + display name.
inline constexpr std::array<std::string_view, 10> kBankPickerList = {
    "VCB - Vietcombank", "BIDV - BIDV",    "ICB - VietinBank", "TCB - Techcombank",
    "MB - MB Bank",      "ACB - ACB",      "VPB - VPBank",     "TPB - TPBank",
    "VBA - Agribank",    "STB - Sacombank"};

// The bank field's text up to the first " - " (all of it when there is none):
// picking "BIDV - BIDV" stores "BIDV".
std::string_view bankEntryFromPicker(std::string_view fieldText);

// BIN of an upper-case alias ("VCB" -> "970436"), exact byte comparison.
std::optional<std::string_view> findBankBin(std::string_view alias);

// The bank's name as the picker shows it ("VCB", "vietcombank" or "970436" ->
// "Vietcombank"); a bank the picker does not list keeps the entry as typed.
std::string bankDisplayName(std::string_view bankEntry);

// UTF-16 -> upper-case ASCII: Vietnamese letters lose their marks, a-z are
// upped, other ASCII stays; leading and trailing spaces are dropped. Raises
// "Noi dung QR chi dung chu va so" for anything else (e.g. ç, €, combining marks).
std::string normalizeQrText(std::u16string_view text);

// `profile` with bankID normalised and, when it is an alias, replaced by its
// BIN; other fields untouched. Raises as normalizeQrText.
QrProfile resolveBank(QrProfile profile);

}  // namespace quillmar
