// Any format against any input, through both entry points and the plain
// reference parser, under ASan and UBSan: exact-size copies make a read past
// either terminator a fault.
#include <korvane/date_parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_input.h"
#include "reference/reference_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::Split parts = fuzzing::split(data, size);
    std::unique_ptr<char[]> format(new char[parts.formatLength + 1]);
    std::unique_ptr<char[]> input(new char[parts.inputLength + 1]);
    std::memcpy(format.get(), parts.format, parts.formatLength);
    format[parts.formatLength] = '\0';
    std::memcpy(input.get(), parts.input, parts.inputLength);
    input[parts.inputLength] = '\0';

    tm before;
    fuzzing::fillWithMarkers(before);
    tm viaFunction = before;
    tm viaClass = before;
    const char* end = DateParser::windowsStrptime(input.get(), format.get(), &viaFunction);
    const char* endClass = DateParser::CDateParser::strpTime(input.get(), format.get(), &viaClass);

    if (end != endClass || std::memcmp(&viaFunction, &viaClass, sizeof viaFunction) != 0) {
        std::abort(); // the two entry points disagree
    }
    if (end != nullptr && (end < input.get() || end > input.get() + parts.inputLength)) {
        std::abort(); // result outside the input
    }
    if (!fuzzing::onlyWritableChanged(before, viaFunction, fuzzing::writableFields(format.get()))) {
        std::abort(); // a field changed that no directive of the format names
    }
    tm viaReference = before;
    const char* endReference = reference::parse(input.get(), format.get(), &viaReference);
    if (end != endReference || std::memcmp(&viaFunction, &viaReference, sizeof viaFunction) != 0) {
        std::abort(); // differs from the plain reference parser
    }
    if (std::memcmp(format.get(), parts.format, parts.formatLength) != 0 ||
        std::memcmp(input.get(), parts.input, parts.inputLength) != 0) {
        std::abort(); // a string was written
    }
    return 0;
}
