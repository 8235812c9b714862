#include "import/import_budget.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "library/text_encoding.h"

namespace quillmar {

namespace {

// Bytes each byte adds to itself between the quotes: 1 for the escapes of
// two characters, 5 for \u00XX. One table look per byte keeps a text of
// hundreds of megabytes quick to count.
constexpr std::array<std::uint8_t, 256> kEscapeExtra = [] {
  std::array<std::uint8_t, 256> extra{};
  for (int c = 0; c < 0x20; ++c) extra[c] = 5;
  for (const char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) {
    extra[static_cast<unsigned char>(c)] = 1;
  }
  return extra;
}();

// Whether any of the 8 bytes in `w` is below 0x20, a quote or a backslash.
constexpr bool mayEscape(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const auto hasZero = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
  return ((w - ones * 0x20) & ~w & highs) != 0 || hasZero(w ^ (ones * '"')) ||
         hasZero(w ^ (ones * '\\'));
}

}  // namespace

std::size_t storedJsonBytes(std::string_view text) {
  std::size_t bytes = text.size();
  std::size_t i = 0;
  // Eight bytes at a time where none needs an escape, as in most texts.
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (!mayEscape(w)) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      bytes += kEscapeExtra[static_cast<unsigned char>(text[k])];
  }
  for (; i < text.size(); ++i) bytes += kEscapeExtra[static_cast<unsigned char>(text[i])];
  return bytes;
}

TextMeasure measureText(std::string_view text) {
  TextMeasure m;
  m.bytes = text.size();
  m.storedBytes = text.size();
  const std::size_t n = text.size();
  auto one = [&](std::size_t i) {
    const char c = text[i];
    m.storedBytes += kEscapeExtra[static_cast<unsigned char>(c)];
    if (c == '\n') {
      m.loneBreaks += i == 0 || text[i - 1] != '\r';
    } else if (c == '\r') {
      m.loneBreaks += i + 1 == n || text[i + 1] != '\n';
    } else if (c == '\0') {
      ++m.nulBytes;
    }
  };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (!mayEscape(w)) continue;
    for (std::size_t k = i; k < i + 8; ++k) one(k);
  }
  for (; i < n; ++i) one(i);
  m.storedBytes += 2 * m.loneBreaks;  // "\n" -> "\r\n"
  return m;
}

void TextMeasurer::putOnce(std::string_view piece) {
  m_.bytes += piece.size();
  for (const char c : piece) {
    m_.storedBytes += 1 + kEscapeExtra[static_cast<unsigned char>(c)];
    if (c == '\n') {
      m_.loneBreaks += last_ != '\r';
    } else if (c == '\0') {
      ++m_.nulBytes;
    }
    if (last_ == '\r' && c != '\n') ++m_.loneBreaks;
    last_ = c;
  }
}

void TextMeasurer::put(std::string_view piece, std::size_t times) {
  if (times == 0 || piece.empty()) return;
  putOnce(piece);
  if (times == 1) return;
  // From the second on every copy starts after the same last character, so
  // each adds what the second did.
  const TextMeasure before = m_;
  putOnce(piece);
  const std::size_t more = times - 2;
  m_.bytes += (m_.bytes - before.bytes) * more;
  m_.nulBytes += (m_.nulBytes - before.nulBytes) * more;
  m_.loneBreaks += (m_.loneBreaks - before.loneBreaks) * more;
  m_.storedBytes += (m_.storedBytes - before.storedBytes) * more;
}

TextMeasure TextMeasurer::done() const {
  TextMeasure m = m_;
  if (last_ == '\r') ++m.loneBreaks;
  m.storedBytes += 2 * m.loneBreaks;
  return m;
}

namespace {

// The writer's lines around one record at its indentation, with an id of 36
// characters and the longest values of its flags and hotkey; checked against
// the writer by the tests.
constexpr std::size_t kRecordFrame = 200;
// "imageFilename", the id and the {fileExtension, data} pair in "images".
constexpr std::size_t kPictureFrame = 200;

}  // namespace

std::size_t storedRecordBytesOfText(std::string_view title, std::string_view trigger,
                                    std::size_t storedTextBytes, std::size_t pictureBytes) {
  return kRecordFrame + storedJsonBytes(title) + storedJsonBytes(trigger) + storedTextBytes +
         (pictureBytes > 0 ? kPictureFrame + base64Bytes(pictureBytes) : 0);
}

std::size_t storedRecordBytes(std::string_view title, std::string_view trigger,
                              std::string_view text, std::size_t pictureBytes) {
  return storedRecordBytesOfText(title, trigger, storedJsonBytes(text), pictureBytes);
}

std::size_t storedRecordBytes(const SnippetRecord& r) {
  return kRecordFrame + storedJsonBytes(r.title) + storedJsonBytes(r.trigger) +
         storedJsonBytes(r.text) + (r.imageData.empty() ? 0 : kPictureFrame + r.imageData.size());
}

namespace {

ImportLimits limitsLeft(std::size_t fileBytes, std::size_t pictureBytes,
                        const ImportLimits& whole) {
  // The number of templates stays whole: the merge replaces a template of
  // the same code and refuses more than the library holds by itself.
  ImportLimits left = whole;
  left.fileBytes = whole.fileBytes - std::min(fileBytes, whole.fileBytes);
  left.pictureBytes = whole.pictureBytes - std::min(pictureBytes, whole.pictureBytes);
  return left;
}

}  // namespace

ImportLimits limitsBeside(const std::vector<SnippetRecord>& existing, const ImportLimits& whole) {
  std::size_t fileBytes = 0;
  std::size_t pictureBytes = 0;
  for (const SnippetRecord& r : existing) {
    fileBytes += storedRecordBytes(r);
    pictureBytes += r.imageData.size() / 4 * 3;
  }
  return limitsLeft(fileBytes, pictureBytes, whole);
}

ImportLimits limitsBeside(const std::vector<Snippet>& existing, const ImportLimits& whole) {
  std::size_t fileBytes = 0;
  std::size_t pictureBytes = 0;
  for (const Snippet& s : existing) {
    fileBytes += kRecordFrame + storedJsonBytes(utf16ToUtf8(s.title)) +
                 storedJsonBytes(utf16ToUtf8(s.trigger)) + storedJsonBytes(utf16ToUtf8(s.text)) +
                 (s.imageData.empty() ? 0 : kPictureFrame + s.imageData.size());
    pictureBytes += s.imageData.size() / 4 * 3;
  }
  return limitsLeft(fileBytes, pictureBytes, whole);
}

}  // namespace quillmar
