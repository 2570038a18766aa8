#include "in_place_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform_io.h"

#if defined(_WIN32)
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace parse_date {

#if defined(_WIN32)

namespace {

std::string systemError(DWORD error) {
    setErrnoFromWindows(error);
    return std::strerror(errno);
}

// The name a file is known by once links are followed, from a handle to it;
// empty when the system cannot say.
std::string finalName(HANDLE file) {
    char name[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleA(file, name, sizeof name, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof name) return std::string();
    std::string found(name, length);
    // Plain drive paths keep their usual form; \\?\UNC\ and the rest stay.
    if (found.compare(0, 4, "\\\\?\\") == 0 && found.size() > 6 && found[5] == ':') {
        found.erase(0, 4);
    }
    return found;
}

} // namespace

InPlaceFile::~InPlaceFile() {
    if (output_ != nullptr) static_cast<void>(std::fclose(output_));
    if (!temporary_.empty()) static_cast<void>(DeleteFileA(temporary_.c_str()));
    if (input_ != -1) closeDescriptor(input_);
}

bool InPlaceFile::open(const std::string& path, std::string& error) {
    FileIdentity given;
    if (identityOfName(path.c_str(), given) && !given.regular) {
        error = "not a regular file";
        return false;
    }
    input_ = openForReading(path.c_str());
    FileIdentity opened;
    if (input_ == -1 || !identityOfDescriptor(input_, opened)) {
        error = std::strerror(errno);
        return false;
    }
    if (!opened.regular) {
        error = "not a regular file";
        return false;
    }
    device_ = opened.device;
    inode_ = opened.inode;
    target_ = finalName(reinterpret_cast<HANDLE>(_get_osfhandle(input_)));
    if (target_.empty()) target_ = path;
    const std::size_t slash = target_.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = target_.substr(slash == std::string::npos ? 0 : slash + 1);
    // A name no other run picks: the process and a counter, tried again on
    // the rare clash with a file left by a run that was killed.
    static unsigned counter = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        char suffix[32];
        static_cast<void>(std::snprintf(suffix, sizeof suffix, ".%lx.%x",
                                        static_cast<unsigned long>(GetCurrentProcessId()),
                                        counter++));
        temporary_ = folder + ".parse-date." + base + suffix;
        file = CreateFileA(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = systemError(GetLastError());
        temporary_.clear();
        return false;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd == -1) {
        error = std::strerror(errno);
        CloseHandle(file);
        return false;
    }
    output_ = _fdopen(fd, "wb");
    if (output_ == nullptr) {
        error = std::strerror(errno);
        static_cast<void>(_close(fd));
        return false;
    }
    return true;
}

bool InPlaceFile::commit(const std::string& backupSuffix, std::string& error) {
    std::FILE* output = output_;
    output_ = nullptr;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(output)));
    if (std::fflush(output) != 0) {
        error = std::strerror(errno);
        static_cast<void>(std::fclose(output));
        return false;
    }
    if (FlushFileBuffers(handle) == 0) {
        error = systemError(GetLastError());
        static_cast<void>(std::fclose(output));
        return false;
    }
    if (std::fclose(output) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // A log rotated while it was read has a new file at its name, which the
    // old one's rewrite must not replace.
    FileIdentity now;
    if (!identityOfName(target_.c_str(), now) || now.device != device_ || now.inode != inode_) {
        error = "the file changed while it was read (rotated?), so it is left as it is";
        return false;
    }
    const std::string backup = backupSuffix.empty() ? std::string() : target_ + backupSuffix;
    // An older backup gives way, as the POSIX build's does.
    if (!backup.empty() && DeleteFileA(backup.c_str()) == 0 &&
        GetLastError() != ERROR_FILE_NOT_FOUND) {
        error = "cannot keep the original as " + backup + ": " + systemError(GetLastError());
        return false;
    }
    if (ReplaceFileA(target_.c_str(), temporary_.c_str(), backup.empty() ? nullptr : backup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) == 0) {
        const DWORD failure = GetLastError();
        // Whatever ReplaceFile managed, the original is still at its name
        // but for these two, where it is now the backup: put it back.
        if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
            failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            if (!backup.empty()) static_cast<void>(MoveFileExA(backup.c_str(), target_.c_str(), 0));
        }
        error = systemError(failure);
        return false;
    }
    temporary_.clear();
    return true;
}

#else

InPlaceFile::~InPlaceFile() {
    if (output_ != nullptr) static_cast<void>(std::fclose(output_));
    if (!temporary_.empty()) static_cast<void>(::unlink(temporary_.c_str()));
    if (input_ != -1) closeDescriptor(input_);
}

bool InPlaceFile::open(const std::string& path, std::string& error) {
    // What the name leads to first: a pipe behind /dev/stdin has no path
    // that realpath could give, and is no file to rewrite either.
    struct stat given {};
    if (::stat(path.c_str(), &given) == 0 && !S_ISREG(given.st_mode)) {
        error = "not a regular file";
        return false;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    target_ = resolved;
    std::free(resolved);
    struct stat status {};
    if (::stat(target_.c_str(), &status) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "not a regular file";
        return false;
    }
    input_ = openForReading(target_.c_str());
    struct stat opened {};
    if (input_ == -1 || ::fstat(input_, &opened) != 0) {
        error = std::strerror(errno);
        return false;
    }
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    const std::size_t slash = target_.rfind('/');
    std::string pattern =
        target_.substr(0, slash + 1) + ".parse-date." + target_.substr(slash + 1) + ".XXXXXX";
    const int fd = ::mkstemp(&pattern[0]);
    if (fd == -1) {
        error = std::strerror(errno);
        return false;
    }
    temporary_ = pattern;
    // The mode and owner first, so that the new text is never readable by
    // more people than the old; an owner that cannot be kept is an error.
    if (::fchmod(fd, status.st_mode & 07777) != 0 ||
        ((status.st_uid != ::geteuid() || status.st_gid != ::getegid()) &&
         ::fchown(fd, status.st_uid, status.st_gid) != 0)) {
        error = std::strerror(errno);
        static_cast<void>(::close(fd));
        return false;
    }
    output_ = ::fdopen(fd, "wb");
    if (output_ == nullptr) {
        error = std::strerror(errno);
        static_cast<void>(::close(fd));
        return false;
    }
    return true;
}

bool InPlaceFile::commit(const std::string& backupSuffix, std::string& error) {
    std::FILE* output = output_;
    output_ = nullptr;
    if (std::fflush(output) != 0 || ::fsync(::fileno(output)) != 0) {
        error = std::strerror(errno);
        static_cast<void>(std::fclose(output));
        return false;
    }
    if (std::fclose(output) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // A log rotated while it was read has a new file at its name, which the
    // old one's rewrite must not replace.
    struct stat now {};
    if (::stat(target_.c_str(), &now) != 0 || now.st_dev != device_ || now.st_ino != inode_) {
        error = "the file changed while it was read (rotated?), so it is left as it is";
        return false;
    }
    if (!backupSuffix.empty()) {
        const std::string backup = target_ + backupSuffix;
        if (::link(target_.c_str(), backup.c_str()) != 0 &&
            (errno != EEXIST || ::unlink(backup.c_str()) != 0 ||
             ::link(target_.c_str(), backup.c_str()) != 0)) {
            error = "cannot keep the original as " + backup + ": " + std::strerror(errno);
            return false;
        }
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    temporary_.clear();
    return true;
}

#endif

} // namespace parse_date
