#include "qr/order_log.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "library/library_file.h"
#include "library/placeholders.h"
#include "library/text_encoding.h"
#include "qr/amount.h"

namespace quillmar {
namespace {

using nlohmann::json;

// Far above 1000 records of a few hundred bytes: a bigger file is not ours.
constexpr std::uintmax_t kMaxOrderLogBytes = 4'000'000;

[[noreturn]] void damaged() { throw std::runtime_error(kDamagedOrderLogMessage); }

// A field that is not what the writer writes.
struct BadRecord {};

// Same form as parseAmount returns, with empty allowed for a code without an amount. formatAmount
// relies on it, as it does not check digits.
bool validAmount(const std::string& digits) {
  if (digits.empty()) return true;
  if (digits.size() > kMaxAmountDigits || digits.front() == '0') return false;
  return digits.find_first_not_of("0123456789") == std::string::npos;
}

std::string field(const json& record, const char* name) {
  const auto it = record.find(name);
  if (it == record.end()) return {};
  if (!it->is_string()) throw BadRecord{};
  return it->get<std::string>();
}

// At most `limit` bytes, cut at the start of a character.
void cut(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

}  // namespace

void addOrderRecord(OrderLog& log, OrderRecord record) {
  cut(record.time, kMaxOrderTimeBytes);
  cut(record.memo, kMaxOrderMemoBytes);
  cut(record.customer, kMaxOrderCustomerBytes);
  if (!validAmount(record.amount)) record.amount.clear();
  log.insert(log.begin(), std::move(record));
  if (log.size() > kMaxOrderRecords) log.resize(kMaxOrderRecords);
}

std::vector<std::size_t> searchOrders(const OrderLog& log, std::u16string_view query) {
  const std::u16string needle = foldForSearch(query);
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const OrderRecord& r = log[i];
    const std::string amount = r.amount.empty() ? "" : formatAmount(r.amount);
    const std::u16string haystack = foldForSearch(
        utf8ToUtf16(r.time + " " + r.amount + " " + amount + " " + r.memo + " " + r.customer));
    if (haystack.find(needle) != std::u16string::npos) found.push_back(i);
  }
  return found;
}

std::string orderLine(const OrderRecord& r) {
  // "2026-12-14 19:30" is shown as "14/12 19:30".
  std::string when = r.time;
  // Picks day, month and the rest from fixed positions 8, 5 and 10. A time of another shape is
  // shown unchanged.
  if (when.size() >= 16 && when[4] == '-' && when[7] == '-')
    when = when.substr(8, 2) + "/" + when.substr(5, 2) + when.substr(10);
  std::string line = when + "\t" + (r.amount.empty() ? "–" : formatAmount(r.amount)) + "\t" +
                     (r.memo.empty() ? "–" : r.memo);
  if (!r.customer.empty()) line += "\t" + r.customer;
  return line;
}

json orderLogJson(const OrderLog& log) {
  json orders = json::array();
  for (const OrderRecord& r : log) {
    json o = {{"time", r.time}, {"amount", r.amount}, {"memo", r.memo}};
    if (!r.customer.empty()) o["customer"] = r.customer;
    orders.push_back(std::move(o));
  }
  return {{"version", 1}, {"orders", std::move(orders)}};
}

OrderLogRead parseOrderLogRecords(const json& value) {
  if (!value.is_object() || value.value("version", json()) != json(1)) damaged();
  const auto orders = value.find("orders");
  if (orders == value.end() || !orders->is_array()) damaged();
  OrderLogRead read;
  read.log.reserve(std::min(orders->size(), kMaxOrderRecords));
  for (const json& o : *orders) {
    if (read.log.size() == kMaxOrderRecords || !o.is_object()) {
      ++read.skipped;
      continue;
    }
    try {
      OrderRecord r{field(o, "time"), field(o, "amount"), field(o, "memo"), field(o, "customer")};
      if (!validAmount(r.amount)) throw BadRecord{};
      read.log.push_back(std::move(r));
    } catch (const BadRecord&) {
      ++read.skipped;
    }
  }
  return read;
}

OrderLog parseOrderLog(const json& value) { return parseOrderLogRecords(value).log; }

OrderLogRead readOrderLogRecords(const std::filesystem::path& file) {
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return {};
  if (std::filesystem::file_size(file) > kMaxOrderLogBytes) damaged();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Khong doc duoc file ma don");
  return parseOrderLogRecords(json::parse(in));
}

OrderLog readOrderLog(const std::filesystem::path& file) { return readOrderLogRecords(file).log; }

OrderLogStart readOrderLogForAdding(const std::filesystem::path& file, std::string_view stamp) {
  OrderLogStart start;
  try {
    start.read = readOrderLogRecords(file);
    return start;
  } catch (const json::exception&) {
  } catch (const std::runtime_error& error) {
    if (std::string_view(error.what()) != kDamagedOrderLogMessage) throw;
  }
  // Kept beside it under a name of its own, never over an earlier copy.
  const std::string base = "ma-don-hong-" + std::string(stamp);
  std::filesystem::path copy = file.parent_path() / (base + ".json");
  for (int n = 2; std::filesystem::exists(copy); ++n) {
    copy = file.parent_path() / (base + "-" + std::to_string(n) + ".json");
  }
  std::filesystem::copy_file(file, copy);
  start.keptCopy = copy;
  return start;
}

void writeOrderLog(const std::filesystem::path& file, const OrderLog& log) {
  writeJsonAtomically(file, orderLogJson(log), [&log](const std::filesystem::path& written) {
    // The check uses the full reader, so a log it would refuse, such as one above 1000 records,
    // fails here instead of at the next start.
    if (readOrderLog(written) != log) throw std::runtime_error("Khong ghi duoc file");
  });
}

}  // namespace quillmar
