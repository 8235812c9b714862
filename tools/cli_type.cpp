/*
 * Turns each line of standard input into the text that typing it would leave in an edit box. The
 * options are read once, then each line is decoded to code points, passed through typeLine and
 * encoded again. No typing state carries over between lines.
 */
#include <iostream>
#include <string>
#include <string_view>

#include "tools/cli_commands.h"
#include "tools/typing_session.h"
#include "tools/utf8_io.h"

namespace quillmar::cli {

int runType(int argc, char** argv) {
  TypingOptions options;
  options.triggerCodes = false;  // ";" just ends the word unless asked for
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--vni") {
      options.vniInput = true;
    } else if (arg == "--old-tone") {
      options.modernTone = false;
    } else if (arg == "--no-restore") {
      options.restoreEnglish = false;
    } else if (arg == "--triggers") {
      options.triggerCodes = true;
    } else {
      std::cerr << "usage: quillmar-cli type [--vni] [--old-tone] [--no-restore] [--triggers]\n";
      return 2;
    }
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    // getline removes only the LF; a CR left from a CR LF ending would otherwise be typed as a
    // character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::cout << encodeUtf8(typeLine(decodeUtf8(line), options)) << '\n';
  }
  return 0;
}

}  // namespace quillmar::cli
