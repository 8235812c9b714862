// The list of order codes sent with a transfer QR, kept on this machine only
// ("ma-don.json" in the data folder), so that a bank notice can be matched to
// its order. Nothing of it leaves the machine.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

inline constexpr std::size_t kMaxOrderRecords = 1000;
inline constexpr std::string_view kOrderLogFileName = "ma-don.json";

// All UTF-8.
struct OrderRecord {
  std::string time;      // local time "2026-12-14 19:30"
  std::string amount;    // digits, or empty when the code carried none
  std::string memo;      // as in the code
  std::string customer;  // the {ten_khach} answer, or empty

  bool operator==(const OrderRecord&) const = default;
};

// Newest first.
using OrderLog = std::vector<OrderRecord>;

// `record` goes first; the oldest beyond 1000 are dropped.
void addOrderRecord(OrderLog& log, OrderRecord record);

// Positions of the records whose time, amount (digits or "350.000đ"), memo
// and customer hold the query, compared without accents or case; an empty
// query gives them all. Newest first, as the log.
std::vector<std::size_t> searchOrders(const OrderLog& log, std::u16string_view query);

// One line of the list: "14/12 19:30  350.000đ  DH 042  Lan" (UTF-8).
std::string orderLine(const OrderRecord& record);

nlohmann::json orderLogJson(const OrderLog& log);
// Raises "File ma don khong hop le" for anything the writer would not write.
OrderLog parseOrderLog(const nlohmann::json& value);

// An absent file is an empty log. Raises "File ma don khong hop le", the
// JSON library's errors or the file system's.
OrderLog readOrderLog(const std::filesystem::path& file);

// Through a temporary file that must read back as `log` before it replaces
// `file`. Raises "Khong ghi duoc file" or "Khong luu duoc file"; `file` then
// keeps its old content.
void writeOrderLog(const std::filesystem::path& file, const OrderLog& log);

}  // namespace quillmar
