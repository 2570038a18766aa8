#!/usr/bin/python3
"""Fails on any difference between a built DLL and what its Windows library
promises: its export directory name, exactly its exports under the
decoration of its toolchain and machine, every field of the version
resource, and imports of the allowed runtime DLLs only. The library is the
DLL's file name:
  korvane-module-date.dll  the three C++ exports
  korvane-timestamps.dll   the C functions its header declares (KORVANE_TS_API),
                           undecorated on both machines

usage: check-dll.py --abi gnu|msvc DLL...
  gnu:  MinGW-w64 builds (Itanium C++ names; msvcrt.dll and kernel32.dll)
  msvc: clang-cl/MSVC builds (Microsoft C++ names; the Universal C Runtime,
        as ucrtbase.dll or its api-ms-win-crt-* sets, and kernel32.dll)
"""
import os
import re
import sys

import pefile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
I386, AMD64 = 0x14C, 0x8664
GNU_EXPORTS = {
    b"_ZN10DateParser15windowsStrptimeEPKcS1_P2tm",
    b"_ZN10DateParser11CDateParser8strpTimeEPKcS2_P2tm",
    b"_ZN10DateParser11CDateParseraSERKS0_",
}
EXPORTS = {
    ("gnu", I386): GNU_EXPORTS,
    ("gnu", AMD64): GNU_EXPORTS,
    ("msvc", AMD64): {
        b"?windowsStrptime@DateParser@@YAPEADPEBD0PEAUtm@@@Z",
        b"?strpTime@CDateParser@DateParser@@SAPEADPEBD0PEAUtm@@@Z",
        b"??4CDateParser@DateParser@@QEAAAEAV01@AEBV01@@Z",
    },
    ("msvc", I386): {
        b"?windowsStrptime@DateParser@@YAPADPBD0PAUtm@@@Z",
        b"?strpTime@CDateParser@DateParser@@SAPADPBD0PAUtm@@@Z",
        b"??4CDateParser@DateParser@@QAEAAV01@ABV01@@Z",
    },
}
STRINGS = {
    "FileVersion": "0.0.0.0",
    "ProductVersion": "0.0.0.0",
    "FileDescription": "korvane-module-date for Win32",
    "InternalName": "korvane-module-date",
    "OriginalFilename": "korvane-module-date",
    "ProductName": "korvane-module-date",
}
FIXED = {
    "FileVersionMS": 0, "FileVersionLS": 0, "ProductVersionMS": 0, "ProductVersionLS": 0,
    "FileFlags": 0, "FileOS": 4, "FileType": 0, "FileSubtype": 0,
}


TIMESTAMPS_HEADER = os.path.join(ROOT, "timestamps/include/korvane/timestamps.h")


def timestamps_promises():
    """The C functions the header declares for export, and the version it
    and the build give (major, minor, patch)."""
    with open(TIMESTAMPS_HEADER) as header:
        text = header.read()
    names = re.findall(r"KORVANE_TS_API[^;(\n]*[ *](korvane_ts_\w+)\(", text)
    version = tuple(int(re.search(rf"#define KORVANE_TS_VERSION_{part} (\d+)", text).group(1))
                    for part in ("MAJOR", "MINOR", "PATCH"))
    with open(os.path.join(ROOT, "CMakeLists.txt")) as cmake:
        built = re.search(r"set\(KORVANE_TS_VERSION (\d+)\.(\d+)\.(\d+)\)", cmake.read())
    if tuple(map(int, built.groups())) != version:
        sys.exit(f"KORVANE_TS_VERSION {built.group(0)} is not the header's {version}")
    return {name.encode() for name in names}, version


def version_resource(name, version):
    """The strings and fixed fields of the version resource of library NAME
    at VERSION (major, minor, patch)."""
    major, minor, patch = version
    text = f"{major}.{minor}.{patch}.0"
    strings = {
        "FileVersion": text,
        "ProductVersion": text,
        "FileDescription": f"{name} for Win32",
        "InternalName": name,
        "OriginalFilename": name,
        "ProductName": name,
    }
    fixed = dict(FIXED)
    fixed["FileVersionMS"] = fixed["ProductVersionMS"] = major << 16 | minor
    fixed["FileVersionLS"] = fixed["ProductVersionLS"] = patch << 16
    return strings, fixed


