#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one for the given
# number of seconds (default 30). Fails on a crash, a sanitizer report, an
# input that takes more than 5 s or a run that passes 1 GB: every reader must
# stay linear and bounded whatever the bytes.
#   bash scripts/fuzz.sh          # 30 s per target
#   bash scripts/fuzz.sh 3600     # an hour per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

cmake --preset fuzz >/dev/null
targets=(fuzz_library_file fuzz_base64 fuzz_qr_text fuzz_key_stream fuzz_picture_header
  fuzz_tool_import fuzz_order_input fuzz_text_conversion fuzz_team_folder)
cmake --build --preset fuzz --target "${targets[@]}"

out=build/fuzz/runs
mkdir -p "$out/artifacts"
for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  options=()
  # The library corpus of the tests seeds the file reader (read only: new
  # inputs go to the first folder), with the format's keys as a dictionary.
  if [ "$target" = fuzz_library_file ]; then
    seeds=(tests/data/library)
    options=(-dict=fuzz/library_file.dict)
  fi
  if [ "$target" = fuzz_picture_header ]; then
    seeds=(tests/data/pictures)
  fi
  # The import fixtures seed the other tools' formats.
  # Longer inputs than the default 4 KB, so that a scan that grows with the
  # square of its text shows as a time-out.
  if [ "$target" = fuzz_tool_import ]; then
    seeds=(tests/import/data)
    options=(-dict=fuzz/tool_import.dict -max_len=65536)
  fi
  # Change files of the team folder: a valid snapshot to start from.
  if [ "$target" = fuzz_team_folder ]; then
    seeds=(tests/team/data)
    options=(-dict=fuzz/team_folder.dict)
  fi
  # The import's last third takes inputs up to 1 MB: a file of many nodes,
  # counts or fields only shows what it costs when it is large.
  phases=("$seconds")
  if [ "$target" = fuzz_tool_import ]; then
    large=$((seconds / 3 > 0 ? seconds / 3 : 1))
    phases=($((seconds - large > 0 ? seconds - large : 1)) "$large")
  fi
  for phase in "${!phases[@]}"; do
    time="${phases[$phase]}"
    extra=()
    if [ "$phase" = 1 ]; then
      extra=(-max_len=1048576 -len_control=0)
    fi
    echo "== $target: ${time}s${extra:+ (inputs up to 1 MB)}"
    if ! "build/fuzz/bin/$target" "${options[@]}" "${extra[@]}" -max_total_time="$time" -timeout=5 \
        -rss_limit_mb=1024 -artifact_prefix="$out/artifacts/$target-" "$corpus" "${seeds[@]}" \
        >"$out/$target.log" 2>&1; then
      tail -n 60 "$out/$target.log"
      echo "fuzz: $target failed; the input is in $out/artifacts/" >&2
      exit 1
    fi
    grep -E '^Done [0-9]+ runs' "$out/$target.log" || tail -n 1 "$out/$target.log"
  done
done
