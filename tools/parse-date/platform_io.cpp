#include "platform_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <io.h>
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

void setErrnoFromWindows(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        errno = ENOMEM;
        break;
    case ERROR_TOO_MANY_OPEN_FILES:
        errno = EMFILE;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_CANT_RESOLVE_FILENAME: // a symbolic link that leads back to itself
        errno = ELOOP;
        break;
    default:
        errno = EIO;
        break;
    }
}

namespace {

// Standard input read on a thread of its own, for when nothing says
// whether a read of it would wait: a console, whose handle is signalled
// by any key or mouse event, or a pipe that PeekNamedPipe cannot look
// into (wine's, from a POSIX pipe). The thread is left blocked in its
// read when the run ends.
class InputReader {
  public:
    explicit InputReader(HANDLE handle) : handle_(handle) {
        std::thread([this] { run(); }).detach();
    }

    bool ready() {
        const std::lock_guard<std::mutex> guard(lock_);
        return !bytes_.empty() || ended_;
    }

    long take(char* buffer, std::size_t size) {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return !bytes_.empty() || ended_; });
        if (bytes_.empty()) {
            if (error_ == 0) return 0;
            errno = error_;
            return -1;
        }
        const std::size_t count = std::min(size, bytes_.size());
        std::memcpy(buffer, bytes_.data(), count);
        bytes_.erase(0, count);
        changed_.notify_all();
        return static_cast<long>(count);
    }

  private:
    void run() {
        char chunk[65536];
        for (;;) {
            DWORD got = 0;
            const bool read = ReadFile(handle_, chunk, sizeof chunk, &got, nullptr) != 0;
            const DWORD failure = read ? NO_ERROR : GetLastError();
            std::unique_lock<std::mutex> guard(lock_);
            if (!read || got == 0) {
                ended_ = true;
                if (!read && failure != ERROR_BROKEN_PIPE && failure != ERROR_HANDLE_EOF) {
                    setErrnoFromWindows(failure);
                    error_ = errno;
                }
                changed_.notify_all();
                return;
            }
            bytes_.append(chunk, got);
            changed_.notify_all();
            // Bounded as a pipe's own buffer is: the writer waits for the reading.
            changed_.wait(guard, [this] { return bytes_.size() < sizeof chunk; });
        }
    }

    HANDLE handle_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::string bytes_;
    bool ended_ = false;
    int error_ = 0;
};

// Standard input's, once descriptorReady has needed one.
InputReader* inputReader = nullptr;

} // namespace

int openForReading(const char* path) {
    // Shared for deleting and renaming too: a log followed or read here must
    // not keep its writer from rotating it, as on POSIX. A folder opens, as
    // there, and reading it fails.
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        setErrnoFromWindows(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd == -1) {
        const int saved = errno;
        CloseHandle(file);
        errno = saved;
    }
    return fd;
}

void closeDescriptor(int fd) {
    static_cast<void>(_close(fd));
}

long readSome(int fd, char* buffer, std::size_t size) {
    if (fd == standardInput && inputReader != nullptr) return inputReader->take(buffer, size);
    // Straight from the handle: the C runtime's _read, once it has met the
    // end of a file, answers 0 until the next seek, and a followed file
    // grows past that end.
    const intptr_t handle = _get_osfhandle(fd);
    if (handle == -1) {
        errno = EBADF;
        return -1;
    }
    const DWORD chunk = size > INT_MAX ? INT_MAX : static_cast<DWORD>(size);
    DWORD got = 0;
    if (ReadFile(reinterpret_cast<HANDLE>(handle), buffer, chunk, &got, nullptr) != 0) {
        return static_cast<long>(got);
    }
    const DWORD error = GetLastError();
    // A pipe whose writer has closed it is at its end, as on POSIX.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &information) != 0 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
    } else {
        setErrnoFromWindows(error);
    }
    return -1;
}

void useBinaryStandardStreams() {
    static_cast<void>(_setmode(standardInput, _O_BINARY));
    static_cast<void>(_setmode(1, _O_BINARY));
    static_cast<void>(_setmode(2, _O_BINARY));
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

void useBinaryStandardStreams() {}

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
// Windows' own identity of an open file: the volume's serial number and the
// file's index on it. The C runtime's st_dev is a drive number that one call
// fills and another leaves 0, and its st_ino is always 0.
bool identityOfHandle(HANDLE handle, FileIdentity& identity) {
    identity = FileIdentity();
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        // A pipe, a console or a device: no file to tell apart from another.
        if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
            setErrnoFromWindows(GetLastError());
            return false;
        }
        return true;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information) == 0) {
        setErrnoFromWindows(GetLastError());
        return false;
    }
    identity.directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    identity.regular = !identity.directory;
    identity.device = information.dwVolumeSerialNumber;
    identity.inode = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                     information.nFileIndexLow;
    identity.size =
        static_cast<long long>((static_cast<unsigned long long>(information.nFileSizeHigh) << 32) |
                               information.nFileSizeLow);
    return true;
}
} // namespace

bool identityOfName(const char* path, FileIdentity& identity) {
    // Attributes alone, shared every way: looking at a file must disturb
    // neither its writer nor one that renames or deletes it. Backup
    // semantics let a folder be opened too.
    const HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        setErrnoFromWindows(GetLastError());
        return false;
    }
    const bool known = identityOfHandle(file, identity);
    const int saved = errno;
    CloseHandle(file);
    errno = saved;
    return known;
}

bool identityOfDescriptor(int fd, FileIdentity& identity) {
    const intptr_t handle = _get_osfhandle(fd);
    if (handle == -1) {
        errno = EBADF;
        return false;
    }
    return identityOfHandle(reinterpret_cast<HANDLE>(handle), identity);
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

bool descriptorReady(int fd) {
    if (fd == standardInput && inputReader != nullptr) return inputReader->ready();
    const intptr_t value = _get_osfhandle(fd);
    if (value == -1) return true; // the read says what is wrong
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_PIPE) {
        DWORD available = 0;
        if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) != 0) {
            return available > 0;
        }
        // A pipe whose writer is gone is at its end: ready.
        if (GetLastError() == ERROR_BROKEN_PIPE || fd != standardInput) return true;
    } else if (type != FILE_TYPE_CHAR || fd != standardInput) {
        return true;
    }
    inputReader = new InputReader(handle);
    return inputReader->ready();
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

const char* errorText(int error) {
#if defined(_WIN32)
    if (error == ELOOP) return "Too many levels of symbolic links";
#endif
    return std::strerror(error);
}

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
