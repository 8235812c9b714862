#include "import/text_pieces.h"

#include <stdexcept>

#include "import/tool_import.h"
#include "library/text_encoding.h"

namespace quillmar::import_detail {
namespace {

bool isSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// Whether `bytes` is valid UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF), checked in place.
bool isUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  auto tail = [&](std::size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
  while (i < n) {
    const unsigned char c = at(i);
    if (c < 0x80) {
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (!tail(i + 1)) return false;
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (!tail(i + 1) || !tail(i + 2)) return false;
      if (c == 0xE0 && at(i + 1) < 0xA0) return false;   // overlong
      if (c == 0xED && at(i + 1) >= 0xA0) return false;  // surrogate
      i += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      if (!tail(i + 1) || !tail(i + 2) || !tail(i + 3)) return false;
      if (c == 0xF0 && at(i + 1) < 0x90) return false;   // overlong
      if (c == 0xF4 && at(i + 1) >= 0x90) return false;  // past U+10FFFF
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

// Bytes at the end of `bytes` that start a character not complete yet.
std::size_t openUtf8Tail(std::string_view bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

void TextDecoder::put(std::string_view bytes) {
  if (carry_.empty() && kind_ != Kind::unknown) return decode(bytes, false);
  // A character split between two reads, or the mark not seen whole yet.
  std::string joined = std::move(carry_);
  carry_.clear();
  joined.append(bytes);
  if (kind_ == Kind::unknown && joined.size() < 3) {
    carry_ = std::move(joined);
    return;
  }
  decode(joined, false);
}

void TextDecoder::decode(std::string_view bytes, bool last) {
  if (kind_ == Kind::unknown) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
      kind_ = bytes[0] == '\xFE' ? Kind::utf16be : Kind::utf16le;
      bytes.remove_prefix(2);
    } else {
      kind_ = Kind::utf8;
      if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    }
  }
  const std::size_t before = text_.size();
  if (kind_ == Kind::utf8) {
    const std::size_t open = last ? 0 : openUtf8Tail(bytes);
    const std::string_view whole = bytes.substr(0, bytes.size() - open);
    // A NUL byte in text is UTF-16 without its mark: refused, never read as Latin.
    if (whole.find('\0') != std::string_view::npos || !isUtf8(whole)) {
      throw std::runtime_error(kNotUtf8Message);
    }
    text_.append(whole);
    carry_.assign(bytes.substr(whole.size()));
  } else {
    const bool big = kind_ == Kind::utf16be;
    std::size_t count = bytes.size() / 2;
    if (last && bytes.size() % 2 != 0) throw std::runtime_error(kBrokenUtf16Message);
    auto unit = [&](std::size_t i) {
      const auto a = static_cast<unsigned char>(bytes[2 * i]);
      const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
      return static_cast<char16_t>(big ? (a << 8) | b : (b << 8) | a);
    };
    // A pair is never split: a high surrogate at the end waits for its partner.
    if (!last && count > 0 && isHighSurrogate(unit(count - 1))) --count;
    std::u16string units;
    units.reserve(count);
    for (std::size_t i = 0; i < count; ++i) units += unit(i);
    // The converter would make an unpaired surrogate U+FFFD; such a file is refused instead.
    for (std::size_t k = 0; k < units.size(); ++k) {
      if (!isSurrogate(units[k])) continue;
      if (!isHighSurrogate(units[k]) || k + 1 == units.size() || !isSurrogate(units[k + 1]) ||
          isHighSurrogate(units[k + 1])) {
        throw std::runtime_error(kBrokenUtf16Message);
      }
      ++k;
    }
    text_ += utf16ToUtf8(units);
    carry_.assign(bytes.substr(2 * count));
  }
  // Old Mac files end their lines with CR alone: read as their LF twins. A
  // CR at the end waits for what follows it.
  const std::size_t from = before > 0 && text_[before - 1] == '\r' ? before - 1 : before;
  for (std::size_t i = text_.find('\r', from); i != std::string::npos;
       i = text_.find('\r', i + 1)) {
    if (i + 1 == text_.size()) {
      if (!last) break;
      text_[i] = '\n';
    } else if (text_[i + 1] != '\n') {
      text_[i] = '\n';
    }
  }
  // A forward search for any line break is fast; the backward one for the
  // last runs only when there is one.
  if (!hasBreak_) hasBreak_ = text_.find('\n', from) != std::string::npos;
  cut(last);
}

void TextDecoder::cut(bool last) {
  if (text_.size() < pieceBytes_ && !last) return;
  // At the last line break; a line longer than a piece is cut where it
  // stands (alignPieces joins it again for the readers that need lines).
  // Only the last line break is looked for, in text of about a piece.
  std::size_t end = text_.size();
  if (!last) {
    const std::size_t lineEnd = hasBreak_ ? text_.rfind('\n') : std::string::npos;
    if (lineEnd != std::string::npos) {
      end = lineEnd + 1;
    } else if (text_.back() == '\r') {
      --end;  // a CR waits for what follows it
    }
  }
  if (end == 0) return;
  // Each piece its own exact allocation: no slack beside the file's size.
  pieces_.emplace_back(text_.data(), end);
  text_.erase(0, end);
  hasBreak_ = false;  // what is left follows the last line break
}

TextPieces TextDecoder::finish() {
  std::string rest = std::move(carry_);
  carry_.clear();
  decode(rest, true);
  if (!carry_.empty()) {
    throw std::runtime_error(kind_ == Kind::utf8 ? kNotUtf8Message : kBrokenUtf16Message);
  }
  return std::move(pieces_);
}

std::string joinPieces(TextPieces& pieces) {
  std::size_t size = 0;
  for (const std::string& piece : pieces) size += piece.size();
  std::string all;
  all.reserve(size);
  for (std::string& piece : pieces) {
    all += piece;
    std::string().swap(piece);
  }
  pieces.clear();
  return all;
}

void alignPieces(TextPieces& pieces) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].ends_with('\n')) continue;
    std::size_t end = i + 1, bytes = pieces[i].size();
    while (end < pieces.size() && !pieces[end - 1].ends_with('\n')) bytes += pieces[end++].size();
    if (end == i + 1) continue;
    std::string& into = pieces[i];
    into.reserve(bytes);
    for (std::size_t k = i + 1; k < end; ++k) {
      into += pieces[k];
      std::string().swap(pieces[k]);
    }
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i + 1),
                 pieces.begin() + static_cast<std::ptrdiff_t>(end));
  }
}

