# Sourced by scripts/windows-test.sh: lets wine start 32-bit Windows programs.
# Debian's wine32 is a 32-bit x86 Linux program; where the kernel runs no
# 32-bit code, a binfmt_misc entry hands such programs to a qemu-i386 for the
# length of the run. It is registered with the F flag (the interpreter is
# opened once, at registration) and removed again by wine32_disable.
#
# wine32_enable: returns 0 when 32-bit programs start, else prints why not
# on standard output and returns 1.

wine32_entry=/proc/sys/fs/binfmt_misc/korvane-date-i386
# wine32_enable runs in a command substitution: whether it mounted
# binfmt_misc, which wine32_disable must undo, is kept in a file.
wine32_mounted_flag=${TMPDIR:-/tmp}/korvane-date-binfmt-mounted.$$

wine32_starts() {
  /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

wine32_enable() {
  if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
    echo "wine32:i386 is not installed"
    return 1
  fi
  wine32_starts && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "this kernel runs no 32-bit code, and registering qemu-i386 for it needs root"
    return 1
  fi
  if [[ ! -e /proc/sys/fs/binfmt_misc/register ]]; then
    if ! mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null; then
      echo "this kernel runs no 32-bit code, and binfmt_misc cannot be mounted"
      return 1
    fi
    : >"$wine32_mounted_flag"
  fi
  local qemu
  if ! qemu=$("$root/scripts/fetch-qemu.sh" i386); then
    echo "qemu-user could not be fetched from bookworm-backports"
    return 1
  fi
  [[ -e $wine32_entry ]] && echo -1 >"$wine32_entry"
  # The ELF header of a 32-bit x86 executable or shared object.
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  if ! printf ':%s:M::%s:%s:%s:F\n' "${wine32_entry##*/}" "$magic" "$mask" "$qemu" \
    >/proc/sys/fs/binfmt_misc/register 2>/dev/null; then
    echo "the binfmt_misc entry for qemu-i386 could not be registered"
    return 1
  fi
  if ! wine32_starts; then
    wine32_disable
    echo "32-bit programs do not start even under qemu-i386"
    return 1
  fi
}

# Removes the entry, and binfmt_misc too when wine32_enable mounted it: a
# mount left behind keeps a chroot that ran the tests from being removed.
wine32_disable() {
  if [[ -e $wine32_entry ]]; then echo -1 >"$wine32_entry"; fi
  if [[ -e $wine32_mounted_flag ]]; then
    umount /proc/sys/fs/binfmt_misc 2>/dev/null || true
    rm -f "$wine32_mounted_flag"
  fi
}
