#!/usr/bin/env bash
# Two PCs running the program itself, each in its own Wine prefix, sharing one
# team folder, driven by gui_driver: A's library reaches B; B edits while its
# folder is not there yet (a sync client that has not made it), A edits the
# same template meanwhile; once B's folder appears both keep both versions.
# Then A changes the transfer account: B uses it only after "Có".
#   bash tests/team/two_programs.sh build/windows/bin/gui_driver.exe DATA_JSON
set -euo pipefail
driver="$(realpath "$1")"
library="$(realpath "$2")"
# shellcheck source=two_prefixes_env.sh
. "$(dirname "$0")/two_prefixes_env.sh"
team_prefixes_up /tmp/quillmar-team-programs.XXXXXX

shared="$work/shared"
late="$work/late"  # B's folder: appears only at the end
mkdir -p "$shared"
winpath() { printf 'Z:%s' "${1//\//\\}"; }
cp "$library" "$work/library.json"
printf '[Team]\r\nFolder=%s\r\nName=Máy A\r\n' "$(winpath "$shared")" >"$work/a.ini"
printf '[Team]\r\nFolder=%s\r\nName=Máy B\r\n' "$(winpath "$late")" >"$work/b.ini"

run() {  # run PREFIX NAME: the script $work/NAME.txt in that prefix
  WINEPREFIX="$1" wine "$driver" "Z:$work/$2.txt" "Z:$work" | tr -d '\r'
}
status='expect-text-around 518 "Đồng bộ "'

# A starts with the library and publishes it.
cat >"$work/a1.txt" <<S
reset-data
put-file library.json library.json
put-file a.ini settings.ini
start
click 403
$status " · 1 máy"
S
# B, with no library of its own, first points at the shared folder: A's templates arrive.
cat >"$work/b1.txt" <<S
reset-data
put-file b.ini settings.ini
start
click 403
expect-text-around 518 "Không " " thư mục nhóm"
set 514 "$(winpath "$shared" | sed 's/\\/\\\\/g')"
click 515
$status " · 2 máy"
expect-file library.json "Báo giá sản phẩm"
expect-lines 519 2
# ... then at a folder not made yet, and edits there, unsynced.
set 514 "$(winpath "$late" | sed 's/\\/\\\\/g')"
click 515
expect-text-around 518 "Không " " thư mục nhóm"
click 400
select 0
expect-text 201 "Báo giá sản phẩm"
set 203 "Giá B"
click 204
expect-file library.json "Giá B"
S
# A edits the same template; its round publishes it.
cat >"$work/a2.txt" <<S
start
click 400
select 0
set 203 "Giá A"
click 204
expect-file library.json "Giá A"
click 403
click 515
# B has written nothing here yet: only A's files are in the folder.
$status " · 1 máy"
S
# B's folder appears (the share is mounted): B keeps both, and so does A.
cat >"$work/b2.txt" <<S
start
click 403
click 515
$status " · 2 máy · 1 bản khác"
expect-file library.json "Giá A"
expect-file library.json "Giá B"
expect-file library.json "(bản khác – "
S
cat >"$work/a3.txt" <<S
start
click 403
click 515
$status " · 2 máy · 1 bản khác"
expect-file library.json "Giá A"
expect-file library.json "Giá B"
S
# A changes where customers pay. B asks first and keeps its own account on
# "Không", without asking again; after a restart it asks again, and "Có" takes it.
cat >"$work/a4.txt" <<S
start
click 401
set 430 "BIDV - BIDV"
set 431 0123456789
set 432 "CUA HANG A"
click 420
no-box
expect-file library.json "0123456789"
click 403
click 515
$status " · 2 máy · 1 bản khác"
S
question='"Tài khoản nhận tiền mới từ thư viện nhóm"'
cat >"$work/b3.txt" <<S
start
answer $question no
click 403
click 515
$status " · 2 máy · 1 bản khác"
sleep 500
no-box
expect-file-lacks library.json "0123456789"
S
cat >"$work/b4.txt" <<S
start
answer $question yes
expect-file library.json "0123456789"
click 401
expect-text 431 "0123456789"
S

run "$prefix_a" a1
run "$prefix_b" b1
run "$prefix_a" a2
ln -s "$shared" "$late"
run "$prefix_b" b2
run "$prefix_a" a3
run "$prefix_a" a4
run "$prefix_b" b3
run "$prefix_b" b4
echo "two_programs: ok"
