#!/usr/bin/env bash
# Runs a 32-bit x86 Linux program: natively when this kernel can, otherwise
# under qemu-i386 (user-mode emulation, package qemu-user).
set -euo pipefail
# The 32-bit dynamic loader (from g++-multilib's libc6-i386) is itself a
# 32-bit program: it starts only where the kernel runs 32-bit code.
if /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  exec "$@"
fi
exec qemu-i386 "$@"
