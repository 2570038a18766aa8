/*
 * Reads one followed input through a descriptor that may be swapped under way, and tells the
 * caller when it was. Each look goes in a fixed order: rewoundAfterTruncation compares the open
 * file with the offset and last bytes that read recorded, read drains it, and only then checkName
 * asks whether the name now leads elsewhere, since a replacement closes the old descriptor and
 * what was left unread in it. The last change told is remembered across open, read and checkName,
 * so that a state that lasts is reported once.
 */
#include "followed_input.h"

#include <algorithm>
#include <cerrno>

namespace parse_date {
namespace {

constexpr std::size_t tailLength = 64;

} // namespace

FollowedInput::FollowedInput(const std::string* file) : file_(file) {}

FollowedInput::~FollowedInput() {
    close();
}

std::string FollowedInput::name() const {
    return named() ? *file_ : "(standard input)";
}

// Standard input is not owned, so it is only let go of here, not closed.
void FollowedInput::close() {
    if (ownsDescriptor_ && fd_ != -1) closeDescriptor(fd_);
    fd_ = -1;
    ownsDescriptor_ = false;
}

bool FollowedInput::open(std::string& error) {
    if (!named()) {
        fd_ = standardInput;
        FileIdentity identity;
        regular_ = identityOfDescriptor(fd_, identity) && identity.regular;
        return true;
    }
    if (openName(error)) return true;
    // Remembered as told because the caller reports a failed open itself; checkName then stays
    // quiet until the state changes.
    told_ = errno == EISDIR                       ? Change::directory
            : errno == ENOENT || errno == ENOTDIR ? Change::gone
                                                  : Change::unreadable;
    return false;
}

bool FollowedInput::openName(std::string& error) {
    const int fd = openForReading(file_->c_str());
    if (fd == -1) {
        error = errorText(errno);
        return false;
    }
    FileIdentity identity;
    if (!identityOfDescriptor(fd, identity) || identity.directory) {
        error = identity.directory ? errorText(EISDIR) : errorText(errno);
        closeDescriptor(fd);
        // Set after the close, which may change errno: open and checkName tell a directory from
        // other failures by it.
        errno = EISDIR;
        return false;
    }
    fd_ = fd;
    ownsDescriptor_ = true;
    regular_ = identity.regular;
    identity_ = identity;
    offset_ = 0;
    tail_.clear();
    return true;
}

long long FollowedInput::modifiedTime(long long runTime) const {
    long long seconds = 0;
    return named() && fd_ != -1 && parse_date::modifiedTime(fd_, seconds) ? seconds : runTime;
}

FollowedInput::Read FollowedInput::read(std::string& bytes, std::size_t limit, std::string& error) {
    if (fd_ == -1 || ended_) return ended_ ? Read::ended : Read::none;
    // A pipe or a terminal is asked first: a read there would wait.
    if (!regular_ && !descriptorReady(fd_)) return Read::none;
    // The string grows by the whole limit for the read and is cut back to what came, so after
    // nothing or a failure it is as it was before.
    const std::size_t before = bytes.size();
    bytes.resize(before + limit);
    const long got = readSome(fd_, &bytes[before], limit);
    bytes.resize(before + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got > 0) {
        offset_ += got;
        if (regular_) {
            // Only the last bytes read are kept.
            const auto count = static_cast<std::size_t>(got);
            tail_.append(bytes, bytes.size() - std::min(count, tailLength),
                         std::min(count, tailLength));
            // With 64 bytes kept and 10 new ones appended there are 74, and the first 10 go; the
            // tail thus always ends at offset_.
            if (tail_.size() > tailLength) tail_.erase(0, tail_.size() - tailLength);
        }
        return Read::some;
    }
    if (got == 0) {
        if (regular_) return Read::none;
        ended_ = true;
        return Read::ended;
    }
    error = errorText(errno);
    if (!named()) {
        ended_ = true;
        return Read::failed;
    }
    // Unlike standard input, a named file gets another chance: with no descriptor open, the next
    // checkName opens it anew and returns `appeared`.
    close();
    told_ = Change::unreadable;
    return Read::failed;
}

bool FollowedInput::rewoundAfterTruncation() {
    if (fd_ == -1 || !regular_ || offset_ == 0) return false;
    FileIdentity now;
    if (!identityOfDescriptor(fd_, now)) return false;
    bool cut = now.size < offset_;
    // A file that has grown past the offset may still be a new writing. After 1000 bytes with a
    // tail of 64, bytes 936 to 999 are read again and must match; a short read counts as cut too.
    if (!cut && now.size > offset_ && !tail_.empty()) {
        char there[tailLength];
        const long long at = offset_ - static_cast<long long>(tail_.size());
        cut = readAt(fd_, there, tail_.size(), at) != static_cast<long>(tail_.size()) ||
              tail_.compare(0, tail_.size(), there, tail_.size()) != 0;
    }
    if (!cut || !rewindDescriptor(fd_)) return false;
    offset_ = 0;
    tail_.clear();
    return true;
}

FollowedInput::Change FollowedInput::checkName(std::string& error) {
    if (!named()) return Change::none;
    const auto tell = [&](Change change) {
        if (told_ == change) return Change::none;
        told_ = change;
        return change;
    };
    FileIdentity now;
    if (!identityOfName(file_->c_str(), now)) {
        if (errno == ENOENT || errno == ENOTDIR) return tell(Change::gone);
        error = errorText(errno);
        return tell(Change::unreadable);
    }
    if (now.directory) return tell(Change::directory);
    // An inode of 0 identifies nothing, so there the file counts as the same one only while it has
    // not shrunk since the last check.
    if (fd_ != -1 && now.device == identity_.device && now.inode == identity_.inode &&
        (now.inode != 0 || now.size >= identity_.size)) {
        told_ = Change::none;
        identity_ = now;
        return Change::none;
    }
    // Another file under the name, or the name back after it was gone.
    const bool wasOpen = fd_ != -1;
    std::string why;
    // The old descriptor is set aside, not closed, so that a new file that cannot be opened leaves
    // the old one in use.
    const int oldFd = fd_;
    const bool ownedOld = ownsDescriptor_;
    fd_ = -1;
    if (!openName(why)) {
        fd_ = oldFd;
        ownsDescriptor_ = ownedOld;
        error = why;
        if (errno == ENOENT || errno == ENOTDIR) return tell(Change::gone);
        return tell(errno == EISDIR ? Change::directory : Change::unreadable);
    }
    if (ownedOld && oldFd != -1) closeDescriptor(oldFd);
    told_ = Change::none;
    return wasOpen ? Change::replaced : Change::appeared;
}

} // namespace parse_date
