// Loads the built library by file name, as a plugin host would, and drives the
// three exported names.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "tm_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using namespace testing_support;

using ParseFunction = char* (*)(const char*, const char*, tm*);
struct ParserClass {}; // stands in for the empty CDateParser
// operator= is a member: on 32-bit x86 Windows its `this` travels in ECX
// (thiscall), which only a call through a member pointer passes right.
using Assignment = ParserClass& (ParserClass::*)(const ParserClass&);

const char* const freeFunctionName = "_ZN10DateParser15windowsStrptimeEPKcS1_P2tm";
const char* const staticMemberName = "_ZN10DateParser11CDateParser8strpTimeEPKcS2_P2tm";
const char* const assignmentName = "_ZN10DateParser11CDateParseraSERKS0_";

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const char* path) {
#if defined(_WIN32)
        handle_ = LoadLibraryA(path);
#else
        handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~LoadedLibrary() {
#if defined(_WIN32)
        if (handle_ != nullptr) FreeLibrary(handle_);
#else
        if (handle_ != nullptr) dlclose(handle_);
#endif
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const {
        return handle_ != nullptr;
    }

    template <typename Function> Function resolve(const char* name) const {
#if defined(_WIN32)
        FARPROC address = GetProcAddress(handle_, name);
#else
        void* address = dlsym(handle_, name);
#endif
        Function function = nullptr;
        static_assert(sizeof function == sizeof address, "function pointers are data-sized here");
        std::memcpy(&function, &address, sizeof function);
        return function;
    }

    // A member pointer of this ABI is the function's address followed by a
    // `this` adjustment, here zero; null when the name is not exported.
    Assignment resolveMember(const char* name) const {
        const auto function = resolve<void (*)()>(name);
        if (function == nullptr) return nullptr;
        Assignment member;
        static_assert(sizeof member >= sizeof function, "a member pointer holds an address");
        std::memset(&member, 0, sizeof member);
        std::memcpy(&member, &function, sizeof function);
        return member;
    }

  private:
#if defined(_WIN32)
    HMODULE handle_ = nullptr;
#else
    void* handle_ = nullptr;
#endif
};

class LoadLibraryTest : public ::testing::Test {
  protected:
    LoadedLibrary library{KORVANE_DATE_LIBRARY_FILE};
};

TEST_F(LoadLibraryTest, ResolvesTheThreeExportedNames) {
    ASSERT_TRUE(library.loaded()) << KORVANE_DATE_LIBRARY_FILE;
    EXPECT_NE(library.resolve<ParseFunction>(freeFunctionName), nullptr);
    EXPECT_NE(library.resolve<ParseFunction>(staticMemberName), nullptr);
    EXPECT_NE(library.resolveMember(assignmentName), nullptr);
    // Internal helpers stay hidden.
    EXPECT_EQ(library.resolve<ParseFunction>("_ZN10DateParser6detail15matchMeridianEPKc"), nullptr);
}

TEST_F(LoadLibraryTest, BothEntryPointsGiveIdenticalResultsAndRecords) {
    ASSERT_TRUE(library.loaded());
    const auto viaFunction = library.resolve<ParseFunction>(freeFunctionName);
    const auto viaClass = library.resolve<ParseFunction>(staticMemberName);
    ASSERT_NE(viaFunction, nullptr);
    ASSERT_NE(viaClass, nullptr);

    const struct {
        const char* input;
        const char* format;
    } cases[] = {
        {"2021-03-07 14:05:09", "%Y-%m-%d %H:%M:%S"},
        {"Sun, 07 Mar 2021 14:05:09", "%a, %d %b %Y %H:%M:%S"},
        {"03/07/21 02:05:09 PM", "%m/%d/%y %I:%M:%S %p"},
        {"2021-13-07", "%Y-%m-%d"},
        {"2021-05", "%Y"},
        {"", ""},
        {nullptr, "%Y"},
        {"2021", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format != nullptr ? c.format : "(null)") + " on " +
                     (c.input != nullptr ? c.input : "(null)"));
        tm first = markedRecord();
        tm second = markedRecord();
        const char* endFunction = viaFunction(c.input, c.format, &first);
        const char* endClass = viaClass(c.input, c.format, &second);
        EXPECT_EQ(endFunction, endClass);
        EXPECT_TRUE(sameBytes(first, second)) << describe(first) << " vs " << describe(second);
    }
    EXPECT_EQ(viaFunction("2021", "%Y", nullptr), nullptr);
    EXPECT_EQ(viaClass("2021", "%Y", nullptr), nullptr);

    tm t = markedRecord();
    const char input[] = "2021-03-07 14:05:09";
    EXPECT_EQ(viaFunction(input, "%Y-%m-%d %H:%M:%S", &t), input + 19);
    EXPECT_EQ(t.tm_year, 121);
    EXPECT_EQ(t.tm_sec, 9);
}

TEST_F(LoadLibraryTest, AssignmentReturnsItsTargetAndChangesNothing) {
    ASSERT_TRUE(library.loaded());
    const Assignment assign = library.resolveMember(assignmentName);
    ASSERT_NE(assign, nullptr);
    // Guard bytes around both objects show any write. Each object has a
    // pointer's room, which a member pointer call may read (for a virtual
    // function) as far as the compiler knows.
    constexpr std::size_t size = 3 * sizeof(void*);
    alignas(void*) unsigned char target[size];
    alignas(void*) unsigned char source[size];
    std::memset(target, 0x5A, size);
    std::memset(source, 0xC3, size);
    auto* to = reinterpret_cast<ParserClass*>(&target[sizeof(void*)]);
    const auto* from = reinterpret_cast<const ParserClass*>(&source[sizeof(void*)]);
    // A wrong `this` (a plain function call on x86) returns some other address.
    EXPECT_EQ(&(to->*assign)(*from), to);
    for (unsigned char b : target)
        EXPECT_EQ(b, 0x5A);
    for (unsigned char b : source)
        EXPECT_EQ(b, 0xC3);
}

} // namespace
