// How often and how lately each template was pasted on this machine
// ("mau-hay-dung.json" in the data folder), so the picker can list the
// replies used most first. Only template ids and numbers: no typed keys, no
// texts, nothing that leaves the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

inline constexpr std::string_view kUsageFileName = "mau-hay-dung.json";
inline constexpr std::size_t kMaxUsageRecords = 5000;  // the library's own limit

struct UsageRecord {
  std::string id;           // the template's id (UUID text)
  std::uint64_t count = 0;  // pastes, at least 1
  std::uint64_t last = 0;   // the value of `pastes` at its latest paste
  bool operator==(const UsageRecord&) const = default;
};

struct UsageCounts {
  std::uint64_t pastes = 0;  // pastes counted so far: the clock of `last`
  std::vector<UsageRecord> records;
  bool operator==(const UsageCounts&) const = default;
};

// One more paste of the template `id` (nothing for an empty id). Beyond
// kMaxUsageRecords the record that ranks last is dropped.
void countUse(UsageCounts& counts, std::string_view id);

// `indexes` into `snippets` reordered: a template pasted often and lately
// before one pasted rarely or long ago (count × 16 / (16 + pastes since its
// latest)), templates never pasted after all others, list order kept among
// equals.
std::vector<std::size_t> orderByUse(const std::vector<Snippet>& snippets,
                                    std::vector<std::size_t> indexes, const UsageCounts& counts);

nlohmann::json usageJson(const UsageCounts& counts);
// Raises "File so lan dung khong hop le" for anything the writer would not write.
UsageCounts parseUsage(const nlohmann::json& value);

// An absent file gives no counts. Raises "File so lan dung khong hop le", the
// JSON library's errors or the file system's.
UsageCounts readUsage(const std::filesystem::path& file);

// Through a temporary file that must read back as `counts` before it replaces
// `file`. Raises "Khong ghi duoc file" or "Khong luu duoc file"; `file` then
// keeps its old content.
void writeUsage(const std::filesystem::path& file, const UsageCounts& counts);

}  // namespace quillmar
