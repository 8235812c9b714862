#!/usr/bin/env bash
# Builds the Windows program and writes the download package:
#   build/dist/Quillmar-<version>-win64.zip          quillmar-revuzeverar.exe, HUONG-DAN.txt, DOC-TRUOC.txt
#   build/dist/Quillmar-<version>-win64.zip.sha256   checked with: cd build/dist && sha256sum -c *.sha256
#   build/dist/Quillmar-<version>-setup.exe          per-user installer of the same files (makensis)
#   build/dist/Quillmar-<version>-setup.exe.sha256
#   build/dist/manifests/winget/*.yaml, scoop/quillmar.json  the same version and checksums
#   build/dist/symbols/quillmar-revuzeverar.exe.debug  debug sections for crash analysis; never shipped
# The shipped exe carries no debug sections, only a link to that file.
# Unsigned, the same commit gives the same bytes: entries in name order, each
# dated with the commit's time (or SOURCE_DATE_EPOCH), fixed attributes, no extra fields;
# the installer stores no file times. Signed, the installer is signed too.
#
# Options:
#   --pfx FILE             sign the exe with this PKCS#12 certificate (or QUILLMAR_SIGN_PFX)
#   --password-file FILE   its password, first line (or QUILLMAR_SIGN_PASSWORD)
#   --timestamp-url URL    RFC 3161 time-stamp server, so that the signature outlives
#                          the certificate (or QUILLMAR_SIGN_TIMESTAMP_URL)
#   --exe FILE             package this exe instead of building one
#   --out DIR              write to DIR instead of build/dist
#   --download-url URL     where the files will be published, for the manifests
#                          (or QUILLMAR_DOWNLOAD_URL; the version's folder is added)
# The password goes to osslsigncode on its standard input: never on a command
# line, never printed. Keep certificates and passwords out of the repository.
set -euo pipefail
cd "$(dirname "$0")/.."

die() {
  echo "package: $*" >&2
  exit 1
}

pfx="${QUILLMAR_SIGN_PFX:-}"
password="${QUILLMAR_SIGN_PASSWORD:-}"
password_file=""
timestamp_url="${QUILLMAR_SIGN_TIMESTAMP_URL:-}"
exe=""
dist=build/dist
download_url="${QUILLMAR_DOWNLOAD_URL:-https://quillmar.example/download}"
# Nothing started below needs the password in its environment.
unset QUILLMAR_SIGN_PASSWORD
while [ $# -gt 0 ]; do
  case "$1" in
    --pfx) pfx="${2:?--pfx needs a file}"; shift 2 ;;
    --password-file) password_file="${2:?--password-file needs a file}"; shift 2 ;;
    --timestamp-url) timestamp_url="${2:?--timestamp-url needs a URL}"; shift 2 ;;
    --exe) exe="${2:?--exe needs a file}"; shift 2 ;;
    --out) dist="${2:?--out needs a folder}"; shift 2 ;;
    --download-url) download_url="${2:?--download-url needs a URL}"; shift 2 ;;
    *) die "unknown option $1" ;;
  esac
done
if [ -n "$password_file" ]; then
  [ -r "$password_file" ] || die "cannot read the password file"
  IFS= read -r password <"$password_file" || true
fi
if [ -n "$pfx" ]; then
  [ -r "$pfx" ] || die "cannot read the certificate $pfx"
  command -v osslsigncode >/dev/null || die "osslsigncode is missing (scripts/setup.sh installs it)"
fi
command -v makensis >/dev/null || die "makensis is missing (scripts/setup.sh installs nsis)"

if [ -z "$exe" ]; then
  bash scripts/setup.sh >/dev/null
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target quillmar-revuzeverar >/dev/null
  exe=build/windows/bin/quillmar-revuzeverar.exe
fi
[ -f "$exe" ] || die "no program at $exe"
objcopy=x86_64-w64-mingw32-objcopy objdump=x86_64-w64-mingw32-objdump
command -v "$objcopy" >/dev/null && command -v "$objdump" >/dev/null ||
  die "$objcopy or $objdump is missing"

# The program's one version.
version="$(sed -n 's/^project(Quillmar VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || die "no version in CMakeLists.txt"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null || echo 946684800)"
fi
export SOURCE_DATE_EPOCH

