#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one for the given
# number of seconds (default 30). Fails on a crash, a sanitizer report or a hang.
#   bash scripts/fuzz.sh          # 30 s per target
#   bash scripts/fuzz.sh 3600     # an hour per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_library_file fuzz_base64 fuzz_qr_text

out=build/fuzz/runs
mkdir -p "$out/artifacts"
for target in fuzz_library_file fuzz_base64 fuzz_qr_text; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  # The library corpus of the tests seeds the file reader (read only: new
  # inputs go to the first folder).
  [ "$target" = fuzz_library_file ] && seeds=(tests/data/library)
  echo "== $target: ${seconds}s"
  if ! "build/fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$out/artifacts/$target-" "$corpus" "${seeds[@]}" >"$out/$target.log" 2>&1; then
    tail -n 60 "$out/$target.log"
    echo "fuzz: $target failed; the input is in $out/artifacts/" >&2
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$out/$target.log" || tail -n 1 "$out/$target.log"
done
