#include "file_watch.h"

#include <algorithm>
#include <csignal>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#if defined(__linux__)
#include <sys/inotify.h>
#endif

namespace parse_date {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

// Without a notice of changes, how often the inputs are looked at.
constexpr int pollingMilliseconds = 200;
// With one, how often all the same: a file on a network folder changes
// without a notice.
constexpr int noticedMilliseconds = 1000;
// After a notice, how long to let more writes come before looking: a
// writer of thousands of lines a second is read in a few dozen looks.
constexpr int gatherMilliseconds = 25;

#if defined(_WIN32)

void onStop(int) {
    stopRequested = 1;
}

#else

// The signal handler wakes a wait through this pipe, which a flag alone
// could not do between the look at the flag and the wait.
int wakeRead = -1;
int wakeWrite = -1;
struct sigaction previousInterrupt;
struct sigaction previousTerminate;

void onStop(int) {
    const int saved = errno;
    stopRequested = 1;
    if (wakeWrite != -1) {
        const char byte = 1;
        static_cast<void>(::write(wakeWrite, &byte, 1));
    }
    errno = saved;
}

void drain(int fd) {
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

// Waits for one of `fds` up to `milliseconds`; which are readable is in
// their revents.
void pollFor(pollfd* fds, std::size_t count, int milliseconds) {
    if (::poll(fds, static_cast<nfds_t>(count), milliseconds) == -1) {
        for (std::size_t i = 0; i < count; ++i)
            fds[i].revents = 0;
    }
}

#endif

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

FileWatch::FileWatch() {
    stopRequested = 0;
#if defined(_WIN32)
    static_cast<void>(std::signal(SIGINT, onStop));
    static_cast<void>(std::signal(SIGTERM, onStop));
#else
    int ends[2];
    if (::pipe(ends) == 0) {
        for (int fd : ends) {
            static_cast<void>(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK));
            static_cast<void>(::fcntl(fd, F_SETFD, FD_CLOEXEC));
        }
        wakeRead = ends[0];
        wakeWrite = ends[1];
    }
    struct sigaction action = {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    static_cast<void>(::sigaction(SIGINT, &action, &previousInterrupt));
    static_cast<void>(::sigaction(SIGTERM, &action, &previousTerminate));
#endif
#if defined(__linux__)
    notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
}

FileWatch::~FileWatch() {
#if defined(_WIN32)
    static_cast<void>(std::signal(SIGINT, SIG_DFL));
    static_cast<void>(std::signal(SIGTERM, SIG_DFL));
#else
    static_cast<void>(::sigaction(SIGINT, &previousInterrupt, nullptr));
    static_cast<void>(::sigaction(SIGTERM, &previousTerminate, nullptr));
    if (wakeRead != -1) {
        ::close(wakeRead);
        ::close(wakeWrite);
        wakeRead = wakeWrite = -1;
    }
    if (notify_ != -1) ::close(notify_);
#endif
}

void FileWatch::watchFileNamed(const std::string& path) {
    const std::string folder = folderOf(path);
    if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return;
    folders_.push_back(folder);
#if defined(__linux__)
    if (notify_ == -1) return;
    constexpr std::uint32_t events = IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE;
    if (::inotify_add_watch(notify_, folder.c_str(), events) == -1) {
        // A folder that cannot be watched is polled, as every other then is.
        ::close(notify_);
        notify_ = -1;
    }
#endif
}

int FileWatch::longestWait() const {
    return notify_ != -1 ? noticedMilliseconds : pollingMilliseconds;
}

bool FileWatch::stopped() const {
    return stopRequested != 0;
}

void FileWatch::wait(int milliseconds) {
    if (stopped()) return;
    milliseconds = std::max(0, std::min(milliseconds, longestWait()));
#if defined(_WIN32)
    for (int waited = 0; waited < milliseconds && !stopped(); waited += 50) {
        Sleep(static_cast<DWORD>(std::min(50, milliseconds - waited)));
    }
#else
    pollfd fds[3];
    std::size_t count = 0;
    if (wakeRead != -1) fds[count++] = {wakeRead, POLLIN, 0};
    const std::size_t notifyAt = count;
    if (notify_ != -1) fds[count++] = {notify_, POLLIN, 0};
    if (standardInput_) fds[count++] = {0, POLLIN, 0};
    pollFor(fds, count, milliseconds);
    if (notify_ != -1 && (fds[notifyAt].revents & POLLIN) != 0) {
        drain(notify_);
        if (wakeRead != -1) {
            pollfd stop = {wakeRead, POLLIN, 0};
            pollFor(&stop, 1, gatherMilliseconds);
        }
        drain(notify_);
    }
#endif
}

} // namespace parse_date
