# Sourced by scripts/fresh-check.sh (and its test): takes a chroot down
# safely. remove_chroot SYSTEM WORK ends what still runs in SYSTEM (a
# wineserver, a qemu helper), unmounts everything under it deepest first,
# and removes WORK only when nothing is mounted under SYSTEM any more: rm -rf
# must never walk into the host's /dev. Otherwise it leaves WORK, says so and
# returns 1. Both paths are absolute and without symbolic links, as
# /proc/self/mounts and /proc/PID/root name them.

mounts_under() { # the mount points at or below $1, deepest first
  awk -v top="$1" '$2 == top || index($2, top "/") == 1 { print length($2), $2 }' /proc/self/mounts |
    sort -rn | cut -d' ' -f2-
}

end_chroot_processes() { # SYSTEM
  local pid link signal
  for signal in TERM KILL; do
    for link in /proc/[0-9]*/root; do
      pid=${link#/proc/}
      pid=${pid%/root}
      if [[ $(readlink "$link" 2>/dev/null) == "$1" ]]; then
        kill -s "$signal" "$pid" 2>/dev/null || true
      fi
    done
    sleep 1
  done
}

remove_chroot() { # SYSTEM WORK
  local system=$1 work=$2 mount left
  [[ -d $system ]] && end_chroot_processes "$system"
  # Twice: a mount that was busy may be free once what sat on it is gone.
  for _ in 1 2; do
    while read -r mount; do
      if [[ -n $mount ]]; then umount "$mount" 2>/dev/null || true; fi
    done < <(mounts_under "$system")
  done
  left=$(mounts_under "$system")
  if [[ -n $left ]]; then
    echo "still mounted, so $work is left in place:" >&2
    printf '  %s\n' $left >&2
    return 1
  fi
  rm -rf --one-file-system "$work"
}
