#include "in_place_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform_io.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace parse_date {

#if defined(_WIN32)

InPlaceFile::~InPlaceFile() = default;

bool InPlaceFile::open(const std::string&, std::string& error) {
    error = "editing in place is not supported on Windows";
    return false;
}

bool InPlaceFile::commit(const std::string&, std::string& error) {
    error = "editing in place is not supported on Windows";
    return false;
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
