#!/usr/bin/env bash
# The download package, on a small exe built here with debug sections:
# unsigned the zip and the installer are the same bytes twice and ship no debug
# sections (they stay in a symbols file beside it); the manifests carry the
# version and the checksums of those files; signed with a throw-away
# certificate, osslsigncode accepts the signatures of the exe and the installer,
# refuses a changed byte, and the password is never printed.
# The certificate is self-signed: this proves the Authenticode structure and
# digest, not that Windows trusts the signer.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
for tool in x86_64-w64-mingw32-gcc x86_64-w64-mingw32-objdump osslsigncode openssl python3 makensis; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh)"; exit 1; }
done
tmp="$(mktemp -d)"
[ -z "${KEEP:-}" ] || echo "keeping $tmp"
trap '[ -n "${KEEP:-}" ] || rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
sections() { x86_64-w64-mingw32-objdump -h "$1" | awk '$1 ~ /^[0-9]+$/ {print $2}'; }
# unzip_one ZIP NAME DEST: one entry of the zip.
unzip_one() { python3 -c 'import sys, zipfile; open(sys.argv[3], "wb").write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' "$@"; }
names() { python3 -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$1"; }
package() { bash "$root/scripts/package.sh" --exe "$tmp/tiny.exe" "$@"; }
export SOURCE_DATE_EPOCH=1700000000

printf 'int main(void) { return 0; }\n' >"$tmp/tiny.c"
x86_64-w64-mingw32-gcc -g -O0 -Wl,--no-insert-timestamp "$tmp/tiny.c" -o "$tmp/tiny.exe"
sections "$tmp/tiny.exe" | grep -q '^\.debug_info$' || fail "the test exe has no debug sections to strip"

# ---- unsigned: reproducible, stripped, symbols kept aside
package --out "$tmp/a" >"$tmp/a.log" 2>&1 || { cat "$tmp/a.log"; fail "unsigned package"; }
package --out "$tmp/b" >"$tmp/b.log" 2>&1 || { cat "$tmp/b.log"; fail "unsigned package again"; }
zip_a="$(ls "$tmp"/a/Quillmar-*-win64.zip)"
cmp -s "$zip_a" "$tmp/b/$(basename "$zip_a")" || fail "two unsigned packages differ"
setup_a="$(ls "$tmp"/a/Quillmar-*-setup.exe)"
cmp -s "$setup_a" "$tmp/b/$(basename "$setup_a")" || fail "two unsigned installers differ"
# Another commit time dates the entries only: the exe stays the same bytes.
SOURCE_DATE_EPOCH=1800000000 package --out "$tmp/c" >"$tmp/c.log" 2>&1 ||
  { cat "$tmp/c.log"; fail "unsigned package at another time"; }
unzip_one "$tmp/c/$(basename "$zip_a")" quillmar-revuzeverar.exe "$tmp/later.exe"
# The installer stores no times: files written at another moment give the same bytes.
cmp -s "$setup_a" "$tmp/c/$(basename "$setup_a")" || fail "the installer depends on the packaging time"
(cd "$tmp/a" && sha256sum -c --quiet ./*.sha256) || fail "checksum file does not match"
[ "$(ls "$tmp"/a/*.sha256 | wc -l)" = 2 ] || fail "checksum files: $(ls "$tmp"/a/*.sha256)"

# The manifests name this version and these files' checksums.
version="$(sed -n 's/^project(Quillmar VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
winget="$tmp/a/manifests/winget/manifests/q/Quillmar/QuillmarRevuzeverar/$version"
installer_yaml="$winget/Quillmar.QuillmarRevuzeverar.installer.yaml"
setup_sum="$(cut -d' ' -f1 "$setup_a.sha256")"
grep -qx "  InstallerSha256: ${setup_sum^^}" "$installer_yaml" || fail "winget: not the installer's checksum"
grep -qx "PackageVersion: \"$version\"" "$installer_yaml" || fail "winget: not version $version"
grep -qx "InstallerType: nullsoft" "$installer_yaml" || fail "winget: not a nullsoft installer"
grep -qx "Scope: user" "$installer_yaml" || fail "winget: not per user"
grep -q "InstallerUrl: .*/$version/$(basename "$setup_a")\"" "$installer_yaml" || fail "winget: installer URL"
for kind in "" .locale.vi-VN; do
  [ -f "$winget/Quillmar.QuillmarRevuzeverar$kind.yaml" ] || fail "winget: no $kind manifest"
done
python3 - "$tmp/a/manifests/scoop/quillmar.json" "$version" "$(cut -d' ' -f1 "$zip_a.sha256")" \
  "$(basename "$zip_a")" <<'PY' || fail "scoop manifest"
import json, sys
m = json.load(open(sys.argv[1], encoding="utf-8"))
arch = m["architecture"]["64bit"]
assert m["version"] == sys.argv[2], m["version"]
assert arch["hash"] == sys.argv[3], arch["hash"]
assert arch["url"].endswith("/" + sys.argv[2] + "/" + sys.argv[4]), arch["url"]
assert m["bin"] == "quillmar-revuzeverar.exe"
PY
[ "$(names "$zip_a")" = "DOC-TRUOC.txt HUONG-DAN.txt quillmar-revuzeverar.exe" ] ||
  fail "zip entries: $(names "$zip_a")"
unzip_one "$zip_a" quillmar-revuzeverar.exe "$tmp/unsigned.exe"
shipped_sections="$(sections "$tmp/unsigned.exe")"
! grep -q '^\.debug' <<<"$shipped_sections" || fail "shipped exe has debug sections: $shipped_sections"
grep -q '^\.gnu_debuglink$' <<<"$shipped_sections" || fail "shipped exe does not name its symbols"
sections "$tmp/a/symbols/quillmar-revuzeverar.exe.debug" | grep -q '^\.debug_info$' ||
  fail "symbols file lacks the debug sections"
[ "$(stat -c %s "$tmp/unsigned.exe")" -lt "$(stat -c %s "$tmp/tiny.exe")" ] || fail "exe not smaller"
cmp -s "$tmp/unsigned.exe" "$tmp/later.exe" || fail "the exe depends on the packaging time"

# A release build split its debug sections already: they are taken from beside it.
release="$tmp/release/quillmar-revuzeverar.exe"
mkdir "$tmp/release"
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-objcopy --only-keep-debug "$tmp/tiny.exe" "$release.debug"
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-objcopy --strip-debug --add-gnu-debuglink="$release.debug" \
  "$tmp/tiny.exe" "$release"
bash "$root/scripts/package.sh" --exe "$release" --out "$tmp/r" >"$tmp/r.log" 2>&1 ||
  { cat "$tmp/r.log"; fail "package of a split release exe"; }
cmp -s "$zip_a" "$tmp/r/$(basename "$zip_a")" || fail "split release exe packaged differently"
cmp -s "$release.debug" "$tmp/r/symbols/quillmar-revuzeverar.exe.debug" ||
  fail "symbols of the release build not kept"

# ---- throw-away code-signing certificate, password-protected
password="t$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quillmar test signer" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
  -keyout "$tmp/key.pem" -out "$tmp/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$tmp/key.pem" -in "$tmp/cert.pem" -out "$tmp/cert.pfx" \
  -passout "pass:$password"
printf '%s\n' "$password" >"$tmp/password.txt"

check_signed() {  # WHAT OUTDIR LOG
  local zip exe setup
  zip="$(ls "$2"/Quillmar-*-win64.zip 2>/dev/null)" || { fail "$1: no zip"; return; }
  ! grep -q -F "$password" "$3" || fail "$1: the password was printed"
  setup="$(ls "$2"/Quillmar-*-setup.exe 2>/dev/null)" || { fail "$1: no installer"; return; }
  osslsigncode verify -CAfile "$tmp/cert.pem" -in "$setup" >"$tmp/$1.setup.verify" 2>&1 ||
    { cat "$tmp/$1.setup.verify"; fail "$1: installer signature not accepted"; }
  (cd "$2" && sha256sum -c --quiet "$(basename "$setup").sha256") || fail "$1: installer checksum"
  # The unsigned installer carries no signature.
  ! osslsigncode verify -CAfile "$tmp/cert.pem" -in "$setup_a" >/dev/null 2>&1 ||
    fail "the unsigned installer verifies"
  exe="$tmp/$1.exe"
  unzip_one "$zip" quillmar-revuzeverar.exe "$exe"
  osslsigncode verify -CAfile "$tmp/cert.pem" -in "$exe" >"$tmp/$1.verify" 2>&1 ||
    { cat "$tmp/$1.verify"; fail "$1: signature not accepted"; }
  # Without the test certificate as root the chain is untrusted, as on Windows.
  ! osslsigncode verify -in "$exe" >/dev/null 2>&1 || fail "$1: self-signed chain trusted by default"
  # One changed byte of code breaks the digest.
  python3 - "$exe" "$tmp/$1-changed.exe" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[0x400] ^= 0xFF  # first byte of the first section's raw data
open(sys.argv[2], "wb").write(data)
PY
  ! osslsigncode verify -CAfile "$tmp/cert.pem" -in "$tmp/$1-changed.exe" >/dev/null 2>&1 ||
    fail "$1: a changed exe still verifies"
}

QUILLMAR_SIGN_PFX="$tmp/cert.pfx" QUILLMAR_SIGN_PASSWORD="$password" \
  package --out "$tmp/env" >"$tmp/env.log" 2>&1 || { cat "$tmp/env.log"; fail "signing from the environment"; }
check_signed env "$tmp/env" "$tmp/env.log"

package --pfx "$tmp/cert.pfx" --password-file "$tmp/password.txt" --out "$tmp/cli" \
  >"$tmp/cli.log" 2>&1 || { cat "$tmp/cli.log"; fail "signing from the command line"; }
check_signed cli "$tmp/cli" "$tmp/cli.log"

# A wrong password fails, prints no password and leaves no package behind.
cp -r "$tmp/a" "$tmp/wrong"
if QUILLMAR_SIGN_PFX="$tmp/cert.pfx" QUILLMAR_SIGN_PASSWORD="x$password" \
  package --out "$tmp/wrong" >"$tmp/wrong.log" 2>&1; then
  fail "a wrong password signed"
fi
! grep -q -F "$password" "$tmp/wrong.log" || fail "wrong password: a password was printed"
! ls "$tmp"/wrong/Quillmar-*-win64.zip >/dev/null 2>&1 || fail "wrong password: an old zip stayed"
! ls "$tmp"/wrong/Quillmar-*-setup.exe >/dev/null 2>&1 || fail "wrong password: an old installer stayed"

if [ "$failures" -gt 0 ]; then
  echo "package test: $failures failure(s)"
  exit 1
fi
echo "package test: all checks passed"
