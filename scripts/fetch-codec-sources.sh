#!/usr/bin/env bash
# Prints the folder holding Debian's sources of xz, bzip2 and zstd (Debian's
# patches applied), fetched once into the build folder: the Windows builds
# compile parse-date.exe's xz, bzip2 and zstd decoders from them, as Debian
# ships none of these libraries built for MinGW-w64. The machine's apt setup
# is not touched.
# usage: scripts/fetch-codec-sources.sh -> the folder (build/codec-sources)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build/codec-sources
packages=(xz-utils bzip2 libzstd)
have() {
  compgen -G "$dir/xz-utils-*/src/liblzma/api/lzma.h" >/dev/null &&
    compgen -G "$dir/bzip2-*/bzlib.c" >/dev/null && compgen -G "$dir/libzstd-*/lib/zstd.h" >/dev/null
}
if ! have; then
  rm -rf "$dir"
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "http://deb.debian.org/debian bookworm main" >"$dir/sources.list"
  apt=(apt-get -qq -o APT::Sandbox::User=root -o "Dir::Etc::SourceList=$dir/sources.list"
       -o Dir::Etc::SourceParts=/dev/null
       -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache")
  "${apt[@]}" update >&2
  (cd "$dir" && "${apt[@]}" source "${packages[@]}" >&2)
fi
have || { echo "fetch-codec-sources.sh: Debian's ${packages[*]} sources could not be had" >&2; exit 1; }
printf '%s\n' "$dir"
