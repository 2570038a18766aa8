#include "messages.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "escape.h"

namespace parse_date {
namespace {

// A reader that went away is no error to report: end as GNU tools do, by
// the signal a closed pipe raises.
[[noreturn]] void endQuietly() {
    // Should either fail, the status below ends the run all the same.
#if defined(SIGPIPE)
    static_cast<void>(std::signal(SIGPIPE, SIG_DFL));
    static_cast<void>(std::raise(SIGPIPE));
#endif
    std::_Exit(ioError);
}

} // namespace

void writeMessage(const std::string& message) {
    if (std::fputs(message.c_str(), stderr) == EOF || std::fflush(stderr) == EOF) {
#if defined(EPIPE)
        if (errno == EPIPE) endQuietly();
#endif
        std::_Exit(ioError);
    }
}

int reportWriteError() {
#if defined(EPIPE)
    if (errno == EPIPE) endQuietly();
#endif
    writeMessage(std::string("parse-date: cannot write output: ") + std::strerror(errno) + "\n");
    return ioError;
}

std::string quotedName(const std::string& name) {
    std::string quoted;
    appendQuoted(quoted, name.data(), name.size(), 200);
    return quoted;
}

} // namespace parse_date
