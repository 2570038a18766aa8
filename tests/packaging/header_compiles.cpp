// The public header on its own, in the oldest language mode it promises, and
// its version macros against the project's version.
#include <korvane/date_parser.h>

static_assert(KORVANE_DATE_VERSION_MAJOR == KORVANE_DATE_PROJECT_VERSION_MAJOR &&
                  KORVANE_DATE_VERSION_MINOR == KORVANE_DATE_PROJECT_VERSION_MINOR &&
                  KORVANE_DATE_VERSION_PATCH == KORVANE_DATE_PROJECT_VERSION_PATCH,
              "the header's version is not project(VERSION)");
