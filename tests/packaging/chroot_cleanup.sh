#!/usr/bin/env bash
# fresh-check.sh's clean-up on a chroot as the tests leave one: a process
# still running inside, /dev bound in from the host with its submounts,
# /proc, and binfmt_misc mounted inside that /proc. Everything must be ended
# and unmounted, the tree removed, and the host's /dev untouched. Needs root
# (to mount and chroot); says so and passes elsewhere.
# usage: chroot_cleanup.sh SCRIPTS_DIR
set -euo pipefail
source "$1/chroot-cleanup.sh"
if [[ $(id -u) -ne 0 ]] || ! command -v chroot >/dev/null; then
  echo "chroot clean-up: not root, not run"
  exit 0
fi
work=$(realpath "$(mktemp -d /var/tmp/korvane-cleanup-test-XXXXXX)")
system=$work/rootfs
mkdir -p "$system"/{usr,dev,proc}
ln -s usr/bin "$system/bin"
ln -s usr/lib "$system/lib"
[[ -d /usr/lib64 ]] && ln -s usr/lib64 "$system/lib64"
if ! mount --rbind /usr "$system/usr"; then
  echo "chroot clean-up: cannot mount here, not run"
  rm -rf --one-file-system "$work"
  exit 0
fi
mount --make-rslave "$system/usr"
mount --rbind /dev "$system/dev" && mount --make-rslave "$system/dev"
mount -t proc proc "$system/proc"
mount -t binfmt_misc binfmt_misc "$system/proc/sys/fs/binfmt_misc" 2>/dev/null || true
canary=$(mktemp /dev/shm/korvane-canary-XXXXXX)
trap 'rm -f "$canary"' EXIT
chroot "$system" /usr/bin/sleep 600 &
sleeper=$!
sleep 1
before=$(mounts_under "$system" | wc -l)
remove_chroot "$system" "$work"
sleep 1
failed=0
if kill -0 "$sleeper" 2>/dev/null; then echo "the process in the chroot still runs" >&2; failed=1; fi
if [[ -n $(mounts_under "$system") ]]; then echo "something is still mounted" >&2; failed=1; fi
if [[ -e $work ]]; then echo "$work was not removed" >&2; failed=1; fi
if [[ ! -e $canary ]]; then echo "the host's /dev lost a file" >&2; failed=1; fi
[[ $failed == 0 ]] && echo "chroot clean-up: $before mounts and a process taken down, tree removed, /dev intact"
exit $failed
