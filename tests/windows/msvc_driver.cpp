// Drives the MSVC-ABI DLL as Windows programs use it: through its import
// library, as an MSVC project links it, and by name with LoadLibraryA and
// GetProcAddress on the decorated names. It runs the parser's case tables,
// the fuzz corpus (against the reference parser), the white-space rule under
// the shared C runtime, and the two-entry-point and assignment checks.
//
// No C++ standard library exists for this target here, so this uses the C
// runtime and a few kernel32 functions only, and has no static initialisers.
//
//   msvc_driver [--corpus]     the checks; with --corpus, also every file
//                              named on standard input (one name per line)
//   msvc_driver --bench N      times N parses of an ISO date, no checks
//
// The last line is "PASS <machine>: ..." or "FAIL <machine>: ...". Scripts
// look for it: a program that never ran prints nothing and may still exit 0.
#include <korvane/date_parser.h>

#include <corecrt_startup.h>
#include <ctype.h>
#include <locale.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_input.h"
#include "parse_cases.h"
#include "reference/reference_parser.h"

// Declared here rather than through <windows.h>, which clang-cl 14 cannot
// read with Wine's headers; these match the kernel32 exports.
extern "C" {
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
__declspec(dllimport) int __stdcall QueryPerformanceCounter(long long* count);
__declspec(dllimport) int __stdcall QueryPerformanceFrequency(long long* frequency);
}

namespace {

using namespace testing_support;
using DateParser::CDateParser;

#if defined(_M_X64)
const char* const machine = "x64";
const char* const freeFunctionName = "?windowsStrptime@DateParser@@YAPEADPEBD0PEAUtm@@@Z";
const char* const staticMemberName = "?strpTime@CDateParser@DateParser@@SAPEADPEBD0PEAUtm@@@Z";
const char* const assignmentName = "??4CDateParser@DateParser@@QEAAAEAV01@AEBV01@@Z";
#elif defined(_M_IX86)
const char* const machine = "x86";
const char* const freeFunctionName = "?windowsStrptime@DateParser@@YAPADPBD0PAUtm@@@Z";
const char* const staticMemberName = "?strpTime@CDateParser@DateParser@@SAPADPBD0PAUtm@@@Z";
const char* const assignmentName = "??4CDateParser@DateParser@@QAEAAV01@ABV01@@Z";
#else
#error "x64 or x86 only"
#endif
const char* const libraryFile = "korvane-module-date.dll";

int failures = 0;

void fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    fputs("FAILED: ", stdout);
    vfprintf(stdout, format, arguments);
    fputc('\n', stdout);
    va_end(arguments);
    ++failures;
}

// A member function pointer to CDateParser::operator=: on x86 the member
// calling convention passes `this` in a register, which only a member
// pointer call gets right. A class without bases has one-word member pointers.
using Assignment = CDateParser& (CDateParser::*)(const CDateParser&);

struct EntryPoints {
    ParseFunction function;
    ParseFunction member;
    Assignment assign;
};

template <typename Target> Target fromAddress(void* address) {
    Target target;
    static_assert(sizeof target == sizeof address, "one-word function and member pointers");
    memcpy(&target, &address, sizeof target);
    return target;
}

int runCaseTables(const char* how, ParseFunction function, ParseFunction member) {
    int rows = 0;
    for (const CaseTable& table : caseTables) {
        for (size_t i = 0; i < table.count; ++i, ++rows) {
            char failure[512];
            if (!runParseCase(table.rows[i], function, member, failure, sizeof failure)) {
                fail("%s, %s: %s", how, table.name, failure);
            }
        }
    }
    return rows;
}

void checkNullArguments(const char* how, const EntryPoints& parse) {
    const tm before = markedRecord();
    tm t = before;
    if (parse.function(nullptr, "%Y", &t) != nullptr ||
        parse.function("2021", nullptr, &t) != nullptr ||
        parse.function("2021", "%Y", nullptr) != nullptr ||
        parse.member(nullptr, "%Y", &t) != nullptr || !sameBytes(t, before)) {
        fail("%s: a null argument did not return null with the record untouched", how);
    }
}

