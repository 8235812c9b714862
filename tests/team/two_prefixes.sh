#!/usr/bin/env bash
# Two Windows PCs sharing one team folder: quillmar-cli.exe team-sync in two
# Wine prefixes, each with its own data folder. An edit on one appears on the
# other; edits made on both without syncing keep both versions.
#   bash tests/team/two_prefixes.sh build/windows/bin/quillmar-cli.exe
set -euo pipefail
cli="$(realpath "$1")"
# shellcheck source=two_prefixes_env.sh
. "$(dirname "$0")/two_prefixes_env.sh"
team_prefixes_up /tmp/quillmar-team-wine.XXXXXX

shared="$work/shared"
mkdir -p "$shared"
data_a="$prefix_a/drive_c/quillmar-team-test-$$"
data_b="$prefix_b/drive_c/quillmar-team-test-$$"
mkdir -p "$data_a" "$data_b"
trap 'rm -rf "$data_a"; team_prefixes_down' EXIT

sync() {  # sync PREFIX DATA NAME TIME
  WINEPREFIX="$1" wine "$cli" team-sync --folder "Z:${shared//\//\\}" --data "$2" \
    --device "$3" --now "$4" | tr -d '\r'
}
text_of() {  # the texts of a data folder's library, sorted, one per line
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print("\n".join(sorted(s["title"]+"="+s["text"] for s in d["snippets"])))' "$1/library.json"
}
set_text() {  # set_text DATA TEXT: the user edits the one template
  python3 - "$1/library.json" "$2" <<'PY'
import json, sys
p, text = sys.argv[1], sys.argv[2]
d = json.load(open(p))
d["snippets"][0]["text"] = text
json.dump(d, open(p, "w"), ensure_ascii=False, indent=2)
PY
}
fail() { echo "two_prefixes: $*" >&2; exit 1; }

cat >"$data_a/library.json" <<'JSON'
{"version": 1, "createdAt": 0, "images": [], "qrProfile": {"bankID": "", "accountNumber": "", "accountName": "", "amount": "", "defaultMemo": "", "randomMemo": true},
 "snippets": [{"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "title": "Báo giá", "trigger": ";baogia", "text": "Giá 100k"}]}
JSON
win_a='C:\quillmar-team-test-'$$
win_b='C:\quillmar-team-test-'$$

sync "$prefix_a" "$win_a" "Máy A" 2027-01-03T09:00:00 >/dev/null
line=$(sync "$prefix_b" "$win_b" "Máy B" 2027-01-03T09:01:00)
[ "$line" = "Đồng bộ 09:01 · 2 máy" ] || fail "summary on B: $line"
[ "$(text_of "$data_b")" = "Báo giá=Giá 100k" ] || fail "B did not get A's template: $(text_of "$data_b")"

set_text "$data_a" "Giá 120k"
sync "$prefix_a" "$win_a" "Máy A" 2027-01-03T09:02:00 >/dev/null
sync "$prefix_b" "$win_b" "Máy B" 2027-01-03T09:03:00 >/dev/null
[ "$(text_of "$data_b")" = "Báo giá=Giá 120k" ] || fail "A's edit did not reach B: $(text_of "$data_b")"

# Both edit before either syncs: both versions stay, on both PCs.
set_text "$data_a" "Giá A"
set_text "$data_b" "Giá B"
sync "$prefix_a" "$win_a" "Máy A" 2027-01-03T09:04:00 >/dev/null
line=$(sync "$prefix_b" "$win_b" "Máy B" 2027-01-03T09:05:00)
[ "$line" = "Đồng bộ 09:05 · 2 máy · 1 bản khác" ] || fail "summary after the conflict: $line"
sync "$prefix_a" "$win_a" "Máy A" 2027-01-03T09:06:00 >/dev/null
expected=$'Báo giá (bản khác – Máy A)=Giá A\nBáo giá=Giá B'
[ "$(text_of "$data_a")" = "$expected" ] || fail "A: $(text_of "$data_a")"
[ "$(text_of "$data_b")" = "$expected" ] || fail "B: $(text_of "$data_b")"
echo "two_prefixes: ok"
