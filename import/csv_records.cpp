/*
 * Cuts comma-separated text into records as views into that text, so the text must outlive the
 * fields handed out. The reader moves from separator to separator, and the quoted-field scan lets
 * it step over commas and line breaks inside quotes. Position and line number carry over from one
 * record to the next. Copying waits until a caller turns a single field into its value.
 */
#include "import/csv_records.h"

#include <algorithm>

namespace quillmar {

// For "a""b",c with open at 0, the pair at 2 and 3 is skipped and the quote at 5 closes, giving 6.
std::size_t csvQuotedEnd(std::string_view text, std::size_t open) {
  // One search per quote: a doubled quote goes on from after it.
  std::size_t at = open + 1;
  while (true) {
    const std::size_t quote = text.find('"', at);
    if (quote == std::string_view::npos) return text.size();
    if (quote + 1 < text.size() && text[quote + 1] == '"') {
      at = quote + 2;
      continue;
    }
    return quote + 1;
  }
}

bool CsvReader::next(std::vector<std::string_view>& fields, std::size_t& line, std::size_t keep) {
  fields.clear();
  restBlank_ = true;
  ranOut_ = false;
  auto add = [&](std::string_view field) {
    if (fields.size() < keep) {
      // Judged as written, so even an empty pair of quotes counts as not blank.
      fields.push_back(field);
    } else if (restBlank_ && field.find_first_not_of(" \t\r") != std::string_view::npos) {
      restBlank_ = false;
    }
  };
  if (pos_ >= text_.size()) return false;
  line = line_;
  while (true) {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      const std::size_t at = csvQuotedEnd(text_, pos_);
      // Line breaks inside the quotes are counted here, as the one at the record's end is counted
      // separately.
      line_ += static_cast<std::size_t>(
          std::count(text_.begin() + static_cast<std::ptrdiff_t>(pos_),
                     text_.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
      pos_ = at;
      // Anything between the closing quote and the separator is dropped.
      const std::size_t end = std::min(text_.find_first_of(",\n", pos_), text_.size());
      add(text_.substr(start, at - start));
      pos_ = end;
    } else {
      const std::size_t end = std::min(text_.find_first_of(",\n", pos_), text_.size());
      std::string_view field = text_.substr(start, end - start);
      if (field.ends_with('\r')) field.remove_suffix(1);
      add(field);
      pos_ = end;
    }
    if (pos_ >= text_.size()) {
      ranOut_ = true;
      return true;
    }
    if (text_[pos_] == '\n') {
      ++pos_;
      ++line_;
      return true;
    }
    // A comma that ends the text still leads to one more, empty field: "a," gives two.
    ++pos_;  // the comma
  }
}

std::string csvValue(std::string_view field) {
  if (!field.starts_with('"')) return std::string(field);
  field.remove_prefix(1);
  if (field.ends_with('"')) field.remove_suffix(1);
  std::string out;
  out.reserve(field.size());
  // Runs up to each quote copied whole; of a doubled quote one stays.
  for (std::size_t from = 0; from < field.size();) {
    const std::size_t quote = std::min(field.find('"', from), field.size());
    out.append(field.substr(from, quote - from));
    if (quote == field.size()) break;
    out += '"';
    // A single quote can remain last when the field never closed: "ab"" loses its outer quotes and
    // gives ab".
    from = quote + (quote + 1 < field.size() && field[quote + 1] == '"' ? 2 : 1);
  }
  return out;
}

}  // namespace quillmar
