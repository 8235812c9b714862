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
Mẫu: 5
  mục 1: ;chao | Chào khách | Chào {ten_khach}, cảm ơn anh/chị!
  mục 2: ;baogia | Báo giá | Dòng một⏎Dòng hai {clipboard}
  mục 4: ;sig (#sig) | Ký hiệu | Quillmar
  mục 5: ;CHAO | Lặp | lặp lại
  mục 6: ;hen | Hẹn | Ngày {ngay} lúc {gio}
Bỏ qua: 2
  mục 3: không có nội dung
  mục 7: dùng biến dateTime:yyyy, app không điền được'
[ "$out" = "$expected" ] || fail "beeftext listing: $out"

printf 'just some words\n' >"$dir/plain.txt"
err="$("$cli" import-preview "$dir/plain.txt" 2>&1 >/dev/null)"
rc=$?
[ "$rc" = 1 ] || fail "unknown format exit $rc"
[ "$err" = "Khong nhan ra dinh dang file" ] || fail "unknown format message: $err"

printf 'A\tB\nx1\t\033[2Jbell\007\n' >"$dir/escape.tsv"
out="$("$cli" import-preview "$dir/escape.tsv")" || fail "escape exit $?"
case "$out" in *'\x1B[2Jbell\x07'*) ;; *) fail "escape printed as: $out" ;; esac

# More than the library holds: said first; entries beyond the listed ones counted.
awk 'BEGIN { print "A\tB"; for (i = 0; i < 5001; i++) print "c" i "\tx"; for (i = 0; i < 3; i++) print "-" }' \
  >"$dir/many.tsv"
out="$("$cli" import-preview "$dir/many.tsv")" || fail "many exit $?"
first="$(printf '%s\n' "$out" | head -n 1)"
[ "$first" = "Quá giới hạn: file có hơn 5000 mẫu, chỉ 5000 mẫu đầu được đọc" ] || fail "limit line: $first"
printf '%s\n' "$out" | grep -qx 'Mẫu: 5000' || fail "many count"
awk 'BEGIN { print "A\tB"; print "x\ty"; for (i = 0; i < 103; i++) print "no tab" }' >"$dir/skips.tsv"
out="$("$cli" import-preview "$dir/skips.tsv")" || fail "skips exit $?"
printf '%s\n' "$out" | grep -qx 'Bỏ qua: 103' || fail "skips count: $out"
printf '%s\n' "$out" | grep -qx '  … và 3 dòng khác' || fail "skips unlisted: $out"

# Texts longer than the printed pieces: a line break or a character at a
# piece's end kept whole, escaped bytes around it.
awk 'BEGIN { e = ""; for (i = 0; i < 32767; i++) e = e "é"
  printf "::k1::%s\\`nb\n::k2::\\%sé\n", e, e > ARGV[1]
  printf "  dòng 1: ;k1 | k1 | %s\\\\⏎b\n  dòng 2: ;k2 | k2 | \\\\%sé\n", e, e > ARGV[2]
  exit }' "$dir/long.ahk" "$dir/long.want"
"$cli" import-preview "$dir/long.ahk" | sed -n 3,4p >"$dir/long.got" || fail "long exit"
cmp -s "$dir/long.got" "$dir/long.want" || fail "long texts printed as: $(head -c 300 "$dir/long.got")"

[ "$failures" = 0 ] && echo "cli import preview: ok"
exit "$failures"
