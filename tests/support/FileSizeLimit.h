#pragma once

#include <sys/resource.h>

// While it lives, no file this process writes may grow past `bytes`: a write beyond fails with EFBIG instead
// of raising SIGXFSZ, whoever runs the test (permissions do not stop root; this does). The limit and the
// signal's handling come back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};
