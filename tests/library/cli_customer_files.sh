#!/bin/sh
# quillmar-cli on customer files: nothing it prints can drive the terminal,
# bytes that are not UTF-8 show as \xNN, and a memo that is not UTF-8 fails.
# Usage: cli_customer_files.sh PATH-TO-quillmar-cli
cli="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A bank id carrying an escape sequence and a bell.
printf '{"version":1,"snippets":[],"images":[],"qrProfile":{"bankID":"\\u001b[2J\\u0007\\u009bx"}}' \
  >"$dir/escape.json"
out="$("$cli" check-library "$dir/escape.json")" || fail "check-library exit $?"
[ "$out" = '0 mau, 0 anh, QR \x1B[2J\x07\u009Bx' ] || fail "bank id printed as: $out"

# A backup saved as UTF-16: the parse error names the byte instead of printing it.
printf '\377\376{\000}\000' >"$dir/utf16.json"
err="$("$cli" check-library "$dir/utf16.json" 2>&1 >/dev/null)"
rc=$?
[ "$rc" = 1 ] || fail "UTF-16 file exit $rc"
case "$err" in *"\\xFF"*) ;; *) fail "UTF-16 file message: $err" ;; esac
if printf '%s' "$err" | LC_ALL=C grep -q "$(printf '[\001-\010\016-\037\177-\377]')"; then
  fail "raw control or non-ASCII byte in: $err"
fi

# payload: a memo that is not UTF-8 is an error, as convert's input is.
err="$("$cli" payload --bank vcb --account 0123456789 --memo "$(printf 'cam on \377')" 2>&1)"
rc=$?
[ "$rc" = 1 ] || fail "non-UTF-8 memo exit $rc"
[ "$err" = "Ghi chu khong phai UTF-8" ] || fail "non-UTF-8 memo message: $err"
"$cli" payload --bank vcb --account 0123456789 --memo "cảm ơn" >/dev/null || fail "UTF-8 memo refused"

[ "$failures" = 0 ] && echo "cli customer files: ok"
exit "$failures"
