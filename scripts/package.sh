#!/usr/bin/env bash
# Builds the Windows program and writes the download package:
#   build/dist/Quillmar-<version>-win64.zip          quillmar-revuzeverar.exe, HUONG-DAN.txt, DOC-TRUOC.txt
#   build/dist/Quillmar-<version>-win64.zip.sha256   checked with: cd build/dist && sha256sum -c *.sha256
# The same commit gives the same bytes: entries in name order, each dated with
# the commit's time (or SOURCE_DATE_EPOCH), fixed attributes, no extra fields.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target quillmar-revuzeverar >/dev/null

# The program's one version.
version="$(sed -n 's/^project(Quillmar VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null || echo 946684800)"
fi
export SOURCE_DATE_EPOCH

dist=build/dist
name="Quillmar-$version-win64.zip"
mkdir -p "$dist"
python3 - "$dist/$name" build/windows/bin/quillmar-revuzeverar.exe \
  build/windows/bin/HUONG-DAN.txt docs/DOC-TRUOC.txt <<'EOF'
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
EOF
(cd "$dist" && sha256sum "$name" >"$name.sha256" && sha256sum -c --quiet "$name.sha256")
echo "$dist/$name"
echo "$dist/$name.sha256"
