// One reader per format, each in its own import/format_<name>.cpp with what
// recognises it; detect_format.cpp asks them in turn. A reader hands every
// entry to the collector; errors of a file it recognised propagate.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "import/entry_collector.h"
#include "import/text_pieces.h"
#include "import/text_scan.h"

namespace quillmar::import_detail {

// Vietnamese input methods' macro files, "key:text" (format_macro_file.cpp).
// The first line is the header: "*** ... version=...".
bool isMacroHeader(std::string_view firstLine);
void parseMacroFile(LineReader lines, Collector& out);

// Tab-separated lists, a header line then "abbr<TAB>text" (format_tab_list.cpp).
bool looksLikeTabList(LineReader lines);
void parseTabList(LineReader lines, Collector& out);

// Comma-separated lists (format_csv.cpp). Which columns hold what.
struct CsvColumns {
  std::size_t code = 0;
  std::size_t text = 1;
  std::size_t label = npos;
  bool header = false;
};
// A header row naming the code and text columns, or TextExpander's export
// (first field quoted); nothing when neither.
// Both read the aligned pieces; csvLayout may join the first ones, parseCsv
// frees them as it reads.
std::optional<CsvColumns> csvLayout(TextPieces& text);
void parseCsv(TextPieces& text, const CsvColumns& columns, Collector& out);

// AutoHotkey hotstrings, "::abbr::text" (format_autohotkey.cpp): any line is one.
bool looksLikeAutoHotkey(LineReader lines);
void parseAutoHotkey(LineReader lines, Collector& out);

// espanso match files, YAML with "matches:" (format_espanso.cpp). Raises
// kUnknownFormatMessage without a list of matches, or the YAML library's error.
bool looksLikeEspanso(LineReader lines);
void parseEspanso(TextPieces& text, Collector& out);

// Beeftext backups, JSON with a "combos" list (format_beeftext.cpp), read as
// events. False when the text is no such JSON document. Both free the pieces
// as they read them.
bool parseBeeftext(TextPieces& text, Collector& out);

// parseToolFile with the text cut in pieces of `pieceBytes` (kPieceBytes there).
ToolImport parseInPieces(std::string_view bytes, std::size_t pieceBytes,
                         const PictureLoader& loadPicture, CancelFlag cancel,
                         const ImportLimits& limits);

}  // namespace quillmar::import_detail
