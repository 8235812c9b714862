#!/usr/bin/env bash
# Builds and runs every test: native (sanitizers) and Windows (under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

echo "== native: build and test"
cmake --preset native-debug >/dev/null
cmake --build --preset native-debug
ctest --preset native-debug -j "$(nproc)"

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzers (short run)"
  bash scripts/fuzz.sh 30
fi

echo "== windows: build and test under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows
# shellcheck source=wine-env.sh
. scripts/wine-env.sh
wine_env_up
trap wine_env_down EXIT
ctest --preset windows

echo "== end to end under Wine (real keys)"
bash tests/e2e/run.sh
