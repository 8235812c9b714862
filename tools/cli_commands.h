// Subcommands of quillmar-cli; argv holds the arguments after the command name.
#pragma once

namespace quillmar::cli {

// type [--vni] [--old-tone] [--no-restore] [--triggers]: stdin lines typed into a plain edit box.
int runType(int argc, char** argv);

int runCheckLibrary(int argc, char** argv);
int runPayload(int argc, char** argv);
// amount TEXT: DIGITS<TAB>FORMATTED<TAB>WORDS, or the refusal on stderr and exit 1.
int runAmount(int argc, char** argv);
int runConvert(int argc, char** argv);
// import-preview FILE: another tool's abbreviation file as the import would read it.
int runImportPreview(int argc, char** argv);
// team-sync --folder DIR --data DATADIR [...]: one round with a team folder, one summary line.
int runTeamSync(int argc, char** argv);

}  // namespace quillmar::cli
