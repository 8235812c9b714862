/*
 * Keeps the order list in memory and in a JSON file, with search and display on top. Reading goes
 * from readOrderLog through parseOrderLog, which rejects the whole file at the first bad record
 * rather than skipping it. Writing goes through orderLogJson and is accepted only if the same
 * reader gives back an equal log, so writer and parser have to change together.
 */
#include "qr/order_log.h"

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

[[noreturn]] void damaged() { throw std::runtime_error("File ma don khong hop le"); }

// Same form as parseAmount returns, with empty allowed for a code without an amount. formatAmount
// relies on it, as it does not check digits.
bool validAmount(const std::string& digits) {
  if (digits.empty()) return true;
  if (digits.size() > kMaxAmountDigits || digits.front() == '0') return false;
  return digits.find_first_not_of("0123456789") == std::string::npos;
}

std::string field(const json& record, const char* name) {
  const auto it = record.find(name);
  // A missing field reads as empty, which is how a customer left out by orderLogJson comes back
  // equal; a field of another type is damage.
  if (it == record.end()) return {};
  if (!it->is_string()) damaged();
  return it->get<std::string>();
}

}  // namespace

void addOrderRecord(OrderLog& log, OrderRecord record) {
  log.insert(log.begin(), std::move(record));
  // A full log of 1000 grows to 1001 for a moment, then loses its last and so oldest record.
  if (log.size() > kMaxOrderRecords) log.resize(kMaxOrderRecords);
}

std::vector<std::size_t> searchOrders(const OrderLog& log, std::u16string_view query) {
  const std::u16string needle = foldForSearch(query);
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const OrderRecord& r = log[i];
    const std::string amount = r.amount.empty() ? "" : formatAmount(r.amount);
    // The fields are joined by single spaces into one text, so a query may run across them, as "DH
    // 042 Lan" does over memo and customer. An empty needle is found at position 0, so it matches
    // each record.
    const std::u16string haystack = foldForSearch(utf8ToUtf16(
        r.time + " " + r.amount + " " + amount + " " + r.memo + " " + r.customer));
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

OrderLog parseOrderLog(const json& value) {
  // The object test must come first, since value() throws its own error on other types. A missing
  // version becomes null and is refused.
  if (!value.is_object() || value.value("version", json()) != json(1)) damaged();
  const auto orders = value.find("orders");
  if (orders == value.end() || !orders->is_array() || orders->size() > kMaxOrderRecords)
    damaged();
  OrderLog log;
  log.reserve(orders->size());
  for (const json& o : *orders) {
    if (!o.is_object()) damaged();
    OrderRecord r{field(o, "time"), field(o, "amount"), field(o, "memo"), field(o, "customer")};
    if (!validAmount(r.amount)) damaged();
    log.push_back(std::move(r));
  }
  return log;
}

OrderLog readOrderLog(const std::filesystem::path& file) {
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return {};
  // Checked before parsing, so an oversized file is never loaded.
  if (std::filesystem::file_size(file) > kMaxOrderLogBytes) damaged();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Khong doc duoc file ma don");
  return parseOrderLog(json::parse(in));
}

void writeOrderLog(const std::filesystem::path& file, const OrderLog& log) {
  writeJsonAtomically(file, orderLogJson(log), [&log](const std::filesystem::path& written) {
    // The check uses the full reader, so a log it would refuse, such as one above 1000 records,
    // fails here instead of at the next start.
    if (readOrderLog(written) != log) throw std::runtime_error("Khong ghi duoc file");
  });
}

}  // namespace quillmar
