// Abbreviation files of other typing tools and text expanders, read into
// templates ready for the backup merge. Platform-free: the file's bytes in,
// records and the reasons for every entry left out. Each format's reader is
// import/format_<name>.cpp; detect_format.cpp picks one; merge_preview.cpp
// holds what follows the reading.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_budget.h"
#include "library/library_file.h"
#include "library/template_model.h"

namespace quillmar {

enum class ToolFormat : std::uint8_t { macroFile, tabList, espanso, beeftext, autohotkey, csv };

// One template found: `position` is its line in the file (1-based), or its
// number in the list for Beeftext, whose JSON has no lines to point at.
struct FoundTemplate {
  std::size_t position = 0;
  SnippetRecord record;     // no id yet; trigger with its ";"; imageData empty (see picture)
  std::string writtenCode;  // the code as the file wrote it, when it had to change
  // The picture as Base64 (its extension in record.fileExtension), one copy
  // for every entry that names the same file; each record gets its own in
  // recordsToMerge. Null: no picture.
  std::shared_ptr<const std::string> picture;
};

struct SkippedEntry {
  std::size_t position = 0;
  std::string reason;  // UTF-8, with diacritics (shown in the question)
};

// Skipped entries listed with their reason; the others are only counted.
inline constexpr std::size_t kListedSkipped = 100;

struct ToolImport {
  ToolFormat format = ToolFormat::macroFile;
  std::vector<FoundTemplate> templates;  // at most kMaxSnippets
  std::vector<SkippedEntry> skipped;     // the first kListedSkipped
  std::size_t skippedUnlisted = 0;       // skipped beyond those
  bool moreThanLibrary = false;          // reading stopped at kMaxSnippets templates
  std::size_t cursorMarksRemoved = 0;    // templates whose "$|$" was taken out

