// Standard output for reports that are written as they are made (`show`, `blocks`, `check`):
// a stream over file descriptor 1 with a buffer of its own, which remembers why a write
// failed, so that a full disk or a closed output ends in a message with the system's reason
// rather than in a silently cut report.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>

namespace envhost {

class FdBuffer : public std::streambuf {
public:
    explicit FdBuffer(int fileDescriptor);
    ~FdBuffer() override;
    FdBuffer(const FdBuffer&) = delete;
    FdBuffer& operator=(const FdBuffer&) = delete;

    // The errno of the first write that failed, or 0. After it nothing more is written.
    int Error() const { return error; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    static constexpr size_t kSize = size_t{1} << 16;
    bool Drain();

    int fd;
    int error = 0;
    char buffer[kSize];
};

class StandardOutput : public std::ostream {
public:
    StandardOutput();
    // Writes what is left; reports nothing.
    ~StandardOutput() override;

    // Writes what is left. Throws Failure "cannot write standard output: REASON" when a write
    // failed.
    void Finish();
    // Whether a write failed: a long report stops early.
    bool Failed() const { return buffer.Error() != 0; }

private:
    FdBuffer buffer;
};

}  // namespace envhost
