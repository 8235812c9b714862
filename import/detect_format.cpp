// The file's bytes to text (UTF-8, or UTF-16 by its mark), which format the
// text is, then that format's reader.
// A new import format goes in import/format_<name>.cpp: the check that
// recognises it and its reader, both declared in import/formats.h; then a
// ToolFormat value with its formatName (merge_preview.cpp), and its check asked
// below, in its place in the order.
#include <fstream>
#include <iterator>
#include <new>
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

// Whether `bytes` is valid UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF), checked in place.
bool isUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  auto tail = [&](std::size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
  while (i < n) {
    const unsigned char c = at(i);
    if (c < 0x80) {
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (!tail(i + 1)) return false;
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (!tail(i + 1) || !tail(i + 2)) return false;
      if (c == 0xE0 && at(i + 1) < 0xA0) return false;   // overlong
      if (c == 0xED && at(i + 1) >= 0xA0) return false;  // surrogate
      i += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      if (!tail(i + 1) || !tail(i + 2) || !tail(i + 3)) return false;
      if (c == 0xF0 && at(i + 1) < 0x90) return false;   // overlong
      if (c == 0xF4 && at(i + 1) >= 0x90) return false;  // past U+10FFFF
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

// The file's bytes made its UTF-8 text in place where they are UTF-8 already.
void decodeInPlace(std::string& bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    bytes = fromUtf16(std::string_view(bytes).substr(2), bytes[0] == '\xFE');
    return;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  // A NUL byte in text is UTF-16 without its mark: refused, never read as Latin.
  if (bytes.find('\0') != std::string::npos || !isUtf8(bytes)) {
    throw std::runtime_error(kNotUtf8Message);
  }
}

ToolImport parseText(std::string text, const PictureLoader& loadPicture, CancelFlag cancel,
                     const ImportLimits& limits) {
  loneCrToLf(text);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  std::optional<CsvColumns> csv;
  ToolFormat format;
  Line header;
  LineReader lines(text);
  if (first != std::string::npos && text[first] == '{') {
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
        if (!parseBeeftext(text, out)) throw std::runtime_error(kUnknownFormatMessage);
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
  // The file's text goes before the texts found are made CR LF: the two
  // never stand whole side by side.
  std::string().swap(text);
  return out.take();
}

// Out of memory anywhere in a reading is one more file the program cannot
// read: its own message, never an abort of the tray program.
template <typename Reading>
ToolImport withinMemory(Reading&& reading) {
  try {
    return reading();
  } catch (const std::bad_alloc&) {
    throw std::runtime_error(kOutOfMemoryMessage);
  } catch (const std::length_error&) {
    throw std::runtime_error(kOutOfMemoryMessage);
  }
}

}  // namespace

std::string decodeToolText(std::string_view bytes) {
  std::string text(bytes);
  decodeInPlace(text);
  return text;
}

ToolImport parseToolFile(std::string_view bytes, const PictureLoader& loadPicture,
                         CancelFlag cancel, const ImportLimits& limits) {
  return withinMemory(
      [&] { return parseText(decodeToolText(bytes), loadPicture, cancel, limits); });
}

ToolImport readToolFile(const std::filesystem::path& file, CancelFlag cancel,
                        const ImportLimits& limits) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (error || !std::filesystem::exists(status)) throw std::runtime_error("Khong doc duoc file");
  if (std::filesystem::is_directory(status)) throw std::runtime_error(kNotAFileMessage);
  // A pipe or a device is never opened: reading one could wait forever.
  if (!std::filesystem::is_regular_file(status)) throw std::runtime_error(kNotRegularFileMessage);
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw std::runtime_error("Khong doc duoc file");
  if (size > kMaxFileBytes) throw std::runtime_error("File qua 200 MB");
  return withinMemory([&] {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Khong doc duoc file");
    // One buffer: read, then made text in place (UTF-16 alone is converted).
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    decodeInPlace(text);
    return parseText(std::move(text), pictureLoaderBeside(file.parent_path()), cancel, limits);
  });
}

}  // namespace quillmar