def promises(dll_name, abi, machine):
    """What the DLL named DLL_NAME, built for ABI and MACHINE, must export
    (None for a machine that is neither x86 nor x64), and its version
    resource's strings and fixed fields; None for no library of ours."""
    if dll_name == "korvane-module-date.dll":
        return EXPORTS.get((abi, machine)), STRINGS, FIXED
    if dll_name == "korvane-timestamps.dll":
        # C names: the same for every toolchain, and no "_" on x86.
        exports, version = timestamps_promises()
        strings, fixed = version_resource("korvane-timestamps", version)
        return (exports if (abi, machine) in EXPORTS else None), strings, fixed
    return None


RUNTIME_DLLS = {
    "gnu": {"kernel32.dll", "msvcrt.dll"},
    "msvc": {"kernel32.dll", "ucrtbase.dll"},
}


def allowed_import(abi, dll):
    if dll in RUNTIME_DLLS[abi]:
        return True
    # The Universal C Runtime's API sets, as MSVC's /MD links them.
    return abi == "msvc" and dll.startswith("api-ms-win-crt-")


def check(abi, path):
    problems = []
    dll_name = os.path.basename(path)
    pe = pefile.PE(path)
    machine = pe.FILE_HEADER.Machine
    promised = promises(dll_name, abi, machine)
    if promised is None:
        print(f"{path}: no library of ours is named {dll_name}", file=sys.stderr)
        return False
    expected_exports, expected_strings, expected_fixed = promised
    if expected_exports is None:
        problems.append(f"machine 0x{machine:x} is neither x86 nor x64")
        expected_exports = set()
    export_dir = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    if export_dir is None:
        print(f"{path}: exports nothing", file=sys.stderr)
        return False
    name = pe.get_string_at_rva(export_dir.struct.Name)
    if name != dll_name.encode():
        problems.append(f"export directory name {name!r}")
    exports = {symbol.name for symbol in export_dir.symbols}
    if exports != expected_exports:
        problems.append(f"exports {sorted(exports)}")

    imports = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    foreign = {d for d in imports if not allowed_import(abi, d)}
    if foreign:
        problems.append(f"imports beyond the runtime {sorted(foreign)}")

    if abi == "msvc":
        # Loading runs no code of the library's own: no entry point, no TLS
        # callbacks. (MinGW's DLLs start its runtime's own entry code.)
        if pe.OPTIONAL_HEADER.AddressOfEntryPoint != 0:
            problems.append("has an entry point")
        if hasattr(pe, "DIRECTORY_ENTRY_TLS"):
            problems.append("has a TLS directory")

    fixed = pe.VS_FIXEDFILEINFO[0]
    for field, expected in expected_fixed.items():
        if getattr(fixed, field) != expected:
            problems.append(f"{field} is {getattr(fixed, field)}, not {expected}")

    tables, translations = [], []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            tables.extend(info.StringTable)
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                translations.append(var.entry)
    if [t.LangID for t in tables] != [b"040904E4"]:
        problems.append(f"string tables {[t.LangID for t in tables]}")
    else:
        strings = {k.decode(): v.decode() for k, v in tables[0].entries.items()}
        if strings != expected_strings:
            problems.append(f"strings {strings}")
    if translations != [{b"Translation": "0x0409 0x04e4"}]:
        problems.append(f"translation {translations}")

    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    if not problems:
        arch = "x64" if machine == AMD64 else "x86"
        print(f"{path}: {abi} {arch}: export name, exports, version resource and imports"
              " as expected")
    return not problems


if __name__ == "__main__":
    if len(sys.argv) < 4 or sys.argv[1] != "--abi" or sys.argv[2] not in RUNTIME_DLLS:
        print("usage: check-dll.py --abi gnu|msvc DLL...", file=sys.stderr)
        sys.exit(2)
    ok = all([check(sys.argv[2], path) for path in sys.argv[3:]])
    sys.exit(0 if ok else 1)
