// One input under --follow: a file followed by its name, as tail -F follows
// one (read from its start, then as it grows; a new file under the name, or
// the file cut shorter, read from its start again), or standard input, read
// until it ends.
#ifndef PARSE_DATE_FOLLOWED_INPUT_H
#define PARSE_DATE_FOLLOWED_INPUT_H

#include <cstddef>
#include <string>

#include "platform_io.h"

namespace parse_date {

class FollowedInput {
  public:
    // `file` as given to -f ("-" is standard input); null for standard
    // input without -f. It outlives the input.
    explicit FollowedInput(const std::string* file);
    FollowedInput(const FollowedInput&) = delete;
    FollowedInput& operator=(const FollowedInput&) = delete;
    ~FollowedInput();

    const std::string* file() const { return named() ? file_ : nullptr; }
    bool named() const { return file_ != nullptr && *file_ != "-"; }
    bool isOpen() const { return fd_ != -1; }
    bool ended() const { return ended_; }
    // A pipe or a terminal still open: a wait watches it for bytes.
    bool waitsForBytes() const { return fd_ != -1 && !regular_ && !ended_; }

    // As messages and -H name it.
    std::string name() const;

    // The first look: false with what the system said when the file is not
    // there or cannot be read; it is then looked for again by name.
    bool open(std::string& error);

    // When what is read was last written, for year-less timestamps.
    long long modifiedTime(long long runTime) const;

    // Whether the open file was cut shorter than what was read (copytruncate,
    // a log emptied), also when it has grown again since: then it is read
    // from its start again.
    bool rewoundAfterTruncation();

    enum class Read { some, none, ended, failed };

    // Appends to `bytes` up to `limit` bytes that have come since the last
    // read: `none` when nothing has, `ended` when standard input has closed,
    // `failed` with `error` set (the input is then closed and looked for
    // again by name).
    Read read(std::string& bytes, std::size_t limit, std::string& error);

    // What became of the name, asked once all that the open file held has
    // been read. `replaced` and `appeared` come with the new file open; the others
    // leave what is open as it is, and each is told once until the name
    // changes again.
    enum class Change { none, replaced, appeared, gone, directory, unreadable };
    Change checkName(std::string& error);

  private:
    bool openName(std::string& error);
    void close();

    const std::string* file_;
    int fd_ = -1;
    bool ownsDescriptor_ = false;
    bool regular_ = false; // a regular file: a read of 0 means nothing yet, not the end
    bool ended_ = false;
    FileIdentity identity_;
    long long offset_ = 0; // bytes read from the open file
    // The last bytes read: a file cut and written again past where it was
    // read has other bytes there.
    std::string tail_;
    Change told_ = Change::none;
};

} // namespace parse_date

#endif // PARSE_DATE_FOLLOWED_INPUT_H
