// What --follow waits on between looks at its inputs: a change in the
// folder of a followed file (inotify on Linux), standard input becoming
// readable, SIGINT or SIGTERM, or the time it was given. Where none of these
// can be watched it just waits a short while, and the inputs are looked at
// again (polling).
#ifndef PARSE_DATE_FILE_WATCH_H
#define PARSE_DATE_FILE_WATCH_H

#include <string>
#include <vector>

namespace parse_date {

class FileWatch {
  public:
    // Takes over SIGINT and SIGTERM until destroyed: they end the wait,
    // and stopped() says so, so that the run can end with all it read
    // written.
    FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    ~FileWatch();

    // Changes to the file named `path` wake wait(): its folder is watched,
    // so that a new file under the name is seen as well.
    void watchFileNamed(const std::string& path);
    // Standard input becoming readable wakes wait(); off once it has ended.
    void watchStandardInput(bool on) { standardInput_ = on; }

    // Waits up to `milliseconds` for one of the above. How long a look
    // at the inputs may wait when nothing wakes it, so that what no
    // notice covers (a polled system, a network file) is still seen.
    void wait(int milliseconds);
    int longestWait() const;

    bool stopped() const;

  private:
    int notify_ = -1;
    bool standardInput_ = false;
    std::vector<std::string> folders_;
};

} // namespace parse_date

#endif // PARSE_DATE_FILE_WATCH_H
