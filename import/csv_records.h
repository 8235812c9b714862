// Comma-separated records: fields as they stand in the text, quoted ones
// unquoted only when wanted, so a reader can look at the code before it
// copies a long text. Linear in the text whatever it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

class CsvReader {
 public:
  explicit CsvReader(std::string_view text, std::size_t pos = 0, std::size_t line = 1)
      : text_(text), pos_(pos), line_(line) {}

  // The next record's fields as written (a quoted field with its quotes);
  // false at the end. `line` is the record's first line, from 1. A quote
  // that never closes takes the rest of the text. Only the first `keep`
  // fields are kept: a record of millions of commas costs no list.
  bool next(std::vector<std::string_view>& fields, std::size_t& line,
            std::size_t keep = static_cast<std::size_t>(-1));

  // Whether every field of the last record beyond those kept was blank.
  bool restBlank() const { return restBlank_; }

  // Whether the last record ended with the text, not with a line break: a
  // text that is a piece of a longer one may hold only its beginning.
  bool ranOut() const { return ranOut_; }

  // Where the next record starts, and its line.
  std::size_t pos() const { return pos_; }
  std::size_t line() const { return line_; }

 private:
  bool restBlank_ = true;
  bool ranOut_ = false;
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

// The end of a quoted field whose quote is at `open`: after its closing
// quote ("" is a quote inside), or the end of the text when it never closes.
std::size_t csvQuotedEnd(std::string_view text, std::size_t open);

// A field as written -> its value: quotes removed and "" read as one.
std::string csvValue(std::string_view field);

}  // namespace quillmar