  std::size_t skippedCount() const { return skipped.size() + skippedUnlisted; }
  void addSkipped(std::size_t position, std::string_view reason);
};

// The reasons an entry is left out.
inline constexpr std::string_view kSkipTooLong = "quá dài";
inline constexpr std::string_view kSkipEmpty = "không có nội dung";
inline constexpr std::string_view kSkipBadCode = "mã không hợp lệ (chỉ chữ không dấu, số, _)";
inline constexpr std::string_view kSkipDuplicate = "trùng mã đã có ở trên trong file";
inline constexpr std::string_view kSkipNotText = "là lệnh, không phải văn bản";
inline constexpr std::string_view kSkipNoSeparator = "thiếu dấu phân cách";
inline constexpr std::string_view kSkipPicture = "ảnh không dùng được";
inline constexpr std::string_view kSkipFileBudget = "thư viện không chứa thêm được (quá 200 MB)";
inline constexpr std::string_view kSkipPictureBudget = "tổng ảnh quá 150 MB";
inline constexpr std::string_view kSkipFields = "quá 16 ô cần điền";
// Around the variable's name: "dùng biến mydate, app không điền được".
inline constexpr std::string_view kSkipVariable = "dùng biến ";
inline constexpr std::string_view kSkipVariableEnd = ", app không điền được";
// With the key as written: "gửi phím {Left 22}".
inline constexpr std::string_view kSkipKeys = "gửi phím ";

// The refusals, in the style of the program's other messages.
inline constexpr const char* kUnknownFormatMessage = "Khong nhan ra dinh dang file";
inline constexpr const char* kNotUtf8Message =
    "File khong phai UTF-8 hay UTF-16: hay luu lai o dang UTF-8";
inline constexpr const char* kBrokenUtf16Message = "File UTF-16 bi hong: hay luu lai o dang UTF-8";
inline constexpr const char* kNotAFileMessage = "Day la thu muc, khong phai file";
inline constexpr const char* kNotRegularFileMessage = "Khong phai file thuong: khong doc duoc";
inline constexpr const char* kOutOfMemoryMessage = "Khong du bo nho de doc file";
inline constexpr const char* kTooDeepMessage = "File long nhau qua sau";
inline constexpr const char* kTooManyNodesMessage = "File co qua nhieu muc";

// Raised by the reading when its cancel flag is set: nothing was taken.
class ImportCancelled : public std::runtime_error {
 public:
  ImportCancelled() : std::runtime_error("Da huy") {}
};

// Set from another thread to stop a reading early; null: never.
using CancelFlag = const std::atomic<bool>*;

// A picture file an entry names: `key` tells one file from another however
// its path was spelled (its canonical path), `bytes` its size.
struct PictureFile {
  std::string key;
  std::size_t bytes = 0;
};

// Where the pictures entries name come from. `find` looks at the path only:
// an existing regular file of 1 to 25,000,000 bytes, named by a local drive
// path or a path relative to the file's folder; `read` then reads it, once,
// after the budget took it: nothing when it does not start like a PNG, JPEG,
// BMP, GIF or TIFF picture. Never opened: another host or the system's
// namespaces (\\, //, \??\, \\?\, \\.\), device names (CON, NUL, COM1...)
// and alternate streams (":" after the drive): Windows would send the user's
// credentials to that host or read what is no file.
struct PictureLoader {
  std::function<std::optional<PictureFile>(std::string_view written)> find;
  std::function<std::optional<std::vector<std::uint8_t>>(const PictureFile& file)> read;
  explicit operator bool() const { return find && read; }
};

// Whether `written` may name a picture at all (see PictureLoader).
bool isLocalPicturePath(std::string_view written);

// Pictures named absolutely or relative to `folder` (the file's own folder).
PictureLoader pictureLoaderBeside(const std::filesystem::path& folder);

// File bytes -> UTF-8 text without byte-order mark: UTF-8, UTF-16 LE or BE by
// their mark, else valid UTF-8. Raises kNotUtf8Message or kBrokenUtf16Message.
std::string decodeToolText(std::string_view bytes);

// The code a tool wrote -> the code the library takes, without ";": the
// marks tools put around or before a code (":name:", ".name", "!name",
// ">name", "#name", ",name", "name;") removed, Vietnamese letters made plain
// (composed or not: "huế" -> "hue", "Đt" -> "Dt"), every other character outside
// A-Z a-z 0-9 _ made "_". Nothing when no letter or digit is left or the code
// would pass 64 units with its ";". An empty code stays empty.
std::optional<std::string> codeFromTool(std::string_view written);

// Recognises the format from the content and reads the entries, in linear
// time and within `limits`: at most that many templates (then
// moreThanLibrary), the library file's size and the pictures' total (the
// entries over them skipped), a picture file named by many entries read once and held once. Entries
// that cannot become a template are skipped with a reason; texts get CR LF line breaks; a code a
// second time in the file (exactly, letter case counts) is skipped. Lines may end in LF, CR LF or
// CR alone. Raises the decoding messages, kUnknownFormatMessage, the YAML/JSON library's error of a
// recognised file that does not parse, kTooDeepMessage, kTooManyNodesMessage (past
// kMaxDocumentNodes or kMaxBlockNodes), kOutOfMemoryMessage, or ImportCancelled.
ToolImport parseToolFile(std::string_view bytes, const PictureLoader& loadPicture = {},
                         CancelFlag cancel = nullptr, const ImportLimits& limits = {});

// Whole file (at most 200 MB, as a backup) through parseToolFile, pictures beside it.
// Raises kNotAFileMessage for a folder, kNotRegularFileMessage for a pipe or
// a device (never opened), "File qua 200 MB", kOutOfMemoryMessage.
ToolImport readToolFile(const std::filesystem::path& file, CancelFlag cancel = nullptr,
                        const ImportLimits& limits = {});

// "Beeftext", "espanso", ... as shown to the user.
std::string_view formatName(ToolFormat format);

// "dòng" or "mục": what a position counts in this format.
std::string_view positionWord(ToolFormat format);

// The records to merge, each with a fresh id (newSnippetId) and its own copy of its picture.
std::vector<SnippetRecord> recordsToMerge(const ToolImport& found);

// Every picture through `toPng`, once however many entries share it; an
// entry whose picture fails moves to the skipped list with kSkipPicture.
// Pictures then are PNG, as attached ones, still shared.
// Raises ImportCancelled between pictures when `cancel` is set.
void convertPictures(
    ToolImport& found,
    const std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>& toPng,
    CancelFlag cancel = nullptr);

// What the preview says before its question (UTF-8): when the file holds more
// than the library takes, then the format and counts, the first `shown`
// skipped entries with their position and reason, the first `shown` codes
// that changed beside the code written, the cursor marks removed.
std::string importSummaryText(const ToolImport& found, std::size_t shown = 5);

// The summary, then what Có and Không do.
std::string importPreviewText(const ToolImport& found, std::size_t shown = 5);

}  // namespace quillmar