// Guard bytes around both objects show any write.
void checkAssignment(const char* how, Assignment assign) {
    unsigned char target[3] = {0x5A, 0x5A, 0x5A};
    unsigned char source[3] = {0xC3, 0xC3, 0xC3};
    CDateParser* to = reinterpret_cast<CDateParser*>(&target[1]);
    const CDateParser* from = reinterpret_cast<const CDateParser*>(&source[1]);
    CDateParser& result = (to->*assign)(*from);
    bool untouched = true;
    for (int i = 0; i < 3; ++i) {
        untouched = untouched && target[i] == 0x5A && source[i] == 0xC3;
    }
    if (&result != to || !untouched) {
        fail("%s: assignment wrote bytes or returned another object", how);
    }
}

// Whether the parse skipped `byte` as white space: " z" matches "<byte>z" to
// the end only then.
bool skipsAsWhiteSpace(ParseFunction parse, int byte) {
    const char input[3] = {static_cast<char>(byte), 'z', '\0'};
    tm t = markedRecord();
    return parse(input, " z", &t) == input + 2;
}

// Exactly the six "C" bytes are white space under the runtime the DLL shares
// with its caller, and under every other locale the runtime offers here the
// library agrees with isspace on every byte.
void checkWhiteSpace(ParseFunction parse) {
    for (int b = 1; b < 256; ++b) {
        const bool expected = b == ' ' || (b >= '\t' && b <= '\r');
        if (skipsAsWhiteSpace(parse, b) != expected) {
            fail("\"C\" locale, byte 0x%02X: white space is %d, want %d", b, !expected, expected);
        }
    }
    const char* const locales[] = {".1252", ".UTF-8", ".932", "French_France.1252"};
    for (const char* name : locales) {
        if (setlocale(LC_ALL, name) == nullptr) {
            printf("locale %s: not offered by this runtime, skipped\n", name);
            continue;
        }
        int spaces = 0;
        for (int b = 1; b < 256; ++b) {
            const bool expected = isspace(b) != 0;
            spaces += expected ? 1 : 0;
            if (skipsAsWhiteSpace(parse, b) != expected) {
                fail("locale %s, byte 0x%02X: white space is %d, isspace says %d", name, b,
                     !expected, expected);
            }
        }
        printf("locale %s: %d white-space bytes, as isspace says\n", name, spaces);
    }
    setlocale(LC_ALL, "C");
}

// One fuzz input, as the fuzz target checks it: exact-size copies, both
// entry points of both bindings, the reference parser, the result inside the
// input, only the fields the format can write changed, the strings unchanged.
void replayInput(const char* name, const unsigned char* data, size_t size,
                 const EntryPoints& linked, const EntryPoints& loaded) {
    const fuzzing::Split parts = fuzzing::split(data, size);
    char* format = static_cast<char*>(malloc(parts.formatLength + 1));
    char* input = static_cast<char*>(malloc(parts.inputLength + 1));
    if (format == nullptr || input == nullptr) {
        fail("%s: out of memory", name);
        free(format);
        free(input);
        return;
    }
    memcpy(format, parts.format, parts.formatLength);
    format[parts.formatLength] = '\0';
    memcpy(input, parts.input, parts.inputLength);
    input[parts.inputLength] = '\0';

    tm before;
    fillWithMarkers(before);
    tm records[5] = {before, before, before, before, before};
    const char* ends[5] = {
        linked.function(input, format, &records[0]),  linked.member(input, format, &records[1]),
        loaded.function(input, format, &records[2]),  loaded.member(input, format, &records[3]),
        reference::parse(input, format, &records[4]),
    };
    for (int i = 1; i < 5; ++i) {
        if (ends[i] != ends[0] || !sameBytes(records[i], records[0])) {
            fail("%s: entry point %d differs from the first%s", name, i,
                 i == 4 ? " (the reference parser)" : "");
        }
    }
    if (ends[0] != nullptr && (ends[0] < input || ends[0] > input + parts.inputLength)) {
        fail("%s: result outside the input", name);
    }
    if (!fuzzing::onlyWritableChanged(before, records[0], fuzzing::writableFields(format))) {
        fail("%s: a field changed that no directive of the format names", name);
    }
    if (memcmp(format, parts.format, parts.formatLength) != 0 ||
        memcmp(input, parts.input, parts.inputLength) != 0) {
        fail("%s: a string was written", name);
    }
    free(format);
    free(input);
}

