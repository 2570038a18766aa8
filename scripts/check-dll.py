#!/usr/bin/python3
"""Fails on any difference between a built DLL and what the Windows library
promises: its export directory name, exactly the three exports under the
decoration of its toolchain and machine, every field of the version
resource, and imports of the allowed runtime DLLs only.

usage: check-dll.py --abi gnu|msvc DLL...
  gnu:  MinGW-w64 builds (Itanium C++ names; msvcrt.dll and kernel32.dll)
  msvc: clang-cl/MSVC builds (Microsoft C++ names; the Universal C Runtime,
        as ucrtbase.dll or its api-ms-win-crt-* sets, and kernel32.dll)
"""
import sys

import pefile

DLL_NAME = b"korvane-module-date.dll"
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
    pe = pefile.PE(path)
    machine = pe.FILE_HEADER.Machine
    if (abi, machine) not in EXPORTS:
        problems.append(f"machine 0x{machine:x} is neither x86 nor x64")
        expected_exports = set()
    else:
        expected_exports = EXPORTS[(abi, machine)]
    export_dir = pe.DIRECTORY_ENTRY_EXPORT
    name = pe.get_string_at_rva(export_dir.struct.Name)
    if name != DLL_NAME:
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
    for field, expected in FIXED.items():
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
        if strings != STRINGS:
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
