// One input a run reads: a file given to -f, or standard input.
#ifndef PARSE_DATE_INPUT_SOURCE_H
#define PARSE_DATE_INPUT_SOURCE_H

#include <memory>
#include <string>
#include <vector>

#include "input_stream.h"

namespace parse_date {

class InputSource {
  public:
    // `file` as given to -f ("-" is standard input); null for standard
    // input without -f. It outlives the source.
    explicit InputSource(const std::string* file) : file_(file) {}
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;
    ~InputSource();

    // False with what the system said when the file cannot be opened.
    bool open(std::string& error);

    InputStream& stream() { return *stream_; }
    const std::string* file() const { return file_; }

    // The time a year-less timestamp must not pass: a file's last change,
    // or `runTime` for standard input and what has no such time (a pipe).
    long long referenceTime(long long runTime) const;

    // As messages, --detect and -H name it: the file as given, or
    // "(standard input)".
    std::string name() const;

  private:
    const std::string* file_;
    int fd_ = -1;
    bool ownsDescriptor_ = false;
    std::unique_ptr<InputStream> stream_;
};

// What a run reads, as InputSource takes it: each file given to -f, or
// standard input alone when there is none.
std::vector<const std::string*> inputFiles(const std::vector<std::string>& files);

} // namespace parse_date

#endif // PARSE_DATE_INPUT_SOURCE_H
