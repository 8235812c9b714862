// Tab-separated lists: a header line, then "abbr<TAB>text", the text maybe a
// spreadsheet's quoted field over several lines.
#include "import/csv_records.h"
#include "import/formats.h"

namespace quillmar::import_detail {

bool looksLikeTabList(LineReader lines) {
  Line line;
  return lines.next(line) && lines.next(line) && line.text.find('\t') != npos;
}

void parseTabList(LineReader lines, Collector& out) {
  Line line;
  lines.next(line);  // the header
  while (lines.next(line)) {
    lines.forgetRead();
    out.checkCancel();
    if (trimmed(line.text).empty()) continue;
    const std::size_t tab = line.text.find('\t');
    if (tab == npos) {
      out.skip(line.number, kSkipNoSeparator);
      continue;
    }
    std::string_view code = line.text.substr(0, tab);
    const std::string_view rest = line.text.substr(tab + 1);
    if (rest.starts_with('"')) {
      // Anything after the closing quote is ignored; reading goes on after its line.
      // A spreadsheet's quoted field: it may run over several lines and
      // writes a quote as two.
      const std::size_t open = lines.offsetOf(rest);
      const std::size_t codeAt = lines.offsetOf(code);
      std::string_view all = lines.current();
      std::size_t end = csvQuotedEnd(all, open);
      while (end == all.size() && lines.joinNext()) {
        all = lines.current();
        end = csvQuotedEnd(all, open);
      }
      code = all.substr(codeAt, code.size());
      const std::string_view field = all.substr(open, end - open);
      out.add({line.number, code, {}, {}}, [field](TextNotes&) { return csvValue(field); });
      lines.continueAfter(open + field.size() - 1);
    } else {
      out.add({line.number, code, {}, {}}, copyOf(rest.substr(0, rest.find('\t'))));
    }
  }
}

}  // namespace quillmar::import_detail
