// quillmar-cli: the platform-free core on the command line.
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/cli_commands.h"

namespace {

struct Command {
  std::string_view name;
  int (*run)(int argc, char** argv);
};

// Both usage() and main() walk this table, so a new row is listed and can be run without further
// changes. Without QUILLMAR_CLI_LIBRARY only "type" is there, and the other run functions need not
// be linked.
constexpr Command kCommands[] = {
    {"type", quillmar::cli::runType},
#ifdef QUILLMAR_CLI_LIBRARY
    {"check-library", quillmar::cli::runCheckLibrary},
    {"payload", quillmar::cli::runPayload},
    {"amount", quillmar::cli::runAmount},
    {"convert", quillmar::cli::runConvert},
    {"import-preview", quillmar::cli::runImportPreview},
    {"fill", quillmar::cli::runFill},
    {"team-sync", quillmar::cli::runTeamSync},
#endif
};

int usage() {
  std::cerr << "usage: quillmar-cli <command> [options]\ncommands:";
  for (const Command& c : kCommands) std::cerr << ' ' << c.name;
  std::cerr << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  for (const Command& c : kCommands) {
    // Drops the program and command names: "quillmar-cli amount 500" runs with argc 1 and argv[0]
    // "500".
    if (c.name == argv[1]) return c.run(argc - 2, argv + 2);
  }
  return usage();
}
