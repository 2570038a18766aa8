// -i: a file rewritten where it is, as sed -i does. The new text goes to a
// temporary file in the same folder, which is flushed to disk, given the
// original's mode and owner, and renamed over it (on Windows, swapped in by
// ReplaceFile, which gives it the original's attributes and access list);
// on any error the original is left as it was. A symbolic link is
// followed: the file it points to is rewritten and the link stays.
#ifndef PARSE_DATE_IN_PLACE_FILE_H
#define PARSE_DATE_IN_PLACE_FILE_H

#include <cstdio>
#include <string>

namespace parse_date {

class InPlaceFile {
  public:
    InPlaceFile() = default;
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;
    // Removes the temporary file unless commit() put it in place.
    ~InPlaceFile();

    // False with `error` (what the system said) when the file cannot be
    // read or no temporary file can be made beside it.
    bool open(const std::string& path, std::string& error);

    int input() const { return input_; }
    std::FILE* output() const { return output_; }

    // Puts the new text in place, the original kept as its name plus
    // `backupSuffix` when that is not empty. False with `error` when it
    // could not, or when another file now has the name (a log rotated
    // during the run); the file there is then untouched.
    bool commit(const std::string& backupSuffix, std::string& error);

  private:
    std::string target_; // the file itself, links followed
    std::string temporary_;
    int input_ = -1;
    std::FILE* output_ = nullptr;
    unsigned long long device_ = 0; // the file read, to find it still there at the end
    unsigned long long inode_ = 0;
};

} // namespace parse_date

#endif // PARSE_DATE_IN_PLACE_FILE_H
