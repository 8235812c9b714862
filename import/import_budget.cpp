#include "import/import_budget.h"

#include <algorithm>

#include "library/text_encoding.h"

namespace quillmar {

std::size_t storedJsonBytes(std::string_view text) {
  std::size_t bytes = 0;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
      bytes += 2;
    } else if (u < 0x20) {
      bytes += 6;  // \u00XX
    } else {
      ++bytes;
    }
  }
  return bytes;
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
