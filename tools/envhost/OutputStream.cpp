/*
 * Buffers output for a file descriptor and keeps the error number of the first failed write.
 * Characters gather in `buffer` until `Drain` writes them out, and `Finish` turns a stored error
 * into a Failure.
 */
#include "tools/envhost/OutputStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "tools/envhost/ToolError.h"

namespace envhost {

FdBuffer::FdBuffer(int fileDescriptor) : fd(fileDescriptor) { setp(buffer, buffer + kSize); }

FdBuffer::~FdBuffer() { Drain(); }

bool FdBuffer::Drain() {
    const char* data = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    // `write` may take only part of the data, so the loop goes on with the rest.
    while (left > 0 && error == 0) {
        const ssize_t put = ::write(fd, data, left);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            error = errno;
            break;
        }
        data += put;
        left -= static_cast<size_t>(put);
    }
    // The buffer is emptied after a failure too, which drops its unwritten text.
    setp(buffer, buffer + kSize);
    return error == 0;
}

FdBuffer::int_type FdBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FdBuffer::xsputn(const char* text, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        // With 40 bytes of room, a text of 100 is copied as 40, then 60 after a drain. A failed
        // drain returns a short count, which the stream treats as an error.
        if (pptr() == epptr() && !Drain()) break;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize piece = std::min(room, count - done);
        std::memcpy(pptr(), text + done, static_cast<size_t>(piece));
        pbump(static_cast<int>(piece));
        done += piece;
    }
    return done;
}

int FdBuffer::sync() { return Drain() ? 0 : -1; }

// The base class is constructed before `buffer`, so the buffer is attached only in the body.
StandardOutput::StandardOutput() : std::ostream(nullptr), buffer(STDOUT_FILENO) { rdbuf(&buffer); }

StandardOutput::~StandardOutput() = default;

void StandardOutput::Finish() {
    flush();
    if (buffer.Error() != 0)
        throw Failure(std::string("cannot write standard output: ") + std::strerror(buffer.Error()));
}

}  // namespace envhost
