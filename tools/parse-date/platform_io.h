// The few system calls parse-date makes beyond the C library, for POSIX and
// Windows alike.
#ifndef PARSE_DATE_PLATFORM_IO_H
#define PARSE_DATE_PLATFORM_IO_H

#include <cstddef>
#include <cstdio>

namespace parse_date {

constexpr int standardInput = 0;

// A descriptor open for reading, or -1 with errno set.
int openForReading(const char* path);
void closeDescriptor(int fd);

#if defined(_WIN32)
// errno for what GetLastError() gave, as the C runtime's own calls set it.
void setErrnoFromWindows(unsigned long error);
#endif

// What strerror says of `error`, also for the POSIX codes Windows' C
// runtime has no text for (ELOOP), which a file name there can still give.
const char* errorText(int error);

// What one read gives: as soon as some bytes are there, never waiting to
// fill `size`, so that a line that has come is handled at once. 0 at the
// end of input, -1 with errno set on an error.
long readSome(int fd, char* buffer, std::size_t size);

// Windows reads and writes the standard streams as text, folding "\r\n",
// stopping at Ctrl-Z and writing "\n" as "\r\n": the line reader wants the
// bytes as they are, and --rewrite must give them back so.
void useBinaryStandardStreams();

// When the regular file open as `fd` was last written, in seconds since
// the epoch; false for a pipe, a terminal or a device, which have no such
// time of their own.
bool modifiedTime(int fd, long long& seconds);

// Lets the process open as many files as the system allows it (the soft
// limit raised to the hard one), for a merge of many inputs at once.
void raiseOpenFileLimit();

// How many descriptors the process may have open at once.
std::size_t openFileLimit();

// A file for this run's eyes only, in $TMPDIR (or /tmp), gone from its
// folder at once and from the disk when closed; null with errno set.
std::FILE* openScratchFile();

// What a name or an open descriptor stands for, as --follow tells a file
// rotated away, replaced or cut shorter from the one it reads.
struct FileIdentity {
    bool regular = false;
    bool directory = false;
    unsigned long long device = 0;
    unsigned long long inode = 0; // Windows: the file index on its volume
    long long size = 0;
};

// False with errno set when there is nothing under the name, or no
// looking.
bool identityOfName(const char* path, FileIdentity& identity);
bool identityOfDescriptor(int fd, FileIdentity& identity);

// Up to `size` bytes of the regular file open as `fd` from `offset`, where
// it is read next left as it was; as readSome otherwise.
long readAt(int fd, char* buffer, std::size_t size, long long offset);

// Reads a regular file open as `fd` from its start again.
bool rewindDescriptor(int fd);

// Whether reading `fd` (a pipe or a terminal) would not wait: bytes or
// its end are there.
bool descriptorReady(int fd);

bool standardOutputIsTerminal();

// The width of the terminal standard output shows, or 80 when it does not
// say.
int terminalColumns();

// The record parse-date prints is UTC unless told otherwise: strftime's
// %s, %z and %Z must not follow the caller's TZ.
void useUtcAsLocalTime();

} // namespace parse_date

#endif // PARSE_DATE_PLATFORM_IO_H
