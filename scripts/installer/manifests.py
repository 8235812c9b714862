#!/usr/bin/env python3
"""Writes the winget and scoop manifests of one package from its files.

winget installs the installer (nullsoft, per user, silent with /S); scoop
unpacks the zip, which runs portable. Version and checksums come from the very
files written beside, so a manifest never names another build.
"""
import argparse
import hashlib
import json
import os

PACKAGE_ID = "Quillmar.QuillmarRevuzeverar"
NAME = "Quillmar Revuzeverar"
LICENSE = "Proprietary"
DESCRIPTION = "Bộ gõ tiếng Việt (Telex/VNI) kèm mẫu trả lời và QR chuyển khoản, chạy trong khay hệ thống."
WINGET_SCHEMA = "1.6.0"


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def yaml_text(value):
    # Double-quoted YAML scalar: JSON's escapes are valid in it.
    return json.dumps(value, ensure_ascii=False)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def winget(out, version, author, url, setup):
    folder = os.path.join(out, "winget", "manifests", "q", *PACKAGE_ID.split("."), version)
    head = f"PackageIdentifier: {PACKAGE_ID}\nPackageVersion: {yaml_text(version)}\n"
    tail = f"ManifestVersion: {WINGET_SCHEMA}\n"
    write(os.path.join(folder, f"{PACKAGE_ID}.yaml"),
          head + "DefaultLocale: vi-VN\nManifestType: version\n" + tail)
    write(os.path.join(folder, f"{PACKAGE_ID}.installer.yaml"),
          head
          + "InstallerType: nullsoft\n"
          + "Scope: user\n"
          + "InstallModes:\n- interactive\n- silent\n"
          + "UpgradeBehavior: install\n"
          + "Installers:\n"
          + "- Architecture: x64\n"
          + f"  InstallerUrl: {yaml_text(url + '/' + os.path.basename(setup))}\n"
          + f"  InstallerSha256: {sha256(setup).upper()}\n"
          + "ManifestType: installer\n" + tail)
    write(os.path.join(folder, f"{PACKAGE_ID}.locale.vi-VN.yaml"),
          head
          + "PackageLocale: vi-VN\n"
          + f"Publisher: {yaml_text(author)}\n"
          + f"PackageName: {yaml_text(NAME)}\n"
          + f"License: {LICENSE}\n"
          + f"ShortDescription: {yaml_text(DESCRIPTION)}\n"
          + "Moniker: quillmar\n"
          + "ManifestType: defaultLocale\n" + tail)


def scoop(out, version, url, archive):
    manifest = {
        "version": version,
        "description": DESCRIPTION,
        "homepage": url,
        "license": LICENSE,
        "architecture": {
            "64bit": {"url": url + "/" + os.path.basename(archive), "hash": sha256(archive)}
        },
        "bin": "quillmar-revuzeverar.exe",
        "shortcuts": [["quillmar-revuzeverar.exe", "Quillmar"]],
    }
    write(os.path.join(out, "scoop", "quillmar.json"),
          json.dumps(manifest, ensure_ascii=False, indent=4) + "\n")


def main():
    parser = argparse.ArgumentParser()
    for option in ("version", "author", "url", "setup", "zip", "out"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    winget(args.out, args.version, args.author, args.url, args.setup)
    scoop(args.out, args.version, args.url, args.zip)


if __name__ == "__main__":
    main()
