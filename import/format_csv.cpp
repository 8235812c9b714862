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
namespace {

// Records of the text's pieces, one piece at a time; pieces are joined
// while a quoted field runs past the end of one, and freed once read.
class PieceRecords {
 public:
  explicit PieceRecords(TextPieces& pieces) : pieces_(pieces) {
    // With no pieces the reader stays on the empty view, and next() ends through its own bounds
    // check.
    if (!pieces.empty()) reader_ = CsvReader(pieces.front());
  }

  // The views in `fields` point into the current piece, so they hold only until the next call,
  // which may free or grow that piece.
  bool next(std::vector<std::string_view>& fields, std::size_t& line, std::size_t keep) {
    while (true) {
      // Kept so that a record cut off by the piece's end can be read again from its start.
      const CsvReader before = reader_;
      if (!reader_.next(fields, line, keep)) {
        if (at_ + 1 >= pieces_.size()) return false;
        // The swap gives the memory back, which clear() need not do. The next reader starts at
        // position 0 but goes on with the line count.
        std::string().swap(pieces_[at_++]);
        reader_ = CsvReader(pieces_[at_], 0, before.line());
        continue;
      }
      // In the last piece there is nothing to join, so an unclosed quoted field is returned as it
      // was read.
      if (!reader_.ranOut() || !join()) return true;
      // Joining may move the string's bytes, so the old reader and the fields just read can't be
      // used any more.
      reader_ = CsvReader(pieces_[at_], before.pos(), before.line());
    }
  }
  bool restBlank() const { return reader_.restBlank(); }

 private:
  // Piece at_ made to hold at least as many bytes more (linear all told).
  bool join() {
    if (at_ + 1 >= pieces_.size()) return false;
    // With 100 bytes in hand and pieces of 60, 60 and 60 behind them, two are taken: 60 is not yet
    // more than 100, 120 is. Doubling like this keeps a long quoted field from being copied again
    // for each piece.
    std::size_t end = at_ + 1, bytes = 0;
    while (end < pieces_.size() && bytes <= pieces_[at_].size()) bytes += pieces_[end++].size();
    std::string& into = pieces_[at_];
    into.reserve(into.size() + bytes);
    for (std::size_t i = at_ + 1; i < end; ++i) into += pieces_[i];
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(at_ + 1),
                  pieces_.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
  }

  TextPieces& pieces_;
  CsvReader reader_{std::string_view{}};
  std::size_t at_ = 0;
};

}  // namespace

// Only the first record is looked at. A join made for it stays in `text`, in the same byte order.
std::optional<CsvColumns> csvLayout(TextPieces& text) {
  PieceRecords reader(text);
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
    // The first column of a role wins: in "code,text,name,title" the label is column 2.
    if (column == npos) column = i;
  }
  if (header.code != npos && header.text != npos) return header;
  // No header, so the first record is already an entry and `header` is false.
  if (trimmed(fields[0]).starts_with('"'))
    return CsvColumns{0, 1, fields.size() > 2 ? 2 : npos, false};
  return std::nullopt;
}

void parseCsv(TextPieces& text, const CsvColumns& columns, Collector& out) {
  PieceRecords reader(text);
  std::vector<std::string_view> fields;
  std::size_t line = 0;
  // One past the highest column used: code 0, text 1 and label 2 give 3.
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
    // A row without a label is still taken; one that ends before its code or text is not.
    if (fields.size() <= std::max(columns.code, columns.text)) {
      out.skip(line, kSkipNoSeparator);
      continue;
    }
    // Blanks around the quotes go first, so that those inside them stay. The entry holds only
    // views, so `code` and `label` must outlive add().
    const std::string code = csvValue(trimmed(fields[columns.code], " \t\r"));
    const std::string label =
        columns.label < fields.size() ? csvValue(trimmed(fields[columns.label], " \t\r")) : "";
    const std::string_view field = trimmed(fields[columns.text], " \t\r");
    // Unquoted only when the collector asks for the text, while the piece behind `field` is still
    // there.
    out.add({line, code, trimmed(label, " \t\r\n"), {}},
            [field](TextNotes&) { return csvValue(field); });
  }
}

}  // namespace quillmar::import_detail
