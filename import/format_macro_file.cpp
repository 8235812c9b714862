// Vietnamese input methods' macro files: a header line, then "key:text".
#include "import/formats.h"

namespace quillmar::import_detail {
namespace {

// "\n" written as two characters is the only way such a line holds a line break.
std::string macroText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

bool isMacroHeader(std::string_view first) {
  return first.find("***") != npos && first.find("version=") != npos;
}

void parseMacroFile(LineReader lines, Collector& out) {
  Line line;
  lines.next(line);  // the header
  while (lines.next(line)) {
    lines.forgetRead();
    out.checkCancel();
    if (trimmed(line.text).empty() || line.text.front() == ';') continue;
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

}  // namespace quillmar::import_detail
