/*
 * Maps bank names to BINs and reduces Vietnamese text to upper-case ASCII. The alias table is
 * keyed by upper-case names, so resolveBank and bankDisplayName run their input through
 * normalizeQrText before findBankBin. resolveBank gives the form for the payload, bankDisplayName
 * the one for people.
 */
#include "qr/bank_directory.h"

#include <map>
#include <stdexcept>

#include "engine/vowel_table.h"
#include "library/text_encoding.h"

namespace quillmar {

namespace {

// std::less<> lets find take a string_view without building a string. The table lives until the
// program ends and is not changed, so the views findBankBin returns stay valid.
const std::map<std::string, std::string, std::less<>>& aliasTable() {
  // Built on first use; static initialisation is thread-safe.
  static const std::map<std::string, std::string, std::less<>> table = {
      {"VCB", "970436"},         {"VIETCOMBANK", "970436"}, {"BIDV", "970418"},
      {"ICB", "970415"},         {"VIETINBANK", "970415"},  {"TCB", "970407"},
      {"TECHCOMBANK", "970407"}, {"MB", "970422"},          {"MBBANK", "970422"},
      {"ACB", "970416"},         {"VPB", "970432"},         {"VPBANK", "970432"},
      {"TPB", "970423"},         {"TPBANK", "970423"},      {"VBA", "970405"},
      {"AGRIBANK", "970405"},    {"STB", "970403"},         {"SACOMBANK", "970403"},
  };
  return table;
}

}  // namespace

std::string_view bankEntryFromPicker(std::string_view fieldText) {
  return fieldText.substr(0, fieldText.find(" - "));
}

std::optional<std::string_view> findBankBin(std::string_view alias) {
  const auto& table = aliasTable();
  const auto it = table.find(alias);
  if (it == table.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::string normalizeQrText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t unit : text) {
    // The base letter can still be one of the Vietnamese letters ă, â, ê, ô, ơ, ư or đ, which the
    // switch maps to ASCII; whatever is then above 0x7F is refused.
    char32_t b = baseLetter(unit);
    switch (b) {
      case U'ă':
      case U'â':
        b = U'a';
        break;
      case U'ê':
        b = U'e';
        break;
      case U'ô':
      case U'ơ':
        b = U'o';
        break;
      case U'ư':
        b = U'u';
        break;
      case kLowerDd:
        b = U'd';
        break;
      default:
        break;
    }
    if (b >= U'a' && b <= U'z') {
      out += static_cast<char>(b - U'a' + U'A');
    } else if (b <= 0x7F) {
      out += static_cast<char>(b);
    } else {
      throw std::runtime_error("Noi dung QR chi dung chu va so");
    }
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string bankDisplayName(std::string_view bankEntry) {
  std::string key;
  try {
    key = normalizeQrText(utf8ToUtf16(bankEntry));
  } catch (const std::exception&) {
    // A caption must not fail over a bank name that has no ASCII form, so the entry is shown as
    // typed.
    return std::string(bankEntry);
  }
  const auto bin = findBankBin(key);
  for (const std::string_view entry : kBankPickerList) {
    const std::string_view alias = bankEntryFromPicker(entry);
    // "VIETCOMBANK" matches the VCB entry because both have BIN 970436. A key that is no alias,
    // such as "970436", is compared with the entry's BIN itself. The 3 skips " - ".
    if (alias == key || (bin ? findBankBin(alias) == bin : findBankBin(alias) == key))
      return std::string(entry.substr(alias.size() + 3));
  }
  return std::string(bankEntry);
}

QrProfile resolveBank(QrProfile profile) {
  profile.bankID = normalizeQrText(utf8ToUtf16(profile.bankID));
  // A bank ID that is no alias, such as a BIN typed directly, passes on in normalised form.
  if (const auto bin = findBankBin(profile.bankID)) profile.bankID = std::string(*bin);
  return profile;
}

}  // namespace quillmar
