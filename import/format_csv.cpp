// Comma-separated lists: columns named by a header row, or TextExpander's
// export (abbreviation, content, label, every field quoted).
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "import/csv_records.h"
#include "import/formats.h"
#include "library/library_file.h"

namespace quillmar::import_detail {

std::optional<CsvColumns> csvLayout(std::string_view text) {
  CsvReader reader(text);
  std::vector<std::string_view> fields;
  std::size_t line = 0;
  // A header names its columns among its first ones.
  constexpr std::size_t kHeaderFields = 256;
  if (!reader.next(fields, line, kHeaderFields) || fields.size() < 2) return std::nullopt;
  CsvColumns header{npos, npos, npos, true};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].size() > kLongestName) continue;
    const std::string name = asciiLower(trimmed(csvValue(fields[i]), " \t\r"));
    static const std::map<std::string, int, std::less<>> kRoles = {
        {"abbreviation", 0}, {"abbr", 0},        {"shortcut", 0},  {"keyword", 0}, {"trigger", 0},
        {"code", 0},         {"content", 1},     {"text", 1},      {"phrase", 1},  {"snippet", 1},
        {"replace", 1},      {"replacement", 1}, {"expansion", 1}, {"label", 2},   {"name", 2},
        {"title", 2},        {"description", 2}};
    const auto role = kRoles.find(name);
    if (role == kRoles.end()) continue;
    std::size_t& column = role->second == 0   ? header.code
                          : role->second == 1 ? header.text
                                              : header.label;
    if (column == npos) column = i;
  }
  if (header.code != npos && header.text != npos) return header;
  if (trimmed(fields[0]).starts_with('"'))
    return CsvColumns{0, 1, fields.size() > 2 ? 2 : npos, false};
  return std::nullopt;
}

void parseCsv(std::string_view text, const CsvColumns& columns, Collector& out) {
  CsvReader reader(text);
  std::vector<std::string_view> fields;
  std::size_t line = 0;
  std::size_t keep = std::max(columns.code, columns.text) + 1;
  if (columns.label != npos) keep = std::max(keep, columns.label + 1);
  if (columns.header) reader.next(fields, line, keep);
  while (reader.next(fields, line, keep)) {
    out.checkCancel();
    if (reader.restBlank() && std::all_of(fields.begin(), fields.end(), [](std::string_view f) {
          return trimmed(f, " \t\r").empty();
        })) {
      continue;
    }
    if (fields.size() <= std::max(columns.code, columns.text)) {
      out.skip(line, kSkipNoSeparator);
      continue;
    }
    const std::string code = csvValue(trimmed(fields[columns.code], " \t\r"));
    const std::string label =
        columns.label < fields.size() ? csvValue(trimmed(fields[columns.label], " \t\r")) : "";
    const std::string_view field = trimmed(fields[columns.text], " \t\r");
    out.add({line, code, trimmed(label, " \t\r\n"), {}},
            [field](TextNotes&) { return csvValue(field); });
  }
}

}  // namespace quillmar::import_detail
