/*
 * Copies the arguments byte for byte and makes paths from the same bytes, without converting or
 * checking them.
 */
#include "tools/cli_arguments.h"

namespace quillmar::cli {

std::vector<std::string> utf8Arguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

std::filesystem::path pathFromUtf8(const std::string& text) { return text; }

}  // namespace quillmar::cli
