// What parse-date says on standard error, and the exit statuses.
#ifndef PARSE_DATE_MESSAGES_H
#define PARSE_DATE_MESSAGES_H

#include <string>

namespace parse_date {

enum ExitStatus { allParsed = 0, someFailed = 1, usageError = 2, ioError = 3 };

// Writes one message. One that cannot be written ends the run at once
// (status 3, or by SIGPIPE when the reader went away): nobody would learn of
// the failures that follow.
void writeMessage(const std::string& message);

// "parse-date: cannot write output: ...", for a failed flush of results;
// returns the status to exit with.
int reportWriteError();

// A file's name in a message: quoted, escaped and cut, as input is.
std::string quotedName(const std::string& name);

} // namespace parse_date

#endif // PARSE_DATE_MESSAGES_H
