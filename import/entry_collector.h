// Where every format's reader sends its entries: one place checks the code,
// the picture, the text and the limits, and keeps the skipped list.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "import/import_budget.h"
#include "import/tool_import.h"

namespace quillmar::import_detail {

// What making an entry's text found besides the text.
struct TextNotes {
  std::string skipReason;  // not empty: the entry is skipped with it
  bool cursorMarkRemoved = false;
  // Bytes the made text may hold: a reader that makes a text longer than the
  // file (repeat counts) stops there and sets overLimit instead.
  std::size_t limit = kMaxTextBytes;
  bool overLimit = false;
  // Such a reader measures the text before it makes it, and also stops when
  // it is too long once CR LF or past `storedLimit`, the library file's bytes
  // left; what it measured saves the collector a look at the text.
  std::size_t storedLimit = kMaxFileBytes;
  std::optional<TextMeasure> measured;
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
      : loadPicture_(loadPicture), cancel_(cancel), budget_{limits} {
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

  // The next shared text is made anew even where the last one stood: a
  // reader calls it when the memory behind its last shared text is reused.
  void forgetShared() { made_ = {}; }

  // What was found, texts with CR LF line breaks. Called once the reader
  // is done with the file's text, which the caller may free before.
  ToolImport take();

 private:
  // An entry's text with what the checks found in it.
  struct Made {
    std::string_view from;
    std::string text;             // no NUL; line breaks as made, CR LF only in take()
    std::size_t crLfBytes = 0;    // the text's once CR LF
    std::size_t storedBytes = 0;  // the text's in library.json
    TextNotes notes;
    bool blank = false;
    bool tooLong = false;
    bool tooManyFields = false;
    bool overBudget = false;  // longer than what the budget had left
  };
  static Made makeOnce(const MakeText& makeText, std::size_t budgetLeft);

  struct Picture {
    std::shared_ptr<const std::string> base64;  // shared by the entries that name it
    std::size_t bytes = 0;
    std::string extension;
  };
  // Each file once, however many entries name it and however they spell it;
  // read only when an entry that fits the budget needs it.
  const Picture* pictureOf(const PictureFile& file);

  ToolImport result_;
  const PictureLoader& loadPicture_;
  CancelFlag cancel_;
  ImportBudget budget_;
  std::unordered_set<std::string> codes_;
  std::unordered_map<std::string, std::optional<Picture>> pictures_;  // by PictureFile::key
  Made made_;                                                         // of the last shared text
  std::vector<std::size_t> crLfBytes_;  // each template's text once CR LF
};

}  // namespace quillmar::import_detail
