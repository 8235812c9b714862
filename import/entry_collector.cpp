#include "import/entry_collector.h"

#include <algorithm>

#include "engine/text_conversion.h"
#include "engine/vowel_table.h"
#include "import/text_scan.h"
#include "library/base64.h"
#include "library/library_file.h"
#include "library/placeholders.h"
#include "library/text_encoding.h"

namespace quillmar {

void ToolImport::addSkipped(std::size_t position, std::string_view reason) {
  if (skipped.size() < kListedSkipped) {
    skipped.push_back({position, std::string(reason)});
  } else {
    ++skippedUnlisted;
  }
}

std::optional<std::string> codeFromTool(std::string_view written) {
  using import_detail::isCodeChar;
  written = import_detail::trimmed(written, " \t\r\n");
  if (written.empty()) return std::string();
  const std::size_t begin = written.find_first_not_of(":.!>#,;");
  if (begin == import_detail::npos) return std::nullopt;
  written.remove_prefix(begin);
  written = written.substr(0, written.find_last_not_of(":;") + 1);
  // Vietnamese letters lose their marks ("huế" -> "hue", "đt" -> "dt"), in
  // either normalisation; any other character becomes one "_".
  const std::u16string wide = composeVietnamese(utf8ToUtf16(written));
  std::string code;
  bool letterOrDigit = false;
  const auto append = [&](char c) {
    code += isCodeChar(c) ? c : '_';
    letterOrDigit = letterOrDigit || (isCodeChar(c) && c != '_');
  };
  if (wide.empty()) {  // not UTF-8: one "_" per character as far as it can be told
    for (const char c : written)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) append(c);
  }
  for (const char16_t unit : wide) {
    if (isCombiningMark(unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) continue;
    const char32_t plain = plainLetter(unit);
    append(plain < 0x80 ? static_cast<char>(plain) : '\x80');
  }
  if (code.size() > 63) return std::nullopt;  // 64 units with its ";"
  if (!letterOrDigit) return std::nullopt;
  return code;
}

namespace import_detail {
namespace {

// Lone LF or CR -> CR LF, as a multi-line edit box holds them; `size` is
// the result's, so it is made in one allocation, the runs between breaks
// copied whole.
std::string withCrLf(std::string_view text, std::size_t size) {
  std::string out(size, '\0');
  char* to = out.data();
  const char* from = text.data();
  const char* const end = from + text.size();
  while (from < end) {
    const char* run = from;
    while (run < end && *run != '\r' && *run != '\n') ++run;
    to = std::copy(from, run, to);
    if (run == end) break;
    *to++ = '\r';
    *to++ = '\n';
    from = run + (*run == '\r' && run + 1 < end && run[1] == '\n' ? 2 : 1);
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

std::string withoutNul(std::string text) {
  if (text.find('\0') != npos) std::erase(text, '\0');
  return text;
}

// The first line that is not blank, at most `limit` bytes cut at a character boundary.
std::string firstLine(std::string_view text, std::size_t limit) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == npos) return {};
  text.remove_prefix(start);
  std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  if (line.size() > limit) {
    // The line is longer than the limit here, so line[end] exists. Stepping back over continuation
    // bytes puts the cut before a whole character.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    line = line.substr(0, end);
  }
  return std::string(line);
}

}  // namespace

void Collector::add(const Pending& entry, const MakeText& makeText, std::string_view shared) {
  checkCancel();
  if (budget_.full()) {
    result_.moreThanLibrary = true;
    throw LibraryFull{};
  }
  const std::string written = withoutNul(std::string(trimmed(entry.code, " \t\r\n")));
  const std::optional<std::string> code = codeFromTool(written);
  if (!code) return skip(entry.position, kSkipBadCode);
  const std::string trigger = code->empty() ? std::string() : ";" + *code;
  if (!trigger.empty() && codes_.contains(trigger)) return skip(entry.position, kSkipDuplicate);

  // The picture is only looked at here; read once an entry that fits needs it.
  std::optional<PictureFile> pictureFile;
  if (!entry.picturePath.empty()) {
    if (loadPicture_) pictureFile = loadPicture_.find(entry.picturePath);
    if (!pictureFile) return skip(entry.position, kSkipPicture);
  }

  const std::size_t left =
      budget_.limits.fileBytes - std::min(budget_.fileBytes, budget_.limits.fileBytes);
  Made fresh;
  if (shared.empty()) {
    fresh = makeOnce(makeText, left);
  } else if (made_.from.data() != shared.data() || made_.from.size() != shared.size()) {
    made_ = makeOnce(makeText, left);
    made_.from = shared;
  }
  Made& made = shared.empty() ? fresh : made_;
  if (!made.notes.skipReason.empty()) return skip(entry.position, made.notes.skipReason);
  if (made.overBudget) return skip(entry.position, kSkipFileBudget);
  if (made.blank && !pictureFile) return skip(entry.position, kSkipEmpty);
  std::string title = withoutNul(std::string(entry.title));
  if (title.empty()) title = trigger.empty() ? firstLine(made.text, 80) : trigger.substr(1);
  if (title.empty()) title = "Ảnh";  // a picture without code or text
  if (made.tooLong || title.size() > kMaxTitleBytes) return skip(entry.position, kSkipTooLong);
  if (made.tooManyFields) return skip(entry.position, kSkipFields);

  // What library.json would hold of it, line breaks escaped, pictures as Base64.
  const std::size_t recordBytes = storedRecordBytesOfText(title, trigger, made.storedBytes,
                                                          pictureFile ? pictureFile->bytes : 0);
  if (!budget_.fileFits(recordBytes)) return skip(entry.position, kSkipFileBudget);
  if (pictureFile && !budget_.picturesFit(pictureFile->bytes)) {
    return skip(entry.position, kSkipPictureBudget);
  }
  const Picture* picture = pictureFile ? pictureOf(*pictureFile) : nullptr;
  if (pictureFile && !picture) return skip(entry.position, kSkipPicture);
  budget_.take(recordBytes, picture ? picture->bytes : 0);

  std::string text = shared.empty() ? std::move(made.text) : made.text;
  FoundTemplate found{entry.position, {}, {}, {}};
  const std::string writtenTrigger = written.starts_with(';') ? written : ";" + written;
  if (!trigger.empty() && trigger != writtenTrigger) found.writtenCode = written;
  found.record.title = std::move(title);
  found.record.trigger = trigger;
  found.record.text = std::move(text);
  if (picture) {
    found.record.fileExtension = picture->extension;
    found.picture = picture->base64;
  }
  if (!trigger.empty()) codes_.insert(trigger);
  if (made.notes.cursorMarkRemoved) ++result_.cursorMarksRemoved;
  result_.templates.push_back(std::move(found));
  crLfBytes_.push_back(made.crLfBytes);
}

Collector::Made Collector::makeOnce(const MakeText& makeText, std::size_t budgetLeft) {
  Made made;
  // A text's line breaks are stored as 4 bytes at most: one over the budget
  // by its raw length already is not made at all by readers that can stop.
  made.notes.limit = std::min(kMaxTextBytes, budgetLeft);
  made.notes.storedLimit = budgetLeft;
  std::string raw = makeText(made.notes);
  if (made.notes.skipReason.empty() && raw.size() > made.notes.limit) made.notes.overLimit = true;
  const std::optional<TextMeasure>& measured = made.notes.measured;
  if (made.notes.overLimit) {
    // Past the raw limit: too long when that limit was the text's own; a
    // measured text within it is too long once CR LF, or over the budget.
    made.tooLong = measured && measured->bytes <= made.notes.limit
                       ? measured->bytes + measured->loneBreaks > kMaxTextBytes
                       : made.notes.limit == kMaxTextBytes;
    made.overBudget = !made.tooLong;
    return made;
  }
  if (!made.notes.skipReason.empty()) return made;
  // Kept with its line breaks as made until the reading ends (take): the
  // file's bytes are gone by then, so a text of line breaks never stands
  // twice its size beside the whole file. What it will be is counted now.
  TextMeasure measure = measured ? *measured : measureText(raw);
  if (measure.nulBytes > 0) {
    std::erase(raw, '\0');
    measure = measureText(raw);
  }
  made.text = std::move(raw);
  made.crLfBytes = made.text.size() + measure.loneBreaks;
  made.blank = made.text.find_first_not_of(" \t\r\n") == npos;
  made.tooLong = made.crLfBytes > kMaxTextBytes;
  // Placeholders end at a line break, so they read the same before CR LF.
  made.tooManyFields = !made.tooLong && tooManyPlaceholders(made.text);
  made.storedBytes = measure.storedBytes;
  return made;
}

ToolImport Collector::take() {
  made_ = {};
  for (std::size_t i = 0; i < result_.templates.size(); ++i) {
    std::string& text = result_.templates[i].record.text;
    if (crLfBytes_[i] != text.size()) text = withCrLf(text, crLfBytes_[i]);
  }
  crLfBytes_ = {};
  return std::move(result_);
}

const Collector::Picture* Collector::pictureOf(const PictureFile& file) {
  auto it = pictures_.find(file.key);
  if (it == pictures_.end()) {
    checkCancel();
    std::optional<Picture> picture;
    if (const auto bytes = loadPicture_.read(file)) {
      const std::string_view extension = pictureExtension(*bytes);
      if (!extension.empty()) {
        picture = Picture{std::make_shared<const std::string>(base64Encode(*bytes)), bytes->size(),
                          std::string(extension)};
      }
    }
    it = pictures_.emplace(file.key, std::move(picture)).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace import_detail
}  // namespace quillmar