name="Quillmar-$version-win64.zip"
setup="Quillmar-$version-setup.exe"
mkdir -p "$dist/symbols"
rm -f "$dist/$name" "$dist/$name.sha256" "$dist/$setup" "$dist/$setup.sha256"
rm -rf "$dist/manifests"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

# Debug sections go to a file of their own; the exe keeps only its name and
# checksum. The release build has split them already (<exe>.debug beside it).
# SOURCE_DATE_EPOCH=0: objcopy keeps the linker's PE time stamp of 0.
symbols="$dist/symbols/quillmar-revuzeverar.exe.debug"
shipped="$stage/quillmar-revuzeverar.exe"
if "$objdump" -h "$exe" | grep -q ' \.debug_'; then
  SOURCE_DATE_EPOCH=0 "$objcopy" --only-keep-debug "$exe" "$symbols"
  SOURCE_DATE_EPOCH=0 "$objcopy" --strip-debug --add-gnu-debuglink="$symbols" "$exe" "$shipped"
else
  [ -f "$exe.debug" ] || die "no debug file beside $exe"
  cp "$exe.debug" "$symbols"
  cp "$exe" "$shipped"
fi

# sign FILE: replaces FILE by its signed copy.
sign() {
  local args=(sign -pkcs12 "$pfx" -readpass - -h sha256 -n "Quillmar Revuzeverar")
  [ -z "$timestamp_url" ] || args+=(-ts "$timestamp_url")
  # printf is a shell builtin: the password reaches no process list.
  if ! printf '%s' "$password" | osslsigncode "${args[@]}" -in "$1" -out "$1.signed" \
    >"$stage/sign.log" 2>&1; then
    if [ -n "$password" ]; then grep -v -F -e "$password" "$stage/sign.log" >&2 || true; else cat "$stage/sign.log" >&2; fi
    rm -f "$1.signed"
    die "signing failed"
  fi
  mv "$1.signed" "$1"
}
if [ -n "$pfx" ]; then
  sign "$shipped"
  echo "package: signed with $(basename "$pfx")" >&2
fi

python3 - "$dist/$name" "$shipped" docs/HUONG-DAN.txt docs/DOC-TRUOC.txt <<'PY'
import os, sys, time, zipfile
out, paths = sys.argv[1], sys.argv[2:]
# Zip times are local times without a zone, two-second steps, from 1980 on.
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
with zipfile.ZipFile(out + ".tmp", "w") as z:
    for path in sorted(paths, key=os.path.basename):
        info = zipfile.ZipInfo(os.path.basename(path), date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = 0o100644 << 16
        with open(path, "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
os.replace(out + ".tmp", out)
PY
(cd "$dist" && sha256sum "$name" >"$name.sha256" && sha256sum -c --quiet "$name.sha256")

# The installer: the same three files. makensis stores no file times
# (SetDateSave off), so the same files give the same bytes.
cp docs/HUONG-DAN.txt docs/DOC-TRUOC.txt "$stage/"
size_kb=$(( ($(cat "$stage/quillmar-revuzeverar.exe" "$stage/HUONG-DAN.txt" "$stage/DOC-TRUOC.txt" | wc -c) + 1023) / 1024 ))
author="$(sed -n 's/^set(QUILLMAR_AUTHOR "\([^"]*\)".*/\1/p' CMakeLists.txt)"
if ! makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" \
  -DOUTFILE="$stage/$setup" -DSIZE_KB="$size_kb" -DAUTHOR="$author" \
  -DICON="$PWD/resources/quillmar.ico" scripts/installer/quillmar.nsi >"$stage/nsis.log" 2>&1; then
  cat "$stage/nsis.log" >&2
  die "makensis failed"
fi
[ -z "$pfx" ] || sign "$stage/$setup"
mv "$stage/$setup" "$dist/$setup"
(cd "$dist" && sha256sum "$setup" >"$setup.sha256" && sha256sum -c --quiet "$setup.sha256")
password=""

python3 scripts/installer/manifests.py --version "$version" --author "$author" \
  --url "${download_url%/}/$version" --setup "$dist/$setup" --zip "$dist/$name" --out "$dist/manifests"

echo "$dist/$name"
echo "$dist/$name.sha256"
echo "$dist/$setup"
echo "$dist/$setup.sha256"
