// The command line as UTF-8 texts, and paths made from them: on Windows the
// char arguments are in the ANSI code page, which cannot hold Vietnamese.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillmar::cli {

// `argv`, the last `argc` arguments of the program's command line, in UTF-8.
std::vector<std::string> utf8Arguments(int argc, char** argv);
std::filesystem::path pathFromUtf8(const std::string& text);

}  // namespace quillmar::cli
