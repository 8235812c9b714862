// The file's bytes to text (UTF-8, or UTF-16 by its mark), which format the
// text is, then that format's reader.
// A new import format goes in import/format_<name>.cpp: the check that
// recognises it and its reader, both declared in import/formats.h; then a
// ToolFormat value with its formatName (merge_preview.cpp), and its check asked
// below, in its place in the order.
#include <algorithm>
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

// Pieces of `bytes` through the decoder, as a file is read.
TextPieces decodePieces(std::string_view bytes, std::size_t pieceBytes) {
  TextDecoder decoder(pieceBytes);
  for (std::size_t at = 0; at < bytes.size(); at += pieceBytes) {
    decoder.put(bytes.substr(at, pieceBytes));
  }
  return decoder.finish();
}

bool looksLikeTabList(TextPieces& pieces) {
  // Aligned pieces end at line breaks: the second line is in the first two.
  LineReader lines(pieces);
  Line line;
  return lines.next(line) && lines.next(line) && line.text.find('\t') != npos;
}

template <typename Check>
bool anyPiece(const TextPieces& pieces, Check check) {
  return std::any_of(pieces.begin(), pieces.end(),
                     [&](const std::string& piece) { return check(LineReader(piece)); });
}

ToolImport parseText(TextPieces pieces, const PictureLoader& loadPicture, CancelFlag cancel,
                     const ImportLimits& limits) {
  char first = 0;
  for (const std::string& piece : pieces) {
    const std::size_t at = piece.find_first_not_of(" \t\r\n");
    if (at != std::string::npos) {
      first = piece[at];
      break;
    }
  }
  std::optional<CsvColumns> csv;
  ToolFormat format;
  Line header;
  if (first == '{') {
    format = ToolFormat::beeftext;
  } else if (alignPieces(pieces), pieces.empty() || !LineReader(pieces.front()).peek(header)) {
    throw std::runtime_error(kUnknownFormatMessage);
  } else if (isMacroHeader(header.text)) {
    format = ToolFormat::macroFile;
  } else if (anyPiece(pieces, [](LineReader l) { return looksLikeEspanso(l); })) {
    format = ToolFormat::espanso;
  } else if (anyPiece(pieces, [](LineReader l) { return looksLikeAutoHotkey(l); })) {
    format = ToolFormat::autohotkey;
  } else if (looksLikeTabList(pieces)) {
    format = ToolFormat::tabList;
  } else if ((csv = csvLayout(pieces))) {
    format = ToolFormat::csv;
  } else {
    throw std::runtime_error(kUnknownFormatMessage);
  }

  Collector out(format, loadPicture, cancel, limits);
  try {
    switch (format) {
      case ToolFormat::beeftext:
        if (!parseBeeftext(pieces, out)) throw std::runtime_error(kUnknownFormatMessage);
        break;
      case ToolFormat::macroFile:
        parseMacroFile(LineReader(pieces), out);
        break;
      case ToolFormat::espanso:
        parseEspanso(pieces, out);
        break;
      case ToolFormat::autohotkey:
        parseAutoHotkey(LineReader(pieces), out);
        break;
      case ToolFormat::tabList:
        parseTabList(LineReader(pieces), out);
        break;
      case ToolFormat::csv:
        parseCsv(pieces, *csv, out);
        break;
    }
  } catch (const LibraryFull&) {
    // The rest of the file could not be taken anyway.
  }
  // The file's text goes before the texts found are made CR LF: the two
  // never stand whole side by side.
  TextPieces().swap(pieces);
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
  TextPieces pieces = decodePieces(bytes, kPieceBytes);
  return joinPieces(pieces);
}

namespace import_detail {
ToolImport parseInPieces(std::string_view bytes, std::size_t pieceBytes,
                         const PictureLoader& loadPicture, CancelFlag cancel,
                         const ImportLimits& limits) {
  return withinMemory(
      [&] { return parseText(decodePieces(bytes, pieceBytes), loadPicture, cancel, limits); });
}
}  // namespace import_detail

ToolImport parseToolFile(std::string_view bytes, const PictureLoader& loadPicture,
                         CancelFlag cancel, const ImportLimits& limits) {
  return import_detail::parseInPieces(bytes, kPieceBytes, loadPicture, cancel, limits);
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
    // Read a piece at a time into pieces of text: the raw file is never whole.
    TextDecoder decoder;
    std::string piece(kPieceBytes, '\0');
    std::uintmax_t left = size;
    while (left > 0 && in) {
      in.read(piece.data(),
              static_cast<std::streamsize>(std::min<std::uintmax_t>(left, piece.size())));
      const auto got = static_cast<std::size_t>(in.gcount());
      if (got == 0) break;
      decoder.put(std::string_view(piece).substr(0, got));
      left -= got;
    }
    std::string().swap(piece);
    return parseText(decoder.finish(), pictureLoaderBeside(file.parent_path()), cancel, limits);
  });
}

}  // namespace quillmar
