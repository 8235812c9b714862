#include "library/usage_counts.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "library/library_file.h"

namespace quillmar {
namespace {

using nlohmann::json;

// 5000 records of about 80 bytes; a bigger file is not ours.
constexpr std::uintmax_t kMaxUsageBytes = 2'000'000;
constexpr std::uint64_t kRecencyWeight = 16;
// Keeps count × (16 + age) inside 64 bits.
constexpr std::uint64_t kMaxCount = 1'000'000'000;

// Ids are UUID text: hex digits and dashes.
bool plausibleId(const std::string& id) {
  return !id.empty() && id.size() <= 64 &&
         id.find_first_not_of("0123456789abcdefABCDEF-") == std::string::npos;
}

[[noreturn]] void damaged() { throw std::runtime_error("File so lan dung khong hop le"); }

// a ranks above b: count_a / (16 + age_a) > count_b / (16 + age_b), in integers.
bool ranksAbove(const UsageCounts& counts, const UsageRecord& a, const UsageRecord& b) {
  const std::uint64_t ageA = counts.pastes - a.last, ageB = counts.pastes - b.last;
  return a.count * (kRecencyWeight + ageB) > b.count * (kRecencyWeight + ageA);
}

std::uint64_t number(const json& record, const char* name) {
  const auto it = record.find(name);
  if (it == record.end() || !it->is_number_unsigned()) damaged();
  return it->get<std::uint64_t>();
}

}  // namespace

void countUse(UsageCounts& counts, std::string_view id) {
  if (id.empty()) return;
  ++counts.pastes;
  auto it = std::find_if(counts.records.begin(), counts.records.end(),
                         [&](const UsageRecord& r) { return r.id == id; });
  if (it == counts.records.end()) {
    if (counts.records.size() >= kMaxUsageRecords) {
      auto lowest = std::min_element(
          counts.records.begin(), counts.records.end(),
          [&](const UsageRecord& a, const UsageRecord& b) { return ranksAbove(counts, b, a); });
      counts.records.erase(lowest);
    }
    counts.records.push_back({std::string(id), 0, 0});
    it = counts.records.end() - 1;
  }
  it->count = std::min(it->count + 1, kMaxCount);
  it->last = counts.pastes;
}

std::vector<std::size_t> orderByUse(const std::vector<Snippet>& snippets,
                                    std::vector<std::size_t> indexes, const UsageCounts& counts) {
  std::unordered_map<std::string_view, const UsageRecord*> byId;
  for (const UsageRecord& r : counts.records) byId.emplace(r.id, &r);
  auto recordOf = [&](std::size_t index) -> const UsageRecord* {
    const std::string& id = snippets[index].id;
    const auto it = id.empty() ? byId.end() : byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  };
  std::stable_sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
    const UsageRecord* ra = recordOf(a);
    const UsageRecord* rb = recordOf(b);
    if (!ra || !rb) return ra && !rb;
    return ranksAbove(counts, *ra, *rb);
  });
  return indexes;
}

json usageJson(const UsageCounts& counts) {
  json records = json::array();
  for (const UsageRecord& r : counts.records)
    records.push_back({{"id", r.id}, {"count", r.count}, {"last", r.last}});
  return {{"version", 1}, {"pastes", counts.pastes}, {"templates", std::move(records)}};
}

UsageCounts parseUsage(const json& value) {
  if (!value.is_object() || value.value("version", json()) != json(1)) damaged();
  UsageCounts counts;
  counts.pastes = number(value, "pastes");
  const auto records = value.find("templates");
  if (records == value.end() || !records->is_array() || records->size() > kMaxUsageRecords)
    damaged();
  for (const json& r : *records) {
    if (!r.is_object()) damaged();
    const auto id = r.find("id");
    if (id == r.end() || !id->is_string() || !plausibleId(id->get_ref<const std::string&>()))
      damaged();
    UsageRecord record{id->get<std::string>(), number(r, "count"), number(r, "last")};
    if (record.count == 0 || record.count > kMaxCount || record.last > counts.pastes) damaged();
    for (const UsageRecord& seen : counts.records)
      if (seen.id == record.id) damaged();
    counts.records.push_back(std::move(record));
  }
  return counts;
}

UsageCounts readUsage(const std::filesystem::path& file) {
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return {};
  if (std::filesystem::file_size(file) > kMaxUsageBytes) damaged();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Khong doc duoc file so lan dung");
  return parseUsage(json::parse(in));
}

void writeUsage(const std::filesystem::path& file, const UsageCounts& counts) {
  writeJsonAtomically(file, usageJson(counts), [&counts](const std::filesystem::path& written) {
    if (readUsage(written) != counts) throw std::runtime_error("Khong ghi duoc file");
  });
}

}  // namespace quillmar
