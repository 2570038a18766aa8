// Reading in any case what the library reads in its own ("07-MAR-2021",
// "december", "pm", "14:05 utc"), where it is read: a text in another case
// is never rewritten as a whole, so a name that touches a literal letter
// ("marx" under "%bx") reads as the two it is.
#ifndef KORVANE_TIMESTAMPS_ANY_CASE_H
#define KORVANE_TIMESTAMPS_ANY_CASE_H

#include <ctime>

namespace korvane::timestamps {

// %a or %A (`days`), else %b, %B or %h, by the library's rule in any case:
// the three letters of a short name, then the rest of its full name when
// the text spells all of it. Stores tm_wday or tm_mon; where it ends, or null.
const char* readNameAnyCase(const char* at, bool days, tm& t);

// AM or PM in any case: 1 for AM, 2 for PM, 0 for neither.
int meridiemAnyCase(const char* at);

// One literal letter of FORMAT against the text, in any case.
bool sameLetterAnyCase(char text, char letter);

// The zone words %Z reads in capitals ("utc", "Gmt", "z": a whole word)
// written in capitals in place, in a copy of the text the caller owns;
// whether it was such a word.
bool capitalizeZoneWord(char* at);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_ANY_CASE_H
