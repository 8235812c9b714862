#!/bin/sh
# quillmar-cli import-preview: the listing of a fixture, a refused file, and
# a text that tries to drive the terminal.
# Usage: cli_import_preview.sh PATH-TO-quillmar-cli FIXTURE-FOLDER
cli="$1"
data="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out="$("$cli" import-preview "$data/beeftext.json")" || fail "beeftext exit $?"
expected='Định dạng: Beeftext
Mẫu: 2
  mục 1: ;chao | Chào khách | Chào {ten_khach}, cảm ơn anh/chị!
  mục 2: ;baogia | Báo giá | Dòng một⏎Dòng hai #{clipboard}
Bỏ qua: 3
  mục 3: không có nội dung
  mục 4: mã không hợp lệ (chỉ chữ không dấu, số, _)
  mục 5: trùng mã đã có ở trên trong file'
[ "$out" = "$expected" ] || fail "beeftext listing: $out"

printf 'just some words\n' >"$dir/plain.txt"
err="$("$cli" import-preview "$dir/plain.txt" 2>&1 >/dev/null)"
rc=$?
[ "$rc" = 1 ] || fail "unknown format exit $rc"
[ "$err" = "Khong nhan ra dinh dang file" ] || fail "unknown format message: $err"

printf 'A\tB\nx1\t\033[2Jbell\007\n' >"$dir/escape.tsv"
out="$("$cli" import-preview "$dir/escape.tsv")" || fail "escape exit $?"
case "$out" in *'\x1B[2Jbell\x07'*) ;; *) fail "escape printed as: $out" ;; esac

[ "$failures" = 0 ] && echo "cli import preview: ok"
exit "$failures"
