#!/usr/bin/env bash
# Installs, from Debian's archive, whichever of the named packages the
# machine lacks; does nothing when all are present.
# usage: scripts/install-missing.sh PACKAGE...
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "installing: ${missing[*]}" >&2
# A package of another architecture (wine32:i386) needs that architecture.
for p in "${missing[@]}"; do
  arch=${p##*:}
  if [[ $arch != "$p" ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${sudo[@]}" dpkg --add-architecture "$arch"
  fi
done
"${sudo[@]}" apt-get update -qq
# Installing must never take a package away: refuse any plan that removes one.
removals=$(apt-get install -s --no-install-recommends "${missing[@]}" | grep '^Remv' || true)
if [[ -n $removals ]]; then
  echo "refusing to install ${missing[*]}: that would remove packages:" >&2
  printf '%s\n' "$removals" >&2
  exit 1
fi
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
