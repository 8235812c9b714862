#!/usr/bin/env bash
# End-to-end tests under Wine with real keys (xdotool): the harness self-test
# always; the program cases when the program has been built.
#
#   bash tests/e2e/run.sh                 # everything
#   bash tests/e2e/run.sh --self-test     # only the harness self-test
#   bash tests/e2e/run.sh CASE...         # these program cases (after the self-test)
#
# Needs the windows preset built (helpers in build/windows/bin) and, for the
# differential run, a native quillmar-cli. See tests/e2e/README.md.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=lib.sh
. "$here/lib.sh"
# shellcheck source=selftest.sh
. "$here/selftest.sh"
# shellcheck source=program_cases.sh
. "$here/program_cases.sh"
# shellcheck source=field_cases.sh
. "$here/field_cases.sh"

only_self=0
selected=()
for arg in "$@"; do
  case "$arg" in
    --self-test) only_self=1 ;;
    *) selected+=("$arg") ;;
  esac
done

for f in quillmar-e2e-target.exe quillmar-e2e-ctl.exe quillmar-wine-uia.dll; do
  if [ ! -f "$E2E_BIN/$f" ]; then
    echo "e2e: $E2E_BIN/$f missing: build the windows preset first" >&2
    exit 1
  fi
done

echo "== end-to-end under Wine"
e2e_env_up || { echo "e2e: no Wine environment" >&2; exit 1; }
trap e2e_env_down EXIT
e2e_target_start || exit 1

echo "-- harness self-test (no input method running)"
e2e_selftest

if [ "$only_self" = 1 ]; then
  :
elif ! e2e_program_present; then
  echo "SKIP: program cases: $E2E_PROGRAM is not built yet"
else
  echo "-- program: $E2E_PROGRAM"
  e2e_program_cases "${selected[@]}"
fi
e2e_summary
