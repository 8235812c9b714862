#!/usr/bin/env bash
# Builds the typing tool and starts it: type Telex lines, read Vietnamese back.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --preset native-release >/dev/null
cmake --build --preset native-release --target quillmar-cli >/dev/null
echo "quillmar-cli type: type Telex keys, one line at a time (Ctrl+D ends)" >&2
exec build/native/bin/quillmar-cli type "$@"
