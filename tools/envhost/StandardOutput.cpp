#include "tools/envhost/StandardOutput.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "curvelib/ToolError.h"
#include "curvelib/WriteBuffer.h"

namespace envhost {
namespace {

// A buffered writer to file descriptor 1 that keeps the errno of its first failed write; after
// that it takes no more bytes, so the stream using it turns bad.
class DescriptorBuffer : public WriteBuffer {
public:
#if defined(_WIN32)
    DescriptorBuffer() { _setmode(1, _O_BINARY); }
#endif

    int Error() const { return error; }

protected:
    bool Put(const char* data, size_t size) override {
        while (size > 0) {
#if defined(_WIN32)
            const int put = ::_write(1, data, static_cast<unsigned>(size));
#else
            const ssize_t put = ::write(1, data, size);
            if (put < 0 && errno == EINTR) continue;
#endif
            if (put <= 0) {
                error = put < 0 && errno != 0 ? errno : EIO;
                return false;
            }
            data += put;
            size -= static_cast<size_t>(put);
        }
        return true;
    }

private:
    int error = 0;
};

DescriptorBuffer& Buffer() {
    // Never destroyed, so that std::cout stays usable to the very end of the program.
    static DescriptorBuffer* const buffer = [] {
        auto* made = new DescriptorBuffer;
        std::cout.rdbuf(made);
        return made;
    }();
    return *buffer;
}

}  // namespace

std::ostream& StandardOutput() {
    Buffer();
    return std::cout;
}

void FinishStandardOutput() {
    DescriptorBuffer& buffer = Buffer();
    std::cout.flush();
    if (buffer.Error() != 0 || !std::cout) {
        throw Failure("cannot write to standard output: " +
                      std::string(std::strerror(buffer.Error() != 0 ? buffer.Error() : EIO)));
    }
}

bool StandardOutputIsTerminal() {
#if defined(_WIN32)
    return _isatty(1) != 0;
#else
    return ::isatty(STDOUT_FILENO) != 0;
#endif
}

}  // namespace envhost
