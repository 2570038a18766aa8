/*
 * Finds which calendar name begins the input by trying paired full and short names in table order.
 */
#include "calendar_names.h"

#include <string.h>

namespace DateParser {
namespace detail {

int matchCalendarName(const char* const* fullTable, const char* const* shortTable, int count,
                      const char*& cursor) noexcept {
    for (int i = 0; i < count; ++i) {
        // Full name first: on "March 5", trying "Mar" first would leave "ch 5" unread.
        const char* const candidates[2] = {fullTable[i], shortTable[i]};
        for (const char* name : candidates) {
            const size_t length = strlen(name);
            // strncmp stops at the input's terminator, so input shorter than the name simply
            // mismatches.
            if (strncmp(cursor, name, length) == 0) {
                cursor += length;
                return i;
            }
        }
    }
    return noMatch;
}

} // namespace detail
} // namespace DateParser