PiecesBuffer::int_type PiecesBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  std::size_t next = started_ ? current_ + 1 : 0;
  while (next < pieces_.size() && pieces_[next].empty()) ++next;
  if (next == pieces_.size()) return traits_type::eof();
  current_ = next;
  started_ = true;
  // The few pieces before stay for the characters a parser puts back.
  for (; freed_ + kKept < current_; ++freed_) std::string().swap(pieces_[freed_]);
  std::string& piece = pieces_[current_];
  setg(piece.data(), piece.data(), piece.data() + piece.size());
  return traits_type::to_int_type(*gptr());
}

PiecesBuffer::int_type PiecesBuffer::pbackfail(int_type c) {
  if (gptr() > eback()) {
    if (!traits_type::eq_int_type(c, traits_type::eof()) &&
        !traits_type::eq(traits_type::to_char_type(c), gptr()[-1])) {
      return traits_type::eof();  // the pieces are read, never written
    }
    gbump(-1);
    return traits_type::not_eof(c);
  }
  // Back into the piece before, the last character read of it.
  std::size_t before = current_;
  while (started_ && before > freed_ && before > 0 && pieces_[before - 1].empty()) --before;
  if (!started_ || before == 0 || before <= freed_) return traits_type::eof();
  std::string& piece = pieces_[before - 1];
  if (!traits_type::eq_int_type(c, traits_type::eof()) &&
      !traits_type::eq(traits_type::to_char_type(c), piece.back())) {
    return traits_type::eof();
  }
  current_ = before - 1;
  setg(piece.data(), piece.data() + piece.size() - 1, piece.data() + piece.size());
  return traits_type::not_eof(c);
}

}  // namespace quillmar::import_detail
