// The file's bytes to text (UTF-8, or UTF-16 by its mark), which format the
// text is, then that format's reader.
// A new import format goes in import/format_<name>.cpp: the check that
// recognises it and its reader, both declared in import/formats.h; then a
// ToolFormat value with its formatName (merge_preview.cpp), and its check asked
// below, in its place in the order.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "import/formats.h"
#include "import/tool_import.h"
#include "library/library_file.h"
#include "library/text_encoding.h"

namespace quillmar {
namespace {

using namespace import_detail;

bool isSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// UTF-16 bytes without their mark -> UTF-8. The converter would make an
// unpaired surrogate U+FFFD; such a file is refused instead.
std::string fromUtf16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) throw std::runtime_error(kBrokenUtf16Message);
  const std::size_t count = bytes.size() / 2;
  auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  // Converted in pieces, a pair never split, so a large file is not held a
  // third time as UTF-16.
  constexpr std::size_t kPiece = 1 << 16;
  std::string out;
  out.reserve(bytes.size());
  std::u16string units;
  for (std::size_t i = 0; i < count;) {
    units.clear();
    while (i < count && (units.size() < kPiece || isHighSurrogate(units.back()))) {
      units += unit(i++);
    }
    for (std::size_t k = 0; k < units.size(); ++k) {
      if (!isSurrogate(units[k])) continue;
      if (!isHighSurrogate(units[k]) || k + 1 == units.size() || !isSurrogate(units[k + 1]) ||
          isHighSurrogate(units[k + 1])) {
        throw std::runtime_error(kBrokenUtf16Message);
      }
      ++k;
    }
    out += utf16ToUtf8(units);
  }
  return out;
}

// Old Mac files end their lines with CR alone: read as their LF twins.
void loneCrToLf(std::string& text) {
  for (std::size_t i = text.find('\r'); i != std::string::npos; i = text.find('\r', i + 1)) {
    if (i + 1 == text.size() || text[i + 1] != '\n') text[i] = '\n';
  }
}

ToolImport parseText(std::string text, const PictureLoader& loadPicture, CancelFlag cancel,
                     const ImportLimits& limits = {}) {
  loneCrToLf(text);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  std::optional<nlohmann::json> json;
  std::optional<CsvColumns> csv;
  ToolFormat format;
  Line header;
  LineReader lines(text);
  if (first != std::string::npos && text[first] == '{') {
    json = nlohmann::json::parse(text, nullptr, false);
    if (!isBeeftextBackup(*json)) throw std::runtime_error(kUnknownFormatMessage);
    format = ToolFormat::beeftext;
  } else if (!lines.peek(header)) {
    throw std::runtime_error(kUnknownFormatMessage);
  } else if (isMacroHeader(header.text)) {
    format = ToolFormat::macroFile;
  } else if (looksLikeEspanso(lines)) {
    format = ToolFormat::espanso;
  } else if (looksLikeAutoHotkey(lines)) {
    format = ToolFormat::autohotkey;
  } else if (looksLikeTabList(lines)) {
    format = ToolFormat::tabList;
  } else if ((csv = csvLayout(text))) {
    format = ToolFormat::csv;
  } else {
    throw std::runtime_error(kUnknownFormatMessage);
  }

  Collector out(format, loadPicture, cancel, limits);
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

}  // namespace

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

ToolImport parseToolFile(std::string_view bytes, const PictureLoader& loadPicture,
                         CancelFlag cancel, const ImportLimits& limits) {
  return parseText(decodeToolText(bytes), loadPicture, cancel, limits);
}

ToolImport readToolFile(const std::filesystem::path& file, CancelFlag cancel) {
  const std::uintmax_t size = std::filesystem::file_size(file);
  if (size > kMaxFileBytes) throw std::runtime_error("File qua 200 MB");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Khong doc duoc file");
  std::string text;
  {
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    text = decodeToolText(bytes);
  }
  return parseText(std::move(text), pictureLoaderBeside(file.parent_path()), cancel);
}

}  // namespace quillmar
