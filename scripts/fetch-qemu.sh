#!/usr/bin/env bash
# Prints the path of a qemu-user of bookworm-backports' (10.0), fetched once
# into the build folder and unpacked there: no install, and the machine's own
# qemu is left as it is. Debian 12's qemu 7.2 mixes up per-thread storage of
# 32-bit x86 programs, so 32-bit wine, which starts threads, needs the newer.
# usage: scripts/fetch-qemu.sh TARGET   (i386, aarch64, ...) -> its qemu binary
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build/qemu-backports
binary=$dir/root/usr/bin/qemu-$1
if [[ ! -x $binary ]]; then
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/root"
  echo "deb http://deb.debian.org/debian bookworm-backports main" >"$dir/sources.list"
  # A private source list, index and cache: the machine's apt setup is not touched.
  apt=(apt-get -qq -o APT::Sandbox::User=root -o "Dir::Etc::SourceList=$dir/sources.list"
       -o Dir::Etc::SourceParts=/dev/null
       -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache")
  "${apt[@]}" update >&2
  (cd "$dir" && "${apt[@]}" download qemu-user/bookworm-backports >&2)
  dpkg-deb -x "$dir"/qemu-user_*.deb "$dir/root"
fi
[[ -x $binary ]] || { echo "fetch-qemu.sh: no $binary in bookworm-backports' qemu-user" >&2; exit 1; }
printf '%s\n' "$binary"
