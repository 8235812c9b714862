// Where every format's reader sends its entries: one place checks the code,
// the picture, the text and the limits, and keeps the skipped list.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "import/tool_import.h"

namespace quillmar::import_detail {

// What making an entry's text found besides the text.
struct TextNotes {
  std::string skipReason;  // not empty: the entry is skipped with it
  bool cursorMarkRemoved = false;
};

using MakeText = std::function<std::string(TextNotes& notes)>;

// The text as the file wrote it, unchanged.
inline MakeText copyOf(std::string_view text) {
  return [text](TextNotes&) { return std::string(text); };
}

struct Pending {
  std::size_t position = 0;
  std::string_view code;   // as the source wrote it
  std::string_view title;  // empty: taken from the code or the text
  std::string_view picturePath;
};

// Thrown when the library's number of templates is reached: reading stops.
struct LibraryFull {};

// "png", "jpg", "bmp", "gif" or "tiff" by the file's signature; empty for
// anything else (picture_files.cpp).
std::string_view pictureExtension(std::span<const std::uint8_t> bytes);

class Collector {
 public:
  Collector(ToolFormat format, const PictureLoader& loadPicture, CancelFlag cancel,
            const ImportLimits& limits)
      : loadPicture_(loadPicture), cancel_(cancel), limits_(limits) {
    result_.format = format;
  }

  void checkCancel() const {
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) throw ImportCancelled();
  }

  void skip(std::size_t position, std::string_view reason) {
    checkCancel();
    result_.addSkipped(position, reason);
  }

  // The code and the picture are checked before the text is made, so a
  // duplicate costs no copy of its text.
  // `shared`: the text as it stands in the file, when one text may stand for
  // many entries (YAML aliases, several triggers): made once, then only copied.
  // Raises LibraryFull when the library's number of templates is reached.
  void add(const Pending& entry, const MakeText& makeText, std::string_view shared = {});

  ToolImport take() { return std::move(result_); }

 private:
  // An entry's text with what the checks found in it.
  struct Made {
    std::string_view from;
    std::string text;  // CR LF line breaks, no NUL
    TextNotes notes;
    bool blank = false;
    bool tooLong = false;
    bool tooManyFields = false;
  };
  static Made makeOnce(const MakeText& makeText);

  struct Picture {
    std::string base64;
    std::size_t bytes = 0;
    std::string extension;
  };
  // Each file once, however many entries name it.
  const Picture* pictureAt(std::string_view path);

  ToolImport result_;
  const PictureLoader& loadPicture_;
  CancelFlag cancel_;
  ImportLimits limits_;
  std::unordered_set<std::string> codes_;
  std::unordered_map<std::string, std::optional<Picture>> pictures_;
  Made made_;  // of the last shared text
  std::size_t fileBytes_ = 0;
  std::size_t pictureBytes_ = 0;
};

}  // namespace quillmar::import_detail
