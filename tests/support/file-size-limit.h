// file-size-limit.h -- a limit on the size of the files this process writes, which makes a
// write fail where a full disk cannot be had on cue; it holds for root too.
#pragma once

#include <cstdint>
#include <sys/resource.h>

// While it lives, a file written in this process grows to at most `bytes` bytes. A write
// beyond fails where SIGXFSZ is ignored, as the framework's start-up ignores it for the
// program; elsewhere the signal ends the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        oldSoft_ = limit.rlim_cur;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = oldSoft_;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlim_t oldSoft_;
};
