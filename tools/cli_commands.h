// Subcommands of quillmar-cli; argv holds the arguments after the command name.
#pragma once

namespace quillmar::cli {

// type [--vni] [--old-tone] [--no-restore] [--triggers]: stdin lines typed into a plain edit box.
int runType(int argc, char** argv);

int runCheckLibrary(int argc, char** argv);
int runPayload(int argc, char** argv);
// amount TEXT: DIGITS<TAB>FORMATTED<TAB>WORDS, or the refusal on stderr and exit 1.
int runAmount(int argc, char** argv);
// convert [--from unicode|tcvn3|vni|viqr|auto] [--upper|--lower|--strip]: stdin to stdout, UTF-8;
// with auto the source found goes to stderr.
int runConvert(int argc, char** argv);
// import-preview FILE: another tool's abbreviation file as the import would read it.
int runImportPreview(int argc, char** argv);
// fill TEXT [--now ...] [--clipboard TEXT] [--value NAME=VALUE]... [--fields]: the text as the
// fill-in form fills it, or its fields; a refused value on stderr and exit 1.
int runFill(int argc, char** argv);
// team-sync --folder DIR --data DATADIR [...]: one round with a team folder, one summary line.
int runTeamSync(int argc, char** argv);

}  // namespace quillmar::cli
