/*
 * Gives the line reader, the merge and the follower one set of calls over two systems, with a
 * Windows body and a POSIX body chosen at compile time. Descriptors are plain ints: one comes from
 * opening a path, is read in order or at an offset, can be asked for its identity, and is closed
 * by whoever opened it. Failures come back as -1, false or null for the caller to report. The
 * process-wide settings, the time zone and the descriptor limit, must be made before the code that
 * depends on them runs.
 */
#include "platform_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace parse_date {

#if defined(_WIN32)

int openForReading(const char* path) {
    return _open(path, _O_RDONLY | _O_BINARY);
}

void closeDescriptor(int fd) {
    static_cast<void>(_close(fd));
}

long readSome(int fd, char* buffer, std::size_t size) {
    // _read takes an unsigned count but returns an int, so a larger request is cut to INT_MAX:
    // asked for 3 GiB, it reads at most 2147483647 bytes and the caller reads on.
    const unsigned int chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
    return _read(fd, buffer, chunk);
}

void readStandardInputAsBytes() {
    static_cast<void>(_setmode(standardInput, _O_BINARY));
}

bool standardOutputIsTerminal() {
    return _isatty(1) != 0;
}

int terminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0) {
        // Both edges are inside the window, hence the 1: Left 0 and Right 119 make 120 columns.
        return info.srWindow.Right - info.srWindow.Left + 1;
    }
    return 80;
}

void useUtcAsLocalTime() {
    static_cast<void>(_putenv_s("TZ", "UTC0"));
    // The C runtime keeps the zone it has already worked out, so it must be told to read TZ again.
    _tzset();
}

#else

int openForReading(const char* path) {
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd == -1 && errno == EINTR);
    return fd;
}

void closeDescriptor(int fd) {
    // Nothing was written through it: a failed close loses nothing.
    static_cast<void>(::close(fd));
}

long readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        // Only a read interrupted by a signal is repeated; the end of input (0) and other errors
        // go to the caller.
        if (got != -1 || errno != EINTR) return static_cast<long>(got);
    }
}

void readStandardInputAsBytes() {}

bool standardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) != 0;
}

int terminalColumns() {
    winsize size{};
    // A terminal may answer with zero columns when it does not know its size; that counts as no
    // answer.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col != 0) return size.ws_col;
    return 80;
}

void useUtcAsLocalTime() {
    static_cast<void>(::setenv("TZ", "UTC0", 1));
    ::tzset();
}

#endif

// When this returns false, `seconds` is left as it was.
bool modifiedTime(int fd, long long& seconds) {
#if defined(_WIN32)
    struct _stat64 status;
    if (_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return false;
#else
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
#endif
    seconds = static_cast<long long>(status.st_mtime);
    return true;
}

#if defined(_WIN32)
namespace {
void copyIdentity(const struct _stat64& status, FileIdentity& identity) {
    identity.regular = (status.st_mode & _S_IFMT) == _S_IFREG;
    identity.directory = (status.st_mode & _S_IFMT) == _S_IFDIR;
    identity.device = static_cast<unsigned long long>(status.st_dev);
    identity.inode = 0;
    identity.size = static_cast<long long>(status.st_size);
}
} // namespace

bool identityOfName(const char* path, FileIdentity& identity) {
    struct _stat64 status;
    if (_stat64(path, &status) != 0) return false;
    copyIdentity(status, identity);
    return true;
}

bool identityOfDescriptor(int fd, FileIdentity& identity) {
    struct _stat64 status;
    if (_fstat64(fd, &status) != 0) return false;
    copyIdentity(status, identity);
    return true;
}

bool rewindDescriptor(int fd) {
    return _lseeki64(fd, 0, SEEK_SET) == 0;
}

long readAt(int fd, char* buffer, std::size_t size, long long offset) {
    // The read moves the descriptor's one position, so that is noted first and put back after. If
    // it cannot be put back the bytes read are given up for -1, since the next readSome would
    // start at the wrong place.
    const long long at = _lseeki64(fd, 0, SEEK_CUR);
    if (at == -1 || _lseeki64(fd, offset, SEEK_SET) == -1) return -1;
    const long got = readSome(fd, buffer, size);
    return _lseeki64(fd, at, SEEK_SET) == -1 ? -1 : got;
}

bool descriptorReady(int) {
    return true;
}
#else
namespace {
void copyIdentity(const struct stat& status, FileIdentity& identity) {
    identity.regular = S_ISREG(status.st_mode);
    identity.directory = S_ISDIR(status.st_mode);
    identity.device = static_cast<unsigned long long>(status.st_dev);
    identity.inode = static_cast<unsigned long long>(status.st_ino);
    identity.size = static_cast<long long>(status.st_size);
}
} // namespace

bool identityOfName(const char* path, FileIdentity& identity) {
    struct stat status;
    // stat follows symbolic links, so a link is described by the file it points to now.
    if (::stat(path, &status) != 0) return false;
    copyIdentity(status, identity);
    return true;
}

bool identityOfDescriptor(int fd, FileIdentity& identity) {
    struct stat status;
    if (::fstat(fd, &status) != 0) return false;
    copyIdentity(status, identity);
    return true;
}

bool rewindDescriptor(int fd) {
    return ::lseek(fd, 0, SEEK_SET) == 0;
}

long readAt(int fd, char* buffer, std::size_t size, long long offset) {
    for (;;) {
        // pread takes its own offset and leaves the descriptor's position alone, so nothing has to
        // be restored.
        const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got != -1 || errno != EINTR) return static_cast<long>(got);
    }
}

bool descriptorReady(int fd) {
    pollfd one{fd, POLLIN, 0};
    int ready;
    do {
        // A timeout of 0 makes poll answer at once. It reports a hang-up even though only POLLIN
        // was asked for, so a pipe whose writer has gone counts as ready.
        ready = ::poll(&one, 1, 0);
    } while (ready == -1 && errno == EINTR);
    // An error on the descriptor is ready too: the read says what it is.
    return ready != 0;
}
#endif

void raiseOpenFileLimit() {
#if !defined(_WIN32)
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        // A refusal is ignored because openFileLimit asks for the limit in force; runMerge
        // therefore calls it after this.
        static_cast<void>(::setrlimit(RLIMIT_NOFILE, &limit));
    }
#endif
}

std::size_t openFileLimit() {
#if defined(_WIN32)
    return 8192; // the C runtime's own table of descriptors
#else
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        // Unlimited or unknown becomes 1048576, a finite number that runMerge can subtract from.
        return 1 << 20;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
#endif
}

std::FILE* openScratchFile() {
#if defined(_WIN32)
    return std::tmpfile();
#else
    // An empty TMPDIR counts as unset; otherwise the path would begin at the root folder.
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    path += "/parse-date.XXXXXX";
    // mkstemp writes the name it chose over the X's in `path`, which the unlink below then uses.
    const int fd = ::mkstemp(&path[0]);
    if (fd == -1) return nullptr;
    static_cast<void>(::unlink(path.c_str()));
    static_cast<void>(::fcntl(fd, F_SETFD, FD_CLOEXEC));
    // Open for reading too, because a merge reads its scratch file back through this same stream.
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        // close may change errno, and the caller reports why fdopen failed.
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return file;
#endif
}

} // namespace parse_date
