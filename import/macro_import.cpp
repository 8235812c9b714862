/*
 * Turns the abbreviation lists of other text tools into library records and notes why entries were
 * left out. Bytes are first decoded to UTF-8; parseText then recognises the format and runs its
 * reader, which hands entries to one Collector as views into the text or the parsed document. The
 * Collector checks code, picture, text and budgets in a fixed order and builds the ToolImport.
 * That result is what convertPictures, the summary texts and recordsToMerge work on. The source
 * text must stay unchanged and alive until the reader is done, and convertPictures has to run
 * before the summary if its skipped pictures are to be counted.
 */
#include "import/macro_import.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "import/csv_records.h"
#include "library/base64.h"
#include "library/library_file.h"
#include "library/placeholders.h"
#include "library/snippet_id.h"
#include "library/text_encoding.h"

namespace quillmar {

// Bounds the memory a file full of bad entries can take: past kListedSkipped the position and
// reason are dropped and just the counter grows. Entries stand in the order of the calls, not
// sorted by position.
void ToolImport::addSkipped(std::size_t position, std::string_view reason) {
  if (skipped.size() < kListedSkipped) {
    skipped.push_back({position, std::string(reason)});
  } else {
    ++skippedUnlisted;
  }
}

namespace {

constexpr std::size_t npos = std::string_view::npos;

// ---- Text helpers ------------------------------------------------------------

bool isCodeChar(char c) {
  // Plain ASCII ranges, so the locale has no say and the bytes of a multi-byte UTF-8 character
  // fail the test.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The first character must be a letter: "ten_khach" passes, "1st" and "_x" do not. The test for an
// empty name has to come before name[0].
bool isPlaceholderName(std::string_view name) {
  return !name.empty() &&
         ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) &&
         std::all_of(name.begin(), name.end(), isCodeChar);
}

// Lone LF or CR -> CR LF, as a multi-line edit box holds them.
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Takes an existing CR LF as one break. Without this step its LF would come up in the next
      // round and add a second CR LF.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Takes the string by value and erases in place, so a caller that moves its text in pays for no
// copy.
std::string withoutNul(std::string text) {
  std::erase(text, '\0');
  return text;
}

// The first line that is not blank, at most `limit` bytes cut at a character boundary.
std::string firstLine(std::string_view text, std::size_t limit) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == npos) return {};
  text.remove_prefix(start);
  std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  if (line.size() > limit) {
    // line[limit] exists because the line is longer than limit. Stepping back over continuation
    // bytes drops a split character whole: with limit 80 and a three-byte character at 79 to 81,
    // end goes from 80 to 79.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    line = line.substr(0, end);
  }
  return std::string(line);
}

// The result points into s, so it lives no longer than the text behind s. The default blanks leave
// out CR and LF; callers that may meet them pass their own set. A blank input gives an empty view.
std::string_view trimmed(std::string_view s, std::string_view blanks = " \t") {
  const std::size_t b = s.find_first_not_of(blanks);
  if (b == npos) return {};
  const std::size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

// Only the text is lowered, so prefix has to be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && asciiLower(text.substr(0, prefix.size())) == prefix;
}

// A view into the reader's text with its line number, counted from 1.
struct Line {
  std::size_t number = 0;
  std::string_view text;  // without its line break
};

// Lines one at a time (LF or CR LF; lone CRs were made LF before), never
// gathered in a list: a file of line breaks costs no memory.
class LineReader {
 public:
  // Holds a view and two counters, so a copy is cheap and moves on its own. The looksLike
  // functions take the reader by value for this reason: they may read to the end while the
  // caller's reader stays at the first line.
  explicit LineReader(std::string_view text) : text_(text) {}

