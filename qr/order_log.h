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

// What one record's fields may hold, so that 1000 records always make a file
// the reader takes: longer ones are cut at a character, an amount that is no
// amount is left out.
inline constexpr std::size_t kMaxOrderTimeBytes = 32;
inline constexpr std::size_t kMaxOrderMemoBytes = 64;
inline constexpr std::size_t kMaxOrderCustomerBytes = 300;

// `record` goes first, its fields within the caps; the oldest beyond 1000 are dropped.
void addOrderRecord(OrderLog& log, OrderRecord record);

// Positions of the records whose time, amount (digits or "350.000đ"), memo
// and customer hold the query, compared without accents or case; an empty
// query gives them all. Newest first, as the log.
std::vector<std::size_t> searchOrders(const OrderLog& log, std::u16string_view query);

// One line of the list: "14/12 19:30  350.000đ  DH 042  Lan" (UTF-8).
std::string orderLine(const OrderRecord& record);

nlohmann::json orderLogJson(const OrderLog& log);

// The records read, and how many were left out: a record the writer would
// not write (a field that is no text, an amount that is no amount, no
// object), and those past 1000.
struct OrderLogRead {
  OrderLog log;
  std::size_t skipped = 0;
};

inline constexpr const char* kDamagedOrderLogMessage = "File ma don khong hop le";

// Raises kDamagedOrderLogMessage when the value as a whole is no list of
// orders (version, "orders"); damaged records are skipped and counted.
OrderLogRead parseOrderLogRecords(const nlohmann::json& value);
OrderLog parseOrderLog(const nlohmann::json& value);

// An absent file is an empty log. Raises kDamagedOrderLogMessage, the JSON
// library's errors or the file system's.
OrderLogRead readOrderLogRecords(const std::filesystem::path& file);
OrderLog readOrderLog(const std::filesystem::path& file);

// The log to add to: the file's records, or, when the file as a whole cannot
// be read as one (damaged, not JSON, too large), an empty log after the file
// was copied beside it as "ma-don-hong-<stamp>.json" (a number added when
// that name is taken), so nothing of it is lost. `keptCopy` names the copy.
// The file system's errors propagate.
struct OrderLogStart {
  OrderLogRead read;
  std::filesystem::path keptCopy;  // empty when the file was read
};
OrderLogStart readOrderLogForAdding(const std::filesystem::path& file, std::string_view stamp);

// Through a temporary file that must read back as `log` before it replaces
// `file`. Raises "Khong ghi duoc file" or "Khong luu duoc file"; `file` then
// keeps its old content.
void writeOrderLog(const std::filesystem::path& file, const OrderLog& log);

}  // namespace quillmar
