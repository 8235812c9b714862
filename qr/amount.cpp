/*
 * Turns typed money text into a plain digit string, and such digits back into grouped text and
 * Vietnamese words. parseAmount strips one currency suffix and splits what is left into a number
 * and an optional unit: without a unit plainAmount judges the grouping, with one the value is
 * built up in whole đồng. Both ways end in checked, so a returned amount lies between 1 and
 * 9,999,999,999,999. formatAmount and amountInWords do not check their input and rely on digits of
 * that form.
 */
#include "qr/amount.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "engine/vowel_table.h"
#include "library/text_encoding.h"

namespace quillmar {
namespace {

[[noreturn]] void refuse(const char* message) { throw std::runtime_error(message); }

[[noreturn]] void notUnderstood() {
  refuse("Khong hieu so tien (vi du: 350000, 350.000, 350k, 1tr2)");
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x202F; }

std::u16string lowered(std::u16string_view text) {
  std::u16string out;
  for (const char16_t c : text) out += static_cast<char16_t>(toLowerLetter(c));
  return out;
}

void trim(std::u16string_view& s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
}

bool cutSuffix(std::u16string_view& s, std::u16string_view suffix) {
  if (!s.ends_with(suffix)) return false;
  s.remove_suffix(suffix.size());
  return true;
}

bool cutPrefix(std::u16string_view& s, std::u16string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

constexpr std::uint64_t kLimit = 10'000'000'000'000;  // 14 digits

// Digits only, at most 13 significant: anything longer is over the limit anyway.
std::uint64_t valueOf(std::u16string_view digits) {
  // Leading zeros do not count towards the length, so a tail such as "05" reads as 5. The cap
  // keeps the value below 10^13, far from 64-bit overflow. Empty or all-zero input gives 0.
  std::size_t first = digits.find_first_not_of(u'0');
  if (first == std::u16string_view::npos) return 0;
  if (digits.size() - first > kMaxAmountDigits) refuse("So tien toi da 13 chu so");
  std::uint64_t value = 0;
  for (const char16_t c : digits.substr(first)) value = value * 10 + static_cast<unsigned>(c - u'0');
  return value;
}

std::u16string_view takeDigits(std::u16string_view& s) {
  std::size_t n = 0;
  while (n < s.size() && isDigit(s[n])) ++n;
  const std::u16string_view digits = s.substr(0, n);
  s.remove_prefix(n);
  return digits;
}

std::string checked(std::uint64_t value) {
  if (value == 0) refuse("So tien phai lon hon 0");
  if (value >= kLimit) refuse("So tien toi da 13 chu so");
  return std::to_string(value);
}

// "1.250.000", "350,000", "1 250 000" or plain digits.
std::string plainAmount(std::u16string_view s) {
  std::u16string digits;
  char16_t separator = 0;
  std::size_t group = 0, groups = 0;
  for (const char16_t c : s) {
    if (isDigit(c)) {
      digits += c;
      ++group;
      continue;
    }
    // Tabs and no-break spaces count as a plain space, so mixing them is still one separator kind,
    // while "1.250,000" is refused.
    const char16_t kind = isSpace(c) ? u' ' : c;
    if ((kind != u'.' && kind != u',' && kind != u' ') || (separator && kind != separator))
      notUnderstood();
    // The first group has 1 to 3 digits, every later one exactly 3.
    if (group == 0 || group > 3 || (groups > 0 && group != 3)) notUnderstood();
    separator = kind;
    ++groups;
    group = 0;
  }
  // The loop checks a group only when a separator closes it, so the last one is checked here:
  // "1.25" is refused rather than read as 125.
  if (groups > 0 && group != 3) notUnderstood();
  if (digits.size() > 1 && digits.front() == u'0' && digits.find_first_not_of(u'0') != digits.npos)
    refuse("So tien khong bat dau bang so 0");
  return checked(valueOf(digits));
}

}  // namespace

std::string parseAmount(std::string_view text) {
  // The views below point into `wide`, which has to outlive them.
  const std::u16string wide = lowered(utf8ToUtf16(text));
  std::u16string_view s = wide;
  trim(s);
  if (s.empty()) refuse("Nhap so tien");
  // Longer suffixes come first: taking "đ" off "350vnđ" would leave "vn" behind.
  for (const std::u16string_view unit : {u"đồng", u"vnđ", u"vnd", u"đ", u"d"}) {
    if (cutSuffix(s, unit)) break;
  }
  trim(s);
  if (s.empty() || !isDigit(s.front())) notUnderstood();

  // The number before a unit, if there is one: digits, separators, and spaces
  // between digits.
  std::size_t end = 0;
  // A space is taken only when a digit follows, so in "1 triệu" the number ends at "1" and the
  // unit begins the rest.
  while (end < s.size()) {
    const char16_t c = s[end];
    if (isDigit(c) || c == u'.' || c == u',') {
      ++end;
    } else if (isSpace(c) && end + 1 < s.size() && isDigit(s[end + 1])) {
      ++end;
    } else {
      break;
    }
  }
  std::u16string_view number = s.substr(0, end);
  std::u16string_view rest = s.substr(end);
  trim(rest);
  if (rest.empty()) return plainAmount(number);

  std::uint64_t unit = 0;
  // "triệu" is tried before "tr", which would match it too and leave "iệu" over.
  if (cutPrefix(rest, u"triệu") || cutPrefix(rest, u"tr")) {
    unit = 1'000'000;
  } else if (cutPrefix(rest, u"nghìn") || cutPrefix(rest, u"ngàn") || cutPrefix(rest, u"k")) {
    unit = 1'000;
  } else {
    notUnderstood();
  }
  // "1tr2" and "1k5": the digits after the unit are the next three places.
  const std::u16string_view tail = takeDigits(rest);
  if (!rest.empty() || tail.size() > 3) notUnderstood();

  // "2,5tr" gives whole "2" and fraction "5". A second separator, a space group as in "1 200k", or
  // a fraction together with a tail ("1,5tr2") is refused.
  std::u16string_view whole = takeDigits(number);
  std::u16string_view fraction;
  if (!number.empty()) {
    if (number.front() != u'.' && number.front() != u',') notUnderstood();
    number.remove_prefix(1);
    fraction = takeDigits(number);
    if (!number.empty() || fraction.empty() || !tail.empty()) notUnderstood();
  }
  if (whole.empty()) notUnderstood();
  if (whole.size() > 1 && whole.front() == u'0') refuse("So tien khong bat dau bang so 0");

  std::uint64_t value = valueOf(whole);
  if (fraction.size() == 3) {
    // "1.200k" is 1200 thousands, as "1.200" is 1200.
    value = value * 1000 + valueOf(fraction);
    fraction = {};
  }
  // Tested before multiplying: a value below 10^13 times at most 10^6 still fits in 64 bits, while
  // a larger one could wrap and slip past checked.
  if (value >= kLimit) refuse("So tien toi da 13 chu so");
  value *= unit;
  while (!fraction.empty() && fraction.back() == u'0') fraction.remove_suffix(1);
  // With trailing zeros gone, "1,2500k" has scale 100 and adds 25 * (1000 / 100) = 250. "1,2345k"
  // has scale 10000, which does not divide 1000, and is refused.
  if (!fraction.empty()) {
    std::uint64_t scale = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
    // The length test has to come first: for very long fractions `scale` wraps and can reach 0,
    // and the remainder would then divide by zero.
    if (fraction.size() > 6 || unit % scale != 0) refuse("So tien phai la so dong nguyen");
    value += valueOf(fraction) * (unit / scale);
  }
  if (!tail.empty()) {
    std::uint64_t places = valueOf(tail);
    // "1tr2" pads 2 to 200 and adds 200 * 1000; "1k5" adds 500 * 1.
    for (std::size_t i = tail.size(); i < 3; ++i) places *= 10;
    value += places * (unit / 1000);
  }
  return checked(value);
}

std::string formatAmount(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out + "đ";
}

namespace {

constexpr std::array<const char*, 10> kDigitWords = {"không", "một", "hai", "ba",  "bốn",
                                                     "năm",   "sáu", "bảy", "tám", "chín"};

void addWord(std::string& out, std::string_view word) {
  if (!out.empty()) out += ' ';
  out += word;
}

// One group of three digits; `inner` when a higher group was read before it,
// so that 24 after "hai triệu" is "không trăm hai mươi bốn".
void readGroup(std::string& out, unsigned group, bool inner) {
  const unsigned hundreds = group / 100, tens = group / 10 % 10, units = group % 10;
  if (hundreds > 0 || inner) {
    addWord(out, kDigitWords[hundreds]);
    addWord(out, "trăm");
  }
  if (tens == 0) {
    if (units > 0 && (hundreds > 0 || inner)) addWord(out, "linh");
  } else if (tens == 1) {
    addWord(out, "mười");
  } else {
    addWord(out, kDigitWords[tens]);
    addWord(out, "mươi");
  }
  // 21 ends in "mốt" but 11 in "một"; 15 and 25 end in "lăm" but 105 in "năm".
  if (units == 1 && tens > 1) {
    addWord(out, "mốt");
  } else if (units == 5 && tens > 0) {
    addWord(out, "lăm");
  } else if (units > 0) {
    addWord(out, kDigitWords[units]);
  }
}

// Below one billion: groups of thousands and millions, empty groups unsaid.
void readBelowBillion(std::string& out, std::uint64_t n, bool inner) {
  static constexpr const char* kScales[] = {"triệu", "nghìn", ""};
  // `n` must stay below one billion, or the first group would pass 999 and its hundreds digit
  // would index past kDigitWords.
  const unsigned groups[] = {static_cast<unsigned>(n / 1'000'000),
                             static_cast<unsigned>(n / 1000 % 1000),
                             static_cast<unsigned>(n % 1000)};
  for (int i = 0; i < 3; ++i) {
    // With `inner` set an empty group would be read as "không trăm". Skipping it makes 1000005
    // "một triệu không trăm linh năm".
    if (groups[i] == 0) continue;
    readGroup(out, groups[i], inner);
    if (*kScales[i]) addWord(out, kScales[i]);
    inner = true;
  }
}

}  // namespace

std::string amountInWords(std::string_view digits) {
  std::uint64_t n = 0;
  for (const char c : digits) n = n * 10 + static_cast<unsigned>(c - '0');
  std::string out;
  // Thirteen digits hold up to 9999 billions, so the count is itself read as a number:
  // 1200000000000 gives 1200, "một nghìn hai trăm tỷ".
  const std::uint64_t billions = n / 1'000'000'000;
  if (billions > 0) {
    readBelowBillion(out, billions, false);
    addWord(out, "tỷ");
  }
  readBelowBillion(out, n % 1'000'000'000, billions > 0);
  if (out.empty()) out = kDigitWords[0];
  return out + " đồng";
}

std::string amountReadBack(std::string_view digits) {
  return formatAmount(digits) + " – " + amountInWords(digits);
}

}  // namespace quillmar
