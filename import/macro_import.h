// Abbreviation files of other typing tools and text expanders, read into
// templates ready for the backup merge. Platform-free: the file's bytes in,
// records and the reasons for every entry left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

enum class ToolFormat : std::uint8_t { macroFile, tabList, espanso, beeftext, autohotkey };

// One template found: `position` is its line in the file (1-based), or its
// number in the list for Beeftext, whose JSON has no lines to point at.
struct FoundTemplate {
  std::size_t position = 0;
  SnippetRecord record;  // no id yet; trigger with its ";"
};

struct SkippedEntry {
  std::size_t position = 0;
  std::string reason;  // UTF-8, with diacritics (shown in the question)
};

struct ToolImport {
  ToolFormat format = ToolFormat::macroFile;
  std::vector<FoundTemplate> templates;
  std::vector<SkippedEntry> skipped;
};

// The reasons an entry is left out.
inline constexpr std::string_view kSkipTooLong = "quá dài";
inline constexpr std::string_view kSkipEmpty = "không có nội dung";
inline constexpr std::string_view kSkipBadCode = "mã không hợp lệ (chỉ chữ không dấu, số, _)";
inline constexpr std::string_view kSkipDuplicate = "trùng mã đã có ở trên trong file";
inline constexpr std::string_view kSkipNotText = "là lệnh, không phải văn bản";
inline constexpr std::string_view kSkipNoSeparator = "thiếu dấu phân cách";
inline constexpr std::string_view kSkipPicture = "ảnh không dùng được";

// The refusals, in the style of the program's other messages.
inline constexpr const char* kUnknownFormatMessage = "Khong nhan ra dinh dang file";
inline constexpr const char* kNotUtf8Message =
    "File khong phai UTF-8 hay UTF-16: hay luu lai o dang UTF-8";
inline constexpr const char* kBrokenUtf16Message = "File UTF-16 bi hong: hay luu lai o dang UTF-8";

// The picture file an entry names, read only when it is an existing regular
// file of at most 25,000,000 bytes that starts like a PNG, JPEG, BMP, GIF or
// TIFF picture; nothing otherwise. The path is as the entry wrote it.
using PictureLoader =
    std::function<std::optional<std::vector<std::uint8_t>>(std::string_view path)>;

// Pictures named absolutely or relative to `folder` (the file's own folder).
PictureLoader pictureLoaderBeside(const std::filesystem::path& folder);

// File bytes -> UTF-8 text without byte-order mark: UTF-8, UTF-16 LE or BE by
// their mark, else valid UTF-8. Raises kNotUtf8Message or kBrokenUtf16Message.
std::string decodeToolText(std::string_view bytes);

// Recognises the format from the content and reads every entry. Entries that
// cannot become a template are skipped with a reason; texts get CR LF line
// breaks; codes a second time in the file (letter case ignored) are skipped.
// Raises the decoding messages, kUnknownFormatMessage, or the YAML/JSON
// library's error of a recognised file that does not parse.
ToolImport parseToolFile(std::string_view bytes, const PictureLoader& loadPicture = {});

// Whole file (at most 200 MB, as a backup) through parseToolFile, pictures beside it.
ToolImport readToolFile(const std::filesystem::path& file);

// "Beeftext", "espanso", ... as shown to the user.
std::string_view formatName(ToolFormat format);

// "dòng" or "mục": what a position counts in this format.
std::string_view positionWord(ToolFormat format);

// The records to merge, each with a fresh id (newSnippetId).
std::vector<SnippetRecord> recordsToMerge(const ToolImport& found);

// Every picture through `toPng`; an entry whose picture fails moves to the
// skipped list with kSkipPicture. Pictures then are PNG, as attached ones.
void convertPictures(
    ToolImport& found,
    const std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>& toPng);

// The question before the merge (UTF-8): format, counts, the first `shown`
// skipped entries with their position and reason, what Có and Không do.
std::string importPreviewText(const ToolImport& found, std::size_t shown = 5);

}  // namespace quillmar
