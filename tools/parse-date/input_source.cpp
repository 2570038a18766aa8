/*
 * Opens a -f file or standard input as a stream over one descriptor; open() must succeed before
 * stream(), which dereferences what it sets.
 */
#include "input_source.h"

#include <cerrno>

#include "platform_io.h"

namespace parse_date {

InputSource::~InputSource() {
    // The stream goes before its descriptor closes, as decompression running ahead may still read
    // it.
    stream_.reset();
    if (ownsDescriptor_) closeDescriptor(fd_);
}

bool InputSource::open(std::string& error) {
    if (file_ == nullptr || *file_ == "-") {
        fd_ = standardInput;
    } else {
        fd_ = openForReading(file_->c_str());
        if (fd_ == -1) {
            error = errorText(errno);
            return false;
        }
        // Set only here, so standard input is never closed.
        ownsDescriptor_ = true;
    }
    stream_.reset(new InputStream(fd_));
    return true;
}

long long InputSource::referenceTime(long long runTime) const {
    long long seconds = 0;
    if (file_ == nullptr || *file_ == "-" || !modifiedTime(fd_, seconds)) return runTime;
    return seconds;
}

std::vector<const std::string*> inputFiles(const std::vector<std::string>& files) {
    if (files.empty()) return {nullptr};
    std::vector<const std::string*> all;
    all.reserve(files.size());
    // These pointers dangle once `files` is changed or destroyed.
    for (const std::string& file : files)
        all.push_back(&file);
    return all;
}

std::string InputSource::name() const {
    return file_ == nullptr || *file_ == "-" ? "(standard input)" : *file_;
}

} // namespace parse_date
