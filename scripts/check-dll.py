#!/usr/bin/python3
"""Fails on any difference between a built DLL and what the Windows library
promises: its export directory name, exactly three exports, every field of
the version resource, and imports of system DLLs only."""
import sys

import pefile

DLL_NAME = b"korvane-module-date.dll"
EXPORTS = {
    b"_ZN10DateParser15windowsStrptimeEPKcS1_P2tm",
    b"_ZN10DateParser11CDateParser8strpTimeEPKcS2_P2tm",
    b"_ZN10DateParser11CDateParseraSERKS0_",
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
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "ntdll.dll", "user32.dll",
               "advapi32.dll"}


def check(path):
    problems = []
    pe = pefile.PE(path)
    export_dir = pe.DIRECTORY_ENTRY_EXPORT
    name = pe.get_string_at_rva(export_dir.struct.Name)
    if name != DLL_NAME:
        problems.append(f"export directory name {name!r}")
    exports = {symbol.name for symbol in export_dir.symbols}
    if exports != EXPORTS:
        problems.append(f"exports {sorted(exports)}")

    imports = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    foreign = {d for d in imports if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")}
    if foreign:
        problems.append(f"non-system imports {sorted(foreign)}")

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
        print(f"{path}: export name, exports, version resource and imports as expected")
    return not problems


if __name__ == "__main__":
    ok = all([check(path) for path in sys.argv[1:]])
    sys.exit(0 if ok and len(sys.argv) > 1 else 1)
