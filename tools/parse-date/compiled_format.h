// FORMAT split into the stretches the library reads and the directives the
// tool reads itself (%z, %f, %s), run one after the other on a line.
#ifndef PARSE_DATE_COMPILED_FORMAT_H
#define PARSE_DATE_COMPILED_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "format_elements.h"

namespace parse_date {

// What the tool's directives read, beside the record.
struct ToolFields {
    bool hasOffset = false;
    int offsetSeconds = 0;      // east of UTC, -86400 to 86400
    int fractionDigits = 0;     // 0: no fraction read
    std::uint32_t fraction = 0; // the digits' value: "050" is 50
    bool hasEpoch = false;
    long long epoch = 0;
};

// Where the next "AM" or "PM" is, for one line: looked for once per stretch
// of the line, so that trying every offset stays linear.
struct MeridiemCache {
    char* from = nullptr;  // searched from here...
    char* found = nullptr; // ...to here, the first pair or the line's end
};

class CompiledFormat {
  public:
    // The first `count` elements of a checked FORMAT. `restAllowed`: text
    // may follow a match, so a 12-hour time may be followed by text.
    CompiledFormat(const std::string& format, const std::vector<FormatElement>& elements,
                   std::size_t count, bool restAllowed);

    // Runs the format from `at` on a line that ends at `end` (bytes of it are
    // changed during the call and restored): where the match ends, or null.
    // Stores into `t` and `tool`, which the caller set to their start.
    const char* run(char* at, char* end, tm& t, ToolFields& tool, MeridiemCache& cache) const;

  private:
    struct Piece {
        enum class Kind { library, offset, fraction, epoch };
        Kind kind;
        std::string text;      // for the library: its format
        bool cutAfterMeridiem; // the library's stretch has %p, and text may follow it
        bool endsWithBlanks;   // its last element takes white space
    };
    std::vector<Piece> pieces_;
};

} // namespace parse_date

#endif // PARSE_DATE_COMPILED_FORMAT_H
