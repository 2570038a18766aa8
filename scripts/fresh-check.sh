#!/usr/bin/env bash
# Holds the README to its promise: in a minimal Debian 12 made from nothing
# (mmdebstrap --variant=minbase, plus git and ca-certificates), a fresh clone
# of this repository's HEAD runs the README's two commands, the run command
# and the test command, as a new user would. Reports each one's time.
# Takes as long as the whole suite plus every install; needs root.
# usage: scripts/fresh-check.sh [--keep] [WORK-DIRECTORY]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
keep=no
if [[ ${1:-} == --keep ]]; then keep=yes; shift; fi
if [[ $(id -u) -ne 0 ]]; then
  echo "fresh-check.sh: needs root, to make the chroot and run in it" >&2
  exit 2
fi
"$root/scripts/install-missing.sh" mmdebstrap git

work=${1:-$(mktemp -d /var/tmp/korvane-fresh-XXXXXX)}
mkdir -p "$work"
work=$(realpath "$work") # as /proc/PID/root and /proc/self/mounts name it
system=$work/rootfs
clone=/root/korvane-module-date
source "$root/scripts/chroot-cleanup.sh"
cleanup() {
  local status=$?
  if [[ $keep == yes ]]; then
    end_chroot_processes "$system"
    echo "kept: $system (mounts under it stay)"
  else
    remove_chroot "$system" "$work" || echo "fresh-check.sh: left $work in place" >&2
  fi
  return $status
}
trap cleanup EXIT

seconds() { # label command...
  local label=$1 start status=0
  shift
  start=$(date +%s)
  "$@" || status=$?
  printf '==== %s: %s, %d s\n' "$label" "$([[ $status -eq 0 ]] && echo passed || echo "FAILED ($status)")" \
    $(($(date +%s) - start))
  return $status
}

seconds "minimal Debian 12" mmdebstrap --quiet --variant=minbase --include=git,ca-certificates \
  bookworm "$system"
mount -t proc proc "$system/proc"
mount --rbind /sys "$system/sys" && mount --make-rslave "$system/sys"
mount --rbind /dev "$system/dev" && mount --make-rslave "$system/dev"
cp /etc/resolv.conf "$system/etc/resolv.conf"
git clone --quiet "$root" "$system$clone"

in_chroot() { chroot "$system" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 /bin/bash -c "cd $clone && $1"; }
status=0
seconds "run command" in_chroot "scripts/parse-date.sh '%Y-%m-%d %H:%M:%S' '2021-03-07 14:05:09'" ||
  status=1
seconds "test command" in_chroot "scripts/test.sh" || status=1
exit $status
