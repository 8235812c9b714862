#!/bin/sh
# quillmar-cli fill: the filled text, the fields, and the form's refusals.
# Usage: cli_fill.sh PATH-TO-quillmar-cli
cli="$1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now='--now 2024-02-28T14:30:00'

out="$("$cli" fill 'Giao {ngay+1} ({thu+1}) lúc {gio}, số {clipboard}, cỡ {size:S|M}, {ten_khach=anh/chị}' \
  $now --clipboard '0912 {ten_khach}' --value size=M)" || fail "fill exit $?"
[ "$out" = 'Giao 29/02/2024 (Thứ Năm) lúc 14:30, số 0912 {ten_khach}, cỡ M, anh/chị' ] ||
  fail "filled: $out"

out="$("$cli" fill '{size#Cỡ áo:S|M|L} {ten_khach=anh/chị} {ngay-1} {so_tien}' $now --fields)" ||
  fail "fields exit $?"
expected="$(printf 'size\t\tS|M|L\tCỡ áo\nten_khach\tanh/chị\t\tTên khách\nngay-1\t27/02/2024\t\tHôm qua\nso_tien\t\t\tSố tiền')"
[ "$out" = "$expected" ] || fail "fields: $out"

check_refused() {  # MESSAGE ARGS...
  message="$1"
  shift
  err="$("$cli" fill "$@" 2>&1 >/dev/null)"
  rc=$?
  [ "$rc" = 1 ] || fail "$* exit $rc"
  [ "$err" = "$message" ] || fail "$* message: $err"
}
check_refused 'Hay chon mot trong: S, M' '{size:S|M}' --value size=XL
check_refused 'Hay dien day du thong tin' '{size:S|M}'
check_refused 'Hay dien day du thong tin' '{ten_khach} {ma_don}' --value ten_khach=Lan
check_refused 'Hay dien day du thong tin' '{clipboard}' $now
"$cli" fill '{a}' --now 2024-02-30T00:00:00 >/dev/null 2>&1
[ $? = 2 ] || fail "an impossible date is not a usage error"

[ "$failures" = 0 ] && echo "cli_fill: all passed"
exit "$failures"
