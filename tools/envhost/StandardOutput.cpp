#include "tools/envhost/StandardOutput.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tools/envhost/ToolError.h"

namespace envhost {
namespace {

// A buffered writer to file descriptor 1 that keeps the errno of its first failed write; after
// that it takes no more bytes, so the stream using it turns bad.
class DescriptorBuffer : public std::streambuf {
public:
    DescriptorBuffer() {
#if defined(_WIN32)
        _setmode(1, _O_BINARY);
#endif
        setp(buffer, buffer + sizeof buffer);
    }

    int Error() const { return error; }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain() {
        if (error != 0) return false;
        const char* data = pbase();
        size_t size = static_cast<size_t>(pptr() - pbase());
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
        setp(buffer, buffer + sizeof buffer);
        return true;
    }

    char buffer[1 << 16];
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
