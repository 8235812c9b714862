// A file's text held as pieces that end at line breaks, so a reader frees
// what it has read while the templates it makes grow: the file and its texts
// never stand whole side by side.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::import_detail {

// Pieces of about this many bytes; a longer line makes a longer piece.
inline constexpr std::size_t kPieceBytes = 1 << 20;

using TextPieces = std::vector<std::string>;

// File bytes put in order -> UTF-8 text in pieces of about `pieceBytes`,
// each ending after a line break but the last and those inside a line
// longer than a piece: UTF-8, UTF-16 LE or BE by their mark, else valid
// UTF-8 without NUL; lone CRs made LF. Raises kNotUtf8Message or
// kBrokenUtf16Message.
class TextDecoder {
 public:
  explicit TextDecoder(std::size_t pieceBytes = kPieceBytes) : pieceBytes_(pieceBytes) {}
  void put(std::string_view bytes);
  TextPieces finish();

 private:
  enum class Kind { unknown, utf8, utf16le, utf16be };
  void decode(std::string_view bytes, bool last);
  void cut(bool last);

  std::size_t pieceBytes_;
  Kind kind_ = Kind::unknown;
  std::string carry_;      // bytes of a character not complete yet
  std::string text_;       // decoded, not cut yet
  bool hasBreak_ = false;  // whether text_ holds a line break
  TextPieces pieces_;
};

// Pieces joined where a line runs over several, so each but the last ends
// after a line break and a line lies in one piece.
void alignPieces(TextPieces& pieces);

// The whole text, each piece freed once copied.
std::string joinPieces(TextPieces& pieces);

// The pieces as one stream; a piece is freed once the reading is a few
// pieces past it (a parser may put back what it read just before).
class PiecesBuffer : public std::streambuf {
 public:
  explicit PiecesBuffer(TextPieces& pieces) : pieces_(pieces) {}

 protected:
  int_type underflow() override;
  int_type pbackfail(int_type c) override;

 private:
  static constexpr std::size_t kKept = 4;
  TextPieces& pieces_;
  std::size_t current_ = 0;
  std::size_t freed_ = 0;
  bool started_ = false;
};

}  // namespace quillmar::import_detail
