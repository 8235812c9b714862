// What every format's reader scans text with: lines one at a time, the next
// closing mark, trimming. All linear in the text, whatever it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_file.h"

namespace quillmar::import_detail {

inline constexpr std::size_t npos = std::string_view::npos;

// Names between marks longer than this are text: no key or variable is.
inline constexpr std::size_t kLongestName = 64;

inline bool isCodeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline std::string_view trimmed(std::string_view s, std::string_view blanks = " \t") {
  const std::size_t b = s.find_first_not_of(blanks);
  if (b == npos) return {};
  const std::size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

inline bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && asciiLower(text.substr(0, prefix.size())) == prefix;
}

struct Line {
  std::size_t number = 0;
  std::string_view text;  // without its line break
};

// Lines one at a time (LF or CR LF; lone CRs were made LF before), never
// gathered in a list: a file of line breaks costs no memory.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // Over pieces that each end after a line break: a line lies in one piece.
  explicit LineReader(std::vector<std::string>& pieces) : pieces_(&pieces) {
    if (!pieces.empty()) text_ = pieces.front();
  }

  bool next(Line& line) {
    while (pos_ >= text_.size() && pieces_ && piece_ + 1 < pieces_->size()) {
      text_ = (*pieces_)[++piece_];
      pos_ = 0;
    }
    if (pos_ >= text_.size()) return false;
    const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
    std::string_view l = text_.substr(pos_, end - pos_);
    if (l.ends_with('\r')) l.remove_suffix(1);
    line = {number_++, l};
    pos_ = end + 1;
    return true;
  }

  bool peek(Line& line) const {
    LineReader copy = *this;
    return copy.next(line);
  }

  // Goes on with the line after the one holding `offset` (an offset in the text).
  void continueAfter(std::size_t offset) {
    if (offset < pos_) return;  // closed on the line already read
    const std::size_t end = std::min(text_.find('\n', offset), text_.size());
    number_ += static_cast<std::size_t>(
        std::count(text_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   text_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    pos_ = end + 1;
    ++number_;
  }

  // The piece the last line read stands in, and its number.
  std::string_view current() const { return text_; }
  std::size_t piece() const { return piece_; }

  // Frees the pieces before the current one: nothing read from them is held.
  void forgetRead() {
    if (!pieces_) return;
    for (std::size_t i = forgotten_; i < piece_; ++i) std::string().swap((*pieces_)[i]);
    forgotten_ = piece_;
  }

  // Makes piece `at` hold the pieces after it too, at least as many bytes
  // as it holds, so what spans pieces is scanned in linear time all told.
  // Offsets in it stay; views into it do not. False when none is left.
  bool join(std::size_t at) {
    if (!pieces_ || at + 1 >= pieces_->size()) return false;
    std::string& into = (*pieces_)[at];
    std::size_t end = at + 1, bytes = 0;
    while (end < pieces_->size() && bytes <= into.size()) bytes += (*pieces_)[end++].size();
    into.reserve(into.size() + bytes);
    for (std::size_t i = at + 1; i < end; ++i) into += (*pieces_)[i];
    pieces_->erase(pieces_->begin() + static_cast<std::ptrdiff_t>(at + 1),
                   pieces_->begin() + static_cast<std::ptrdiff_t>(end));
    if (piece_ == at) text_ = into;
    return true;
  }
  bool joinNext() { return join(piece_); }

  // The text from the next line on.
  std::string_view rest() const { return text_.substr(std::min(pos_, text_.size())); }

  std::size_t offsetOf(std::string_view part) const {
    return static_cast<std::size_t>(part.data() - text_.data());
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 1;
  std::vector<std::string>* pieces_ = nullptr;
  std::size_t piece_ = 0;
  std::size_t forgotten_ = 0;
};

// Where the next closing `mark` is, for scans that ask in growing order: each
// part of the text is searched once, so a text of opening marks without a
// closing one stays linear.
class NextMark {
 public:
  NextMark(std::string_view text, std::string_view mark) : text_(text), mark_(mark) {}

  std::size_t from(std::size_t start) {
    if (next_ == npos && searched_) return npos;
    if (!searched_ || next_ < start) {
      next_ = mark_.size() == 1 ? text_.find(mark_[0], start) : text_.find(mark_, start);
      searched_ = true;
    }
    return next_;
  }

 private:
  std::string_view text_;
  std::string_view mark_;
  std::size_t next_ = npos;
  bool searched_ = false;
};

}  // namespace quillmar::import_detail