// File names, one per line, on standard input.
int replayCorpus(const EntryPoints& linked, const EntryPoints& loaded) {
    static unsigned char data[1 << 16];
    char name[1024];
    int replayed = 0;
    while (fgets(name, sizeof name, stdin) != nullptr) {
        name[strcspn(name, "\r\n")] = '\0';
        if (name[0] == '\0') continue;
        FILE* file = fopen(name, "rb");
        if (file == nullptr) {
            fail("%s: cannot open", name);
            continue;
        }
        const size_t size = fread(data, 1, sizeof data, file);
        const bool whole = feof(file) != 0 && ferror(file) == 0;
        fclose(file);
        if (!whole) {
            fail("%s: unreadable or longer than %u bytes", name, unsigned{sizeof data});
            continue;
        }
        replayInput(name, data, size, linked, loaded);
        ++replayed;
    }
    if (replayed == 0) fail("--corpus: no file names on standard input");
    return replayed;
}

int bench(int count) {
    long long frequency = 0;
    long long start = 0;
    long long stop = 0;
    QueryPerformanceFrequency(&frequency);
    const char input[] = "2021-03-07 14:05:09";
    tm t = markedRecord();
    const char* end = nullptr;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < count; ++i) {
        end = DateParser::windowsStrptime(input, "%Y-%m-%d %H:%M:%S", &t);
    }
    QueryPerformanceCounter(&stop);
    if (end != input + 19 || t.tm_sec != 9 || frequency <= 0 || count <= 0) {
        printf("FAIL %s: the benchmark parse went wrong\n", machine);
        return 1;
    }
    // In floating point: 64-bit integer division would need a runtime helper
    // that only MSVC's static runtime has on x86.
    const double seconds = static_cast<double>(stop - start) / static_cast<double>(frequency);
    printf("%s: %.2f ns per parse over %d parses\n", machine, seconds * 1e9 / count, count);
    return 0;
}

int run(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--bench") == 0) return bench(atoi(argv[2]));
    const bool corpus = argc == 2 && strcmp(argv[1], "--corpus") == 0;
    if (argc > 2 || (argc == 2 && !corpus)) {
        printf("FAIL %s: usage: msvc_driver [--corpus | --bench N]\n", machine);
        return 2;
    }

    const EntryPoints linked = {DateParser::windowsStrptime, CDateParser::strpTime,
                                &CDateParser::operator= };
    int rows = runCaseTables("import library", linked.function, linked.member);
    checkNullArguments("import library", linked);
    checkAssignment("import library", linked.assign);
    CDateParser a;
    const CDateParser b;
    if (&(a = b) != &a) fail("import library: a = b is not a");

    void* module = LoadLibraryA(libraryFile);
    if (module == nullptr) {
        fail("LoadLibraryA(\"%s\") failed", libraryFile);
        printf("FAIL %s: %d failures\n", machine, failures);
        return 1;
    }
    const EntryPoints loaded = {
        fromAddress<ParseFunction>(GetProcAddress(module, freeFunctionName)),
        fromAddress<ParseFunction>(GetProcAddress(module, staticMemberName)),
        fromAddress<Assignment>(GetProcAddress(module, assignmentName)),
    };
    if (loaded.function == nullptr || loaded.member == nullptr || loaded.assign == nullptr) {
        fail("GetProcAddress: a decorated name is missing");
        printf("FAIL %s: %d failures\n", machine, failures);
        return 1;
    }
    if (GetProcAddress(module, "_ZN10DateParser15windowsStrptimeEPKcS1_P2tm") != nullptr ||
        GetProcAddress(module, "windowsStrptime") != nullptr) {
        fail("GetProcAddress: a name other than the three decorated ones is exported");
    }
    rows += runCaseTables("LoadLibraryA", loaded.function, loaded.member);
    // Each binding against the other: the same function behind both.
    rows += runCaseTables("import library against LoadLibraryA", linked.function, loaded.member);
    checkNullArguments("LoadLibraryA", loaded);
    checkAssignment("LoadLibraryA", loaded.assign);
    checkWhiteSpace(loaded.function);
    const int replayed = corpus ? replayCorpus(linked, loaded) : 0;
    FreeLibrary(module);

    printf("%s %s: %d case rows, %d corpus inputs, %d failures\n", failures == 0 ? "PASS" : "FAIL",
           machine, rows, replayed, failures);
    return failures == 0 ? 0 : 1;
}

} // namespace

// Marks a program that uses floating point; MSVC's start-up code, absent
// here, would define it.
extern "C" int _fltused = 0;

// The entry point the linker is given: no C runtime start-up code exists for
// this target here, so the arguments come from the shared runtime itself.
extern "C" int driverEntry() {
    _configure_narrow_argv(_crt_argv_unexpanded_arguments);
    exit(run(*__p___argc(), *__p___argv()));
}