  bool next(Line& line) {
    // A break at the end of the text opens no further line: "a\nb\n" gives "a" and "b", then pos_
    // is 4, the text's size, and reading ends.
    if (pos_ >= text_.size()) return false;
    // The last line may have no break; find then gives npos and min brings it back to the end of
    // the text.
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

  // part must be a view into this reader's own text; the pointer difference means nothing
  // otherwise.
  std::size_t offsetOf(std::string_view part) const {
    return static_cast<std::size_t>(part.data() - text_.data());
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 1;
};

// Where the next closing `mark` is, for scans that ask in growing order: each
// part of the text is searched once, so a text of opening marks without a
// closing one stays linear.
class NextMark {
 public:
  NextMark(std::string_view text, std::string_view mark) : text_(text), mark_(mark) {}

  std::size_t from(std::size_t start) {
    // A search that found nothing is final, because any later start would cover just a part of
    // what was searched.
    if (next_ == npos && searched_) return npos;
    // A position found earlier serves until start passes it. In "{{a {{b}}" from(2) finds the mark
    // at 7 and from(6) answers 7 without a search. A start smaller than the one before could miss
    // a nearer mark.
    if (!searched_ || next_ < start) {
      next_ = text_.find(mark_, start);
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

// Names between marks longer than this are text: no key or variable is.
constexpr std::size_t kLongestName = 64;

// ---- Collecting entries --------------------------------------------------------

std::string_view pictureExtension(std::span<const std::uint8_t> b) {
  // The size is compared first, so input shorter than a signature cannot match it. The longest
  // signature is PNG's with 8 bytes; pictureLoaderBeside relies on that when it reads 8 bytes to
  // decide. A longer signature here needs a longer head there.
  auto starts = [&](std::initializer_list<std::uint8_t> sig) {
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
  if (starts({0xFF, 0xD8, 0xFF})) return "jpg";
  if (starts({'B', 'M'})) return "bmp";
  if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'}))
    return "gif";
  if (starts({'I', 'I', 0x2A, 0x00}) || starts({'M', 'M', 0x00, 0x2A})) return "tiff";
  return {};
}

// What making an entry's text found besides the text.
struct TextNotes {
  std::string skipReason;  // not empty: the entry is skipped with it
  bool cursorMarkRemoved = false;
};

using MakeText = std::function<std::string(TextNotes& notes)>;

// The views are borrowed for the length of one add() call, which copies what it keeps. position is
// a line number, or the entry's place in the list for formats that give no line.
struct Pending {
  std::size_t position = 0;
  std::string_view code;   // as the source wrote it
  std::string_view title;  // empty: taken from the code or the text
  std::string_view picturePath;
};

// Thrown when the library's number of templates is reached: reading stops.
struct LibraryFull {};

// Takes entries one by one and keeps what must hold across them: codes in use, the bytes spent,
// pictures already loaded and the last shared text. An entry takes a code and budget once it has
// passed every check, so a skipped one leaves both free for later entries.
class Collector {
 public:
  Collector(ToolFormat format, const PictureLoader& loadPicture, CancelFlag cancel,
            const ImportLimits& limits)
      : loadPicture_(loadPicture), cancel_(cancel), limits_(limits) {
    result_.format = format;
  }

  // An empty flag means the import cannot be cancelled. Relaxed order is enough, as the flag
  // announces no other data. Readers call this per entry too, so that long runs of blank lines,
  // which reach neither add() nor skip(), still stop.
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
  void add(const Pending& entry, const MakeText& makeText, std::string_view shared = {}) {
    checkCancel();
    // Tested on arrival of an entry, not after storing one: a file holding exactly the limit ends
    // normally, and moreThanLibrary is set when a further entry turns up.
    if (result_.templates.size() >= limits_.templates) {
      result_.moreThanLibrary = true;
      throw LibraryFull{};
    }
    const std::string written = withoutNul(std::string(trimmed(entry.code, " \t\r\n")));
    // Three outcomes: no value means the code cannot be used, an empty string means none was
    // written and the entry goes on without a trigger, and anything else is the cleaned code.
    const std::optional<std::string> code = codeFromTool(written);
    if (!code) return skip(entry.position, kSkipBadCode);
    const std::string trigger = code->empty() ? std::string() : ";" + *code;
    // Duplicates are judged on the cleaned code, so "a-b" and "a b" both become ";a_b" and the
    // second is skipped. Entries without a code are exempt, or just one of them could be kept.
    if (!trigger.empty() && codes_.contains(trigger)) return skip(entry.position, kSkipDuplicate);

    const Picture* picture = nullptr;
    if (!entry.picturePath.empty()) {
      // An entry that names a picture which cannot be loaded is dropped whole, even if it has
      // text.
      picture = pictureAt(entry.picturePath);
      if (!picture) return skip(entry.position, kSkipPicture);
    }

    Made fresh;
    if (shared.empty()) {
      // A text that belongs to one entry is made in a local, which leaves the cached shared one
      // untouched.
      fresh = makeOnce(makeText);
    } else if (made_.from.data() != shared.data() || made_.from.size() != shared.size()) {
      made_ = makeOnce(makeText);
      made_.from = shared;
    }
    Made& made = shared.empty() ? fresh : made_;
    if (!made.notes.skipReason.empty()) return skip(entry.position, made.notes.skipReason);
    // Blank text is accepted next to a picture. The skip reason is tested before this because a
    // text that was refused comes back empty.
    if (made.blank && !picture) return skip(entry.position, kSkipEmpty);
    std::string title = withoutNul(std::string(entry.title));
    // The title falls back to the code without its ";", then to the first line of the text, at
    // most 80 bytes of it.
    if (title.empty()) title = trigger.empty() ? firstLine(made.text, 80) : trigger.substr(1);
    if (title.empty()) title = "Ảnh";  // a picture without code or text
    if (made.tooLong || title.size() > kMaxTitleBytes) return skip(entry.position, kSkipTooLong);
    if (made.tooManyFields) return skip(entry.position, kSkipFields);
    // A shared text is copied because the next trigger still needs it, while an entry's own text
    // is moved out. After this line made.text may be empty, so just made.notes is read below.
    std::string text = shared.empty() ? std::move(made.text) : made.text;

    // What the library file would hold of it, pictures as Base64.
    const std::size_t fileBytes =
        text.size() + title.size() + trigger.size() + (picture ? picture->base64.size() : 0);
    // Written as a subtraction so that no sum can overflow. fileBytes_ stays within the limit, as
    // it grows after this test alone, so the difference does not wrap: with a limit of 100 and 70
    // spent, an entry of 30 fits and one of 31 is skipped.
    if (fileBytes > limits_.fileBytes - fileBytes_) return skip(entry.position, kSkipFileBudget);
    // This budget counts the picture's raw bytes, the one above its Base64 text. Both are charged
    // again for every entry that uses the same picture, since each record holds its own copy.
    if (picture && picture->bytes > limits_.pictureBytes - pictureBytes_) {
      return skip(entry.position, kSkipPictureBudget);
    }
    // Charged after both tests have passed, so an entry refused for its picture does not use up
    // file bytes.
    fileBytes_ += fileBytes;
    if (picture) pictureBytes_ += picture->bytes;

    FoundTemplate found{entry.position, {}, {}};
    const std::string writtenTrigger = written.starts_with(';') ? written : ";" + written;
    // Notes the source's spelling when cleaning changed the code. "sig" and ";sig" both lead to
    // ";sig" and are not noted; "::sig" is compared as ";::sig" and is.
    if (!trigger.empty() && trigger != writtenTrigger) found.writtenCode = written;
    found.record.title = std::move(title);
    found.record.trigger = trigger;
    found.record.text = std::move(text);
    if (picture) {
      found.record.fileExtension = picture->extension;
      found.record.imageData = picture->base64;
    }
    if (!trigger.empty()) codes_.insert(trigger);
    // Counts templates with a mark removed, not marks. Several triggers with one shared text count
    // once each, because the cached notes are read again for each.
    if (made.notes.cursorMarkRemoved) ++result_.cursorMarksRemoved;
    result_.templates.push_back(std::move(found));
  }

  // Empties the collector, so it has to be the last call.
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

  // Makes a text and checks it once, so that a shared text is not checked anew for each trigger.
  // The flags are left for add() to turn into a reason, as the answer can depend on the entry's
  // picture and title.
  static Made makeOnce(const MakeText& makeText) {
    Made made;
    std::string raw = makeText(made.notes);
    // Line breaks only grow: a text already too long is not copied again.
    if (made.notes.skipReason.empty() && raw.size() > kMaxTextBytes) made.tooLong = true;
    // A text that is too long returns with blank still false; add() tests blank first and would
    // otherwise report it as empty.
    if (!made.notes.skipReason.empty() || made.tooLong) return made;
    made.text = withCrLf(withoutNul(std::move(raw)));
    made.blank = made.text.find_first_not_of(" \t\r\n") == npos;
    // Measured again because each lone line break has grown by a byte. The placeholders are
    // counted just for a text within the limit.
    made.tooLong = made.text.size() > kMaxTextBytes;
    made.tooManyFields = !made.tooLong && tooManyPlaceholders(made.text);
    return made;
  }

  // bytes is the size of the file's content, not of its Base64 form, which is about a third
  // larger.
  struct Picture {
    std::string base64;
    std::size_t bytes = 0;
    std::string extension;
  };

  // Each file once, however many entries name it.
  const Picture* pictureAt(std::string_view path) {
    const std::string key(path);
    // The key is the path as written, so two spellings of one file are loaded twice. A failed load
    // is stored as an empty value and not tried again. The returned pointer stays valid as the map
    // grows, since an unordered_map does not move its elements.
    auto it = pictures_.find(key);
    if (it == pictures_.end()) {
      std::optional<Picture> picture;
      // Without a loader no picture can be had, and entries that name one are skipped.
      if (loadPicture_) {
        if (const auto bytes = loadPicture_(path)) {
          const std::string_view extension = pictureExtension(*bytes);
          if (!extension.empty()) {
            picture = Picture{base64Encode(*bytes), bytes->size(), std::string(extension)};
          }
        }
      }
      it = pictures_.emplace(key, std::move(picture)).first;
    }
    return it->second ? &*it->second : nullptr;
  }

  ToolImport result_;
  // Held by reference: the loader must outlive the collector.
  const PictureLoader& loadPicture_;
  CancelFlag cancel_;
  ImportLimits limits_;
  // Triggers of the accepted entries, with their ";".
  std::unordered_set<std::string> codes_;
  std::unordered_map<std::string, std::optional<Picture>> pictures_;
  Made made_;  // of the last shared text
  std::size_t fileBytes_ = 0;
  std::size_t pictureBytes_ = 0;
};

// Captures the view and copies the text when the collector asks for it, so an entry refused
// earlier costs no copy.
MakeText copyOf(std::string_view text) {
  return [text](TextNotes&) { return std::string(text); };
}

// ---- Vietnamese input methods' macro files: "key:text" ------------------------

bool isMacroHeader(std::string_view first) {
  return first.find("***") != npos && first.find("version=") != npos;
}

// "\n" written as two characters is the only way such a line holds a line break.
std::string macroText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash before any other character, or at the end of the text, is kept as written.
    // "a\nb" as four characters becomes "a", a line break and "b".
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void parseMacroFile(LineReader lines, Collector& out) {
  Line line;
  lines.next(line);  // the header
  while (lines.next(line)) {
    out.checkCancel();
    // The test for a blank line must come first, because front() needs a character. A ";" marks a
    // comment in the first column, not after blanks.
    if (trimmed(line.text).empty() || line.text.front() == ';') continue;
    // The first colon separates, so the text may hold more of them: "tg:10:30" has the code "tg"
    // and the text "10:30".
    const std::size_t colon = line.text.find(':');
    if (colon == npos) {
      out.skip(line.number, kSkipNoSeparator);
      continue;
    }
    const std::string_view text = line.text.substr(colon + 1);
    out.add({line.number, line.text.substr(0, colon), {}, {}},
            [text](TextNotes&) { return macroText(text); });
  }
}

// ---- Tab-separated lists: "abbr<TAB>text" ---------------------------------------

void parseTabList(std::string_view all, LineReader lines, Collector& out) {
  // lines must read the very text given as all, since offsets taken from one are used in the
  // other.
  Line line;
  lines.next(line);  // the header
  while (lines.next(line)) {
    out.checkCancel();
    if (trimmed(line.text).empty()) continue;
    const std::size_t tab = line.text.find('\t');
    if (tab == npos) {
      out.skip(line.number, kSkipNoSeparator);
      continue;
    }
    const std::string_view code = line.text.substr(0, tab);
    const std::string_view rest = line.text.substr(tab + 1);
    if (rest.starts_with('"')) {
      // Anything after the closing quote is ignored; reading goes on after its line.
      // A spreadsheet's quoted field: it may run over several lines and
      // writes a quote as two.
      const std::size_t open = lines.offsetOf(rest);
      // Cut from the whole text because the closing quote may stand on a later line than the one
      // just read. The field keeps its outer quotes, which csvValue deals with.
      const std::string_view field = all.substr(open, csvQuotedEnd(all, open) - open);
      out.add({line.number, code, {}, {}}, [field](TextNotes&) { return csvValue(field); });
      // Passes the offset of the field's last byte, which lies inside the text even when the field
      // ends it.
      lines.continueAfter(open + field.size() - 1);
    } else {
      // Columns after the second are dropped: "abbr", "text" and "note" parted by tabs give
      // "text".
      out.add({line.number, code, {}, {}}, copyOf(rest.substr(0, rest.find('\t'))));
    }
  }
}

// ---- Comma-separated lists ---------------------------------------------------

struct CsvColumns {
  // Zero-based column positions. npos stands for a column that is missing, and header tells
  // parseCsv whether the first record is to be passed over.
  std::size_t code = 0;
  std::size_t text = 1;
  std::size_t label = npos;
  bool header = false;
};

// A header row names the columns; without one, TextExpander's export:
// abbreviation, content, label, every field quoted.
std::optional<CsvColumns> csvLayout(std::string_view text) {
  CsvReader reader(text);
  std::vector<std::string_view> fields;
  std::size_t line = 0;
  if (!reader.next(fields, line) || fields.size() < 2) return std::nullopt;
  CsvColumns header{npos, npos, npos, true};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A field this long is no column title, so it is not worth converting. A quoted header counts
    // its quotes here too.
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
    // When two titles name the same role, the column further left is used.
    if (column == npos) column = i;
  }
  // A label alone does not make a header, for an entry needs both a code and a text.
  if (header.code != npos && header.text != npos) return header;
  // The raw field is tested, as csvValue would have taken the quotes off. Here the record is
  // already data, which header false tells parseCsv.
  if (trimmed(fields[0]).starts_with('"'))
    return CsvColumns{0, 1, fields.size() > 2 ? 2 : npos, false};
  return std::nullopt;
}

// columns has to come from csvLayout on the same text, or the header flag and positions do not fit
// the records.
void parseCsv(std::string_view text, const CsvColumns& columns, Collector& out) {
  CsvReader reader(text);
  std::vector<std::string_view> fields;
  std::size_t line = 0;
  if (columns.header) reader.next(fields, line);
  while (reader.next(fields, line)) {
    out.checkCancel();
    // Drops rows of empty cells, such as ",,", without reporting them as skipped.
    if (std::all_of(fields.begin(), fields.end(),
                    [](std::string_view f) { return trimmed(f, " \t\r").empty(); })) {
      continue;
    }
    // The larger of the two positions must exist: with code 0 and text 3 a record needs at least
    // four fields.
    if (fields.size() <= std::max(columns.code, columns.text)) {
      out.skip(line, kSkipNoSeparator);
      continue;
    }
    const std::string code = csvValue(trimmed(fields[columns.code], " \t\r"));
    const std::string label =
        columns.label < fields.size() ? csvValue(trimmed(fields[columns.label], " \t\r")) : "";
    const std::string_view field = trimmed(fields[columns.text], " \t\r");
    out.add({line, code, trimmed(label, " \t\r\n"), {}},
            [field](TextNotes&) { return csvValue(field); });
  }
}

// ---- AutoHotkey hotstrings: "::abbr::text", ":options:abbr::text" ---------------

struct Hotstring {
  // All three are views into the line that was split.
  std::string_view options;
  std::string_view abbr;
  std::string_view text;
};

// `line` is trimmed at its start. The abbreviation may hold anything but "::".
std::optional<Hotstring> splitHotstring(std::string_view line) {
  if (!line.starts_with(':')) return std::nullopt;
  // For ":*:btw::by the way" the options are "*", the abbreviation "btw" and the text "by the
  // way". "::btw::by the way" has its second colon at 1, which leaves the options empty.
  const std::size_t optionsEnd = line.find(':', 1);
  if (optionsEnd == npos) return std::nullopt;
  const std::string_view options = line.substr(1, optionsEnd - 1);
  // Options hold no blanks, which keeps ordinary lines with a few colons from passing as
  // hotstrings.
  if (options.find_first_of(" \t") != npos) return std::nullopt;
  const std::size_t abbrEnd = line.find("::", optionsEnd + 1);
  if (abbrEnd == npos || abbrEnd == optionsEnd + 1) return std::nullopt;
  return Hotstring{options, line.substr(optionsEnd + 1, abbrEnd - optionsEnd - 1),
                   line.substr(abbrEnd + 2)};
}

// The last mention of the option decides; a 0 after it turns it off ("X0").
bool optionOn(std::string_view options, char option) {
  bool on = false;
  for (std::size_t i = 0; i < options.size(); ++i) {
    // Clearing bit 0x20 turns a small letter into its capital, so option must be given as a
    // capital. In "X0X" the first X is off and the second on, which leaves it on.
    if ((options[i] & ~0x20) == option) on = !(i + 1 < options.size() && options[i + 1] == '0');
  }
  return on;
}

// A space or tab followed by ";" starts a comment in a one-line text.
std::string_view withoutComment(std::string_view text) {
  // Starts at 1 because a ";" needs a blank before it; one at the very start belongs to the text.
  // "by the way  ; note" becomes "by the way".
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ';' && (text[i - 1] == ' ' || text[i - 1] == '\t')) {
      const std::size_t last = text.find_last_not_of(" \t", i - 1);
      return last == npos ? std::string_view{} : text.substr(0, last + 1);
    }
  }
  return text;
}

// Keys that move the cursor, hold a modifier or do anything but type.
bool isActionKey(std::string_view key) {
  // The names are in lower case, and so must key be; ahkText lowers it.
  static const std::unordered_set<std::string_view> kKeys = {
      "left",    "right",      "up",          "down",      "home",      "end",    "pgup",
      "pgdn",    "pageup",     "pagedown",    "bs",        "backspace", "del",    "delete",
      "ins",     "insert",     "esc",         "escape",    "ctrl",      "lctrl",  "rctrl",
      "control", "lcontrol",   "rcontrol",    "alt",       "lalt",      "ralt",   "shift",
      "lshift",  "rshift",     "lwin",        "rwin",      "appskey",   "click",  "capslock",
      "numlock", "scrolllock", "printscreen", "pause",     "ctrlbreak", "sleep",  "help",
      "blind",   "asc",        "wheelup",     "wheeldown", "lbutton",   "rbutton"};
  if (kKeys.contains(key)) return true;
  // Function keys: "f5" and "f12" match, while "f" alone or "f1x" does not.
  if (key.size() >= 2 && key[0] == 'f' &&
      std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  for (std::string_view prefix : {"numpad", "browser_", "volume_", "media_", "launch_"}) {
    if (key.starts_with(prefix)) return true;
  }
  return false;
}

void appendUtf8(std::string& out, char32_t c);

// "{U+1EA1}" -> the character; nothing when it is not one.
std::optional<char32_t> unicodeKey(std::string_view key) {
  // Expects lower case, so "U+1EA1" arrives as "u+1ea1". The length limit leaves one to six hex
  // digits, which cannot overflow c.
  if (!key.starts_with("u+") || key.size() < 3 || key.size() > 8) return std::nullopt;
  char32_t c = 0;
  for (char h : key.substr(2)) {
    const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    c = c * 16 + static_cast<char32_t>(digit);
  }
  // NUL, values past the end of Unicode and surrogate halves have no UTF-8 form that may stand in
  // a text.
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

// Backtick escapes; without the R or T option also the braced keys:
// {Space} {Tab} {Enter}, {{} {}} and other braced characters, {U+XXXX}, with
// a count ("{Enter 2}"). A key that moves the cursor or holds a modifier
// makes the entry skipped; other braced words stay as written, so
// "{ten_khach}" becomes a placeholder.
std::string ahkText(std::string_view text, bool raw, TextNotes& notes) {
  std::string out;
  out.reserve(text.size());
  NextMark close(text, "}");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Applies in raw mode too. Apart from n, r and t the character after a backtick stands for
    // itself, so a doubled backtick gives one. A backtick at the very end has nothing to escape
    // and is copied.
    if (c == '`' && i + 1 < text.size()) {
      const char e = text[++i];
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
      continue;
    }
    if (!raw && c == '{') {
      const std::size_t end = close.from(i + 2);  // "{}}" closes at i + 2
      if (end != npos && end - i <= kLongestName) {
        const std::string_view inner = text.substr(i + 1, end - i - 1);
        // "{Enter 2}" has the inner text "Enter 2", the key "enter" and the argument "2".
        const std::size_t space = inner.find(' ');
        const std::string key = asciiLower(inner.substr(0, space));
        const std::string_view arg =
            space == npos ? std::string_view{} : trimmed(inner.substr(space));
        std::size_t count = 1;
        // At most four digits keeps stoul from failing and caps a count at 9999. As one key types
        // at most four bytes, a single step adds less than 40,000 bytes before the size is
        // checked.
        const bool numeric =
            !arg.empty() && arg.size() <= 4 &&
            std::all_of(arg.begin(), arg.end(), [](char d) { return d >= '0' && d <= '9'; });
        if (numeric) count = static_cast<std::size_t>(std::stoul(std::string(arg)));
        std::string typed;
        if (key == "raw" || key == "text") {
          raw = true;  // the rest is sent as written
          i = end;
          continue;
        }
        // Covers "{!}", "{{}" and "{}}". A single letter, digit or underscore goes on to the tests
        // below and, matching none, stays as written.
        if (key.size() == 1 && !isCodeChar(key[0])) {
          typed = key;
        } else if (key == "space") {
          typed = " ";
        } else if (key == "tab") {
          typed = "\t";
        } else if (key == "enter" || key == "return") {
          typed = "\n";
        } else if (const auto u = unicodeKey(key)) {
          appendUtf8(typed, *u);
        } else if (isActionKey(key)) {
          notes.skipReason = std::string(kSkipKeys) + "{" + std::string(inner) + "}";
          return {};
        }
        // An unknown word leaves typed empty. Then the "{" is copied like any character and the
        // scan goes on inside the braces.
        if (!typed.empty()) {
          if (!arg.empty() && !numeric) {  // "{Shift down}" and the like
            notes.skipReason = std::string(kSkipKeys) + "{" + std::string(inner) + "}";
            return {};
          }
          for (std::size_t k = 0; k < count; ++k) out += typed;
          // Tested after every key, so a row of large counts stops early. A count of 0 types
          // nothing, yet the key is still consumed.
          if (out.size() > kMaxTextBytes) {
            notes.skipReason = kSkipTooLong;
            return {};
          }
          i = end;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

// "#Hotstring" followed by options sets them for the hotstrings below it.
std::optional<std::string_view> hotstringDefaults(std::string_view line) {
  // 10 is the length of "#hotstring". The size is tested before line[10] is read, and the blank
  // required there keeps longer words out.
  if (!startsWithNoCase(line, "#hotstring") || line.size() == 10 ||
      (line[10] != ' ' && line[10] != '\t')) {
    return std::nullopt;
  }
  const std::string_view rest = trimmed(line.substr(10));
  // These forms set something other than options. Without a value the line goes on to
  // splitHotstring, which refuses it because it does not start with a colon.
  if (startsWithNoCase(rest, "endchars") || startsWithNoCase(rest, "nomouse") ||
      startsWithNoCase(rest, "reset")) {
    return std::nullopt;
  }
  return rest.substr(0, rest.find_first_of(" \t"));
}

// Walks the script with three pieces of state: whether a block comment is open, the options set so
// far, and the reader, which jumps ahead when a text stands in a continuation section.
void parseAutoHotkey(LineReader lines, Collector& out) {
  bool inComment = false;
  std::string defaults;
  Line current;
  while (lines.next(current)) {
    out.checkCancel();
    const std::string_view line = trimmed(current.text);
    if (inComment) {
      inComment = !line.starts_with("*/");
      continue;
    }
    if (line.starts_with("/*")) {
      inComment = line.find("*/") == npos;
      continue;
    }
    if (const auto options = hotstringDefaults(line)) {
      // Appended, not replaced: optionOn goes by the last mention, so earlier options hold until a
      // later line changes them.
      defaults += *options;
      continue;
    }
    const std::optional<Hotstring> hs = splitHotstring(line);
    if (!hs) continue;  // the rest of a script is not ours to read
    const std::size_t number = current.number;
    // The hotstring's own options come last and so win: defaults "r" with own "r0" give "rr0", and
    // R is off.
    const std::string options = defaults + std::string(hs->options);
    const bool raw = optionOn(options, 'R') || optionOn(options, 'T');
    std::string_view text = withoutComment(hs->text);
    Line next;
    if (trimmed(text).empty()) {
      // Only peeks, because the next line may be a hotstring itself and must then be read by the
      // main loop.
      if (!lines.peek(next) || !trimmed(next.text).starts_with('(')) {
        out.skip(number, kSkipNotText);  // the action is script code on the next lines
        continue;
      }
      // Continuation section: the lines up to the one starting with ")".
      lines.next(next);
      Line body;
      std::string_view first, last;
      // The line starting with ")" is read by the condition and thereby consumed. Without one the
      // section runs to the end of the text.
      while (lines.next(body) && !trimmed(body.text).starts_with(')')) {
        // Null data means no line was taken yet. An empty line cannot be confused with that, as
        // its view still points into the text.
        if (first.data() == nullptr) first = body.text;
        last = body.text;
      }
      // Spans from the start of the first line to the end of the last without a copy. Both are
      // views into one text, so the line breaks between are included: "a" and "b" on two lines
      // give "a\nb".
      text = first.data() == nullptr
                 ? std::string_view{}
                 : std::string_view(first.data(), static_cast<std::size_t>(
                                                      last.data() + last.size() - first.data()));
      if (text.empty()) {
        out.skip(number, kSkipEmpty);
        continue;
      }
    }
    // Tested after the continuation section was read, so that its lines are not taken for
    // hotstrings. With X on, the part after "::" is an expression to run.
    if (optionOn(options, 'X')) {
      out.skip(number, kSkipNotText);
      continue;
    }
    out.add({number, hs->abbr, {}, {}},
            [text, raw](TextNotes& notes) { return ahkText(text, raw, notes); });
  }
}

// One hotstring anywhere is enough, since scripts often start with other code. Lines inside block
// comments count here too.
bool looksLikeAutoHotkey(LineReader lines) {
  for (Line line; lines.next(line);) {
    if (splitHotstring(trimmed(line.text))) return true;
  }
  return false;
}

// ---- espanso match files (YAML) ------------------------------------------------

// "[[name]]" and "{{form.name}}" -> "{name}" where the name is one the
// program's placeholders allow; "$|$" (where espanso leaves the cursor) is
// removed. Any other "{{variable}}" is something only espanso fills: the
// entry is skipped, naming it.
std::string espansoText(std::string_view text, TextNotes& notes) {
  std::string out;
  out.reserve(text.size());
  NextMark squareClose(text, "]]");
  NextMark curlyClose(text, "}}");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("$|$")) {
      notes.cursorMarkRemoved = true;
      // Together with the loop's own step this passes the three characters of the mark.
      i += 2;
      continue;
    }
    if (rest.starts_with("[[")) {
      const std::size_t close = squareClose.from(i + 2);
      // The distance is counted from the opening mark, so its two brackets are part of the 64. A
      // name that does not qualify is copied as it stands, brackets included.
      if (close != npos && close - i <= kLongestName) {
        const std::string_view name = text.substr(i + 2, close - i - 2);
        if (isPlaceholderName(name)) {
          out += '{';
          out += name;
          out += '}';
          // close is the first of the two brackets; close + 1 and the loop's step lead to the
          // character behind them.
          i = close + 1;
          continue;
        }
      }
    }
    if (rest.starts_with("{{")) {
      const std::size_t close = curlyClose.from(i + 2);
      if (close != npos && close - i <= kLongestName) {
        const std::string_view inner = trimmed(text.substr(i + 2, close - i - 2));
        // The part after the last dot is the field's name: "{{form.ten_khach}}" becomes
        // "{ten_khach}". "{{clipboard}}" has no dot and leads to the skip below.
        const std::size_t dot = inner.rfind('.');
        if (dot != npos && isPlaceholderName(inner.substr(dot + 1))) {
          out += '{';
          out += inner.substr(dot + 1);
          out += '}';
          i = close + 1;
          continue;
        }
        // Braces with nothing but blanks between them name no variable and are kept as text.
        if (!inner.empty()) {
          notes.skipReason = std::string(kSkipVariable).append(inner).append(kSkipVariableEnd);
          return {};
        }
      }
    }
    out += text[i];
  }
  return out;
}

// value is a local handle, but the string belongs to the loaded document, so the pointer holds as
// long as that document. A missing key has to be ruled out first, because yaml-cpp throws when
// asked for the type of a missing node.
const std::string* scalarAt(const YAML::Node& match, const char* key) {
  const YAML::Node value = match[key];
  if (!value || !value.IsScalar()) return nullptr;
  return &value.Scalar();
}

// root has to live until the loop ends: triggers, label, body and path are all views into its
// nodes.
void parseEspanso(const std::string& text, Collector& out) {
  const YAML::Node root = YAML::Load(text);
  const YAML::Node matches = root.IsMap() ? root["matches"] : YAML::Node();
  if (!matches || !matches.IsSequence()) throw std::runtime_error(kUnknownFormatMessage);
  std::size_t number = 0;
  for (const YAML::Node& match : matches) {
    out.checkCancel();
    ++number;
    // The YAML mark counts lines from 0, hence the + 1; a node without a mark reports its place in
    // the list.
    const std::size_t line =
        match.Mark().line >= 0 ? static_cast<std::size_t>(match.Mark().line) + 1 : number;
    if (!match.IsMap()) {
      out.skip(line, kSkipEmpty);
      continue;
    }
    // "trigger" and "triggers" are both gathered, and an item of the list that is not a plain
    // value is passed over.
    std::vector<std::string_view> triggers;
    if (const std::string* one = scalarAt(match, "trigger")) triggers.push_back(*one);
    const YAML::Node many = match["triggers"];
    if (many && many.IsSequence()) {
      for (const YAML::Node& t : many) {
        if (t.IsScalar()) triggers.push_back(t.Scalar());
      }
    }
    if (triggers.empty()) {
      out.skip(line, kSkipBadCode);  // regex and other triggers cannot become a code
      continue;
    }
    const std::string* label = scalarAt(match, "label");
    const std::string* replace = scalarAt(match, "replace");
    // "replace" wins over "form". With neither the body is empty, and the entry is kept if it has
    // a picture.
    const std::string* form = replace ? replace : scalarAt(match, "form");
    // A "|" block ends with a line break that would send the message early.
    std::string_view body = form ? std::string_view(*form) : std::string_view{};
    while (body.ends_with('\n')) body.remove_suffix(1);
    const std::string* path = scalarAt(match, "image_path");
    // One template per trigger: each reached the same text in espanso.
    for (std::string_view trigger : triggers) {
      // body is also passed as the shared text, so several triggers, or aliases of one node, run
      // espansoText once while the cached text is theirs.
      out.add(
          {line, trigger, label ? std::string_view(*label) : std::string_view{},
           path ? std::string_view(*path) : std::string_view{}},
          [&](TextNotes& notes) { return espansoText(body, notes); }, body);
    }
  }
}

// The key has to start in the first column; an indented "matches:" belongs to something else.
bool looksLikeEspanso(LineReader lines) {
  for (Line line; lines.next(line);) {
    if (line.text.starts_with("matches:")) return true;
  }
  return false;
}

// ---- Beeftext backups (JSON) ----------------------------------------------------

// "#{input:name}" -> "{name}"; other variables stay as written.
std::string beeftextText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  constexpr std::string_view kInput = "#{input:";
  NextMark close(text, "}");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kInput.size()) == kInput) {
      // The search starts behind the prefix, whose own "{" needs this closing brace.
      // "#{input:name}" gives "{name}"; without a close within reach the text is copied as it
      // stands.
      const std::size_t end = close.from(i + kInput.size());
      if (end != npos && end - i <= kLongestName) {
        out += '{';
        out += text.substr(i + kInput.size(), end - i - kInput.size());
        out += '}';
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A missing key and a value of another type both give an empty view. The view points into object,
// which must stay alive.
std::string_view stringAt(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>())
                                               : std::string_view{};
}

// Positions count the list's items, including those that are not objects, since the parsed JSON
// carries no line numbers. positionWord picks its word to match.
void parseBeeftext(const nlohmann::json& root, Collector& out) {
  std::size_t number = 0;
  for (const nlohmann::json& combo : root.at("combos")) {
    out.checkCancel();
    ++number;
    if (!combo.is_object()) {
      out.skip(number, kSkipEmpty);
      continue;
    }
    const std::string_view snippet = stringAt(combo, "snippet");
    out.add({number, stringAt(combo, "keyword"), stringAt(combo, "name"), {}},
            [snippet](TextNotes&) { return beeftextText(snippet); });
  }
}

// ---- Decoding --------------------------------------------------------------------

void appendUtf8(std::string& out, char32_t c) {
  // c must be a valid code point; both callers rule out surrogates and larger values beforehand.
  // U+1EA1 takes the three-byte branch and gives E1 BA A1.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Expects the bytes after the byte order mark. Anything that is not well-formed raises an error,
// as no replacement characters are put in.
std::string fromUtf16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) throw std::runtime_error(kBrokenUtf16Message);
  auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 >= bytes.size()) throw std::runtime_error(kBrokenUtf16Message);
      const char16_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) throw std::runtime_error(kBrokenUtf16Message);
      // A high and a low surrogate carry ten bits each: D83D and DE00 give 0x10000 + 0xF400 +
      // 0x200 = 0x1F600.
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      throw std::runtime_error(kBrokenUtf16Message);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

// Old Mac files end their lines with CR alone: read as their LF twins.
void loneCrToLf(std::string& text) {
  // Replaces one byte by one, so offsets and length stay the same. The CR of a CR LF is left for
  // LineReader to drop: "a\rb\r\n" becomes "a\nb\r\n".
  for (std::size_t i = text.find('\r'); i != std::string::npos; i = text.find('\r', i + 1)) {
    if (i + 1 == text.size() || text[i + 1] != '\n') text[i] = '\n';
  }
}

ToolImport parseText(std::string text, const PictureLoader& loadPicture, CancelFlag cancel,
                     const ImportLimits& limits = {}) {
  // Must come before the reader is built: LineReader breaks at LF alone, and its views need a text
  // that no longer changes.
  loneCrToLf(text);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  std::optional<nlohmann::json> json;
  std::optional<CsvColumns> csv;
  ToolFormat format;
  Line header;
  LineReader lines(text);
  if (first != std::string::npos && text[first] == '{') {
    // Parsing with exceptions off gives a discarded value for broken JSON. That is no object, so
    // it ends in the same message as JSON of another kind. A text starting with "{" is not tried
    // as any other format.
    json = nlohmann::json::parse(text, nullptr, false);
    if (!json->is_object() || !json->contains("combos") || !(*json)["combos"].is_array()) {
      throw std::runtime_error(kUnknownFormatMessage);
    }
    format = ToolFormat::beeftext;
  } else if (!lines.peek(header)) {
    throw std::runtime_error(kUnknownFormatMessage);
  } else if (isMacroHeader(header.text)) {
    format = ToolFormat::macroFile;
  } else if (looksLikeEspanso(lines)) {
    format = ToolFormat::espanso;
  } else if (looksLikeAutoHotkey(lines)) {
    // Works on a copy of the reader, with header as scratch space; lines must still stand at the
    // first line when the format's reader gets it.
    format = ToolFormat::autohotkey;
  } else if (LineReader second = lines;
             second.next(header) && second.next(header) && header.text.find('\t') != npos) {
    // A header line, then abbreviation and text separated by a tab.
    format = ToolFormat::tabList;
  } else if ((csv = csvLayout(text))) {
    format = ToolFormat::csv;
  } else {
    throw std::runtime_error(kUnknownFormatMessage);
  }

  Collector out(format, loadPicture, cancel, limits);
  // Catches the one signal that ends reading early but keeps the entries found so far. Cancelling
  // and parse errors pass on to the caller, and nothing is returned then.
  try {
    switch (format) {
      case ToolFormat::beeftext:
        parseBeeftext(*json, out);
        break;
      case ToolFormat::macroFile:
        parseMacroFile(lines, out);
        break;
      case ToolFormat::espanso:
        parseEspanso(text, out);
        break;
      case ToolFormat::autohotkey:
        parseAutoHotkey(lines, out);
        break;
      case ToolFormat::tabList:
        parseTabList(text, lines, out);
        break;
      case ToolFormat::csv:
        parseCsv(text, *csv, out);
        break;
    }
  } catch (const LibraryFull&) {
    // The rest of the file could not be taken anyway.
  }
  return out.take();
}

// A Windows path that names another machine or a device.
bool namesAnotherHost(std::string_view path) {
  // Either slash counts, in any mix, as Windows takes both. A single leading separator does not
  // match.
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

}  // namespace

// Makes a code the program can hold out of one written for another tool. "#sig:" loses its marks
// and gives "sig"; "mã-1" gives "m__1", one underscore for each character that is not allowed.
std::optional<std::string> codeFromTool(std::string_view written) {
  written = trimmed(written, " \t\r\n");
  if (written.empty()) return std::string();
  const std::size_t begin = written.find_first_not_of(":.!>#,;");
  if (begin == npos) return std::nullopt;
  written.remove_prefix(begin);
  // The first character left is neither ":" nor ";", so a last one is found and the cut cannot
  // empty the code.
  written = written.substr(0, written.find_last_not_of(":;") + 1);
  std::string code;
  bool letterOrDigit = false;
  for (const char c : written) {
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // rest of a character made "_"
    code += isCodeChar(c) ? c : '_';
    // An underscore does not count here, so "---", which turns into "___", is refused as a code
    // without meaning.
    letterOrDigit = letterOrDigit || (isCodeChar(c) && c != '_');
    if (code.size() > 63) return std::nullopt;  // 64 units with its ";"
  }
  if (!letterOrDigit) return std::nullopt;
  return code;
}

// The marks are tested first because UTF-16 text would fail the NUL test below. A UTF-8 mark is
// cut off, or it would become part of the first line and hide a header.
std::string decodeToolText(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return fromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return fromUtf16(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // A NUL byte in text is UTF-16 without its mark: refused, never read as Latin.
  if (bytes.find('\0') != std::string_view::npos ||
      (!bytes.empty() && utf8ToUtf16(bytes).empty())) {
    throw std::runtime_error(kNotUtf8Message);
  }
  return std::string(bytes);
}

// The entry point for content already in memory; the caller supplies the picture loader and the
// limits.
ToolImport parseToolFile(std::string_view bytes, const PictureLoader& loadPicture,
                         CancelFlag cancel, const ImportLimits& limits) {
  return parseText(decodeToolText(bytes), loadPicture, cancel, limits);
}

// folder is copied into the function, so the loader may be kept longer than the argument. No value
// stands for every failure, which the collector reports as a picture problem.
PictureLoader pictureLoaderBeside(const std::filesystem::path& folder) {
  return [folder](std::string_view written) -> std::optional<std::vector<std::uint8_t>> {
    // Comes before any call to the file system, so a path on another host is not even looked up.
    if (namesAnotherHost(written)) return std::nullopt;
    std::error_code error;
    const std::u16string wide = utf8ToUtf16(written);
    if (wide.empty()) return std::nullopt;
    const std::filesystem::path path = folder / std::filesystem::path(wide);
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before the buffer is made, which bounds the memory one picture can ask
    // for.
    if (error || size == 0 || size > kMaxPictureBytes) return std::nullopt;
    // The signature first: a file that is no picture is never read further.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Eight bytes hold the longest signature; a smaller file is tested with what it has.
    const std::size_t head = std::min<std::size_t>(bytes.size(), 8);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(head)) ||
        pictureExtension(std::span(bytes).first(head)).empty()) {
      return std::nullopt;
    }
    // Fails when the file has become shorter since its size was taken. For a file of up to 8 bytes
    // nothing is left to read, and this succeeds.
    if (!in.read(reinterpret_cast<char*>(bytes.data() + head),
                 static_cast<std::streamsize>(bytes.size() - head))) {
      return std::nullopt;
    }
    return bytes;
  };
}

// The size is checked before anything is read; file_size throws for a file that does not exist.
// Relative picture paths are looked up in the file's own folder.
ToolImport readToolFile(const std::filesystem::path& file, CancelFlag cancel) {
  const std::uintmax_t size = std::filesystem::file_size(file);
  if (size > kMaxFileBytes) throw std::runtime_error("File qua 200 MB");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Khong doc duoc file");
  std::string text;
  {
    // The inner block frees the raw bytes before parsing, so they are not held beside the decoded
    // text.
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    text = decodeToolText(bytes);
  }
  return parseText(std::move(text), pictureLoaderBeside(file.parent_path()), cancel);
}

std::string_view formatName(ToolFormat format) {
  switch (format) {
    case ToolFormat::macroFile:
      return "macro của bộ gõ";
    case ToolFormat::tabList:
      return "danh sách tab";
    case ToolFormat::espanso:
      return "espanso";
    case ToolFormat::beeftext:
      return "Beeftext";
    case ToolFormat::autohotkey:
      return "AutoHotkey";
    case ToolFormat::csv:
      return "CSV";
  }
  return {};
}

// Beeftext entries are numbered by their place in the list, the other formats by line.
std::string_view positionWord(ToolFormat format) {
  return format == ToolFormat::beeftext ? "mục" : "dòng";
}

// Copies the records in their order and leaves found as it is. The ids are given here, so calling
// it twice yields two sets with different ids.
std::vector<SnippetRecord> recordsToMerge(const ToolImport& found) {
  std::vector<SnippetRecord> records;
  records.reserve(found.templates.size());
  for (const FoundTemplate& t : found.templates) {
    records.push_back(t.record);
    records.back().id = newSnippetId();
  }
  return records;
}

void convertPictures(
    ToolImport& found,
    const std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>& toPng,
    CancelFlag cancel) {
  std::vector<FoundTemplate> kept;
  kept.reserve(found.templates.size());
  for (FoundTemplate& t : found.templates) {
    // Thrown outside the try block, so a cancel is not taken for a bad picture. found must not be
    // used after it, as earlier entries have already been moved to kept.
    if (cancel && cancel->load()) throw ImportCancelled();
    if (!t.record.imageData.empty()) {
      try {
        // Decoding and conversion share one try: if either fails, the entry is dropped and listed
        // as skipped, and the rest go on.
        t.record.imageData = base64Encode(toPng(base64Decode(t.record.imageData)));
        t.record.fileExtension = "png";
      } catch (const std::exception&) {
        found.addSkipped(t.position, kSkipPicture);
        continue;
      }
    }
    kept.push_back(std::move(t));
  }
  found.templates = std::move(kept);
  // The entries dropped above were appended at the end and have to go back among the others. A
  // stable sort keeps the order of those with equal positions, such as several triggers of one
  // match.
  std::stable_sort(
      found.skipped.begin(), found.skipped.end(),
      [](const SkippedEntry& a, const SkippedEntry& b) { return a.position < b.position; });
}

std::string importSummaryText(const ToolImport& found, std::size_t shown) {
  const std::string word(positionWord(found.format));
  std::string text;
  if (found.moreThanLibrary) {
    text = "File có hơn " + std::to_string(kMaxSnippets) +
           " mẫu, quá số mẫu thư viện chứa được: chỉ " + std::to_string(kMaxSnippets) +
           " mẫu đầu được đọc.\n";
  }
  text += "File " + std::string(formatName(found.format)) + ": " +
          std::to_string(found.templates.size()) + " mẫu sẽ được nhập, " +
          std::to_string(found.skippedCount()) + " " + word + " bỏ qua.";
  for (std::size_t i = 0; i < found.skipped.size() && i < shown; ++i) {
    const SkippedEntry& s = found.skipped[i];
    text += "\n- " + word + " " + std::to_string(s.position) + ": " + s.reason;
  }
  // The remainder is taken from the full count, not from the list: 12 skipped with shown at 5
  // gives five lines and "7" here. shown should not exceed kListedSkipped, or entries in between
  // would be neither listed nor counted.
  if (found.skippedCount() > shown) {
    text += "\n- … và " + std::to_string(found.skippedCount() - shown) + " " + word + " khác";
  }
  std::size_t changed = 0;
  for (const FoundTemplate& t : found.templates) {
    if (t.writtenCode.empty()) continue;
    if (changed == 0) text += "\nMã đổi để gõ được:";
    // changed goes on counting past shown, so that the line after the loop can tell how many codes
    // were not listed.
    if (++changed <= shown) text += "\n- " + t.writtenCode + " → " + t.record.trigger;
  }
  if (changed > shown) text += "\n- … và " + std::to_string(changed - shown) + " mã khác";
  if (found.cursorMarksRemoved > 0) {
    text += "\nĐã bỏ dấu con trỏ $|$ ở " + std::to_string(found.cursorMarksRemoved) + " mẫu.";
  }
  return text;
}

// Builds on the summary, so the question before the import and the summary give the same numbers
// for the same result.
std::string importPreviewText(const ToolImport& found, std::size_t shown) {
  return importSummaryText(found, shown) +
         "\n\nCó: nhập thêm vào các mẫu hiện có (mã đã dùng thành mã_2, mã_3…).\nKhông: không "
         "nhập.\n\nApp sẽ sao lưu dữ liệu cũ trước khi nhập.";
}

}  // namespace quillmar
