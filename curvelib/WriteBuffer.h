// The buffering that the tool's output streams share: a stream buffer that hands what it holds
// to Put when it is full or flushed, and after Put's first failure takes no more bytes, so that
// the stream using it turns bad.
#pragma once

#include <cstddef>
#include <streambuf>

namespace envhost {

class WriteBuffer : public std::streambuf {
public:
    WriteBuffer() { setp(buffer, buffer + sizeof buffer); }

protected:
    // Writes all the bytes out, or answers false and keeps why.
    virtual bool Put(const char* data, size_t size) = 0;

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
        if (failed) return false;
        if (!Put(pbase(), static_cast<size_t>(pptr() - pbase()))) {
            failed = true;
            return false;
        }
        setp(buffer, buffer + sizeof buffer);
        return true;
    }

    bool failed = false;
    char buffer[1 << 16];
};

}  // namespace envhost
