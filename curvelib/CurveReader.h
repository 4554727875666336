// Reading a curve file: the bytes go through nlohmann-json's SAX parser straight into the curve,
// with no document in between. Every float is rounded once as JSON's reader rounds it (strtof
// for a number with a fraction or an exponent, the integer's conversion otherwise), and the
// number rule of FloatText applies. The bytes read stay in memory until the curve is made, so
// that a message can give the line and column of what it is about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "curvelib/Curve.h"

namespace envhost {

// Where the reader's bytes come from: read once in order, or, where the source allows it (a
// regular file, text in memory), read at any offset again, so that they need not be kept.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 only at the end. May throw InputError.
    virtual size_t Read(char* buffer, size_t size) = 0;
    // Whether ReadAt works.
    virtual bool CanReadAgain() const { return false; }
    // Up to `size` bytes from the offset; 0 only at the end. May throw InputError.
    virtual size_t ReadAt(uint64_t, char*, size_t) { return 0; }
    // The number of bytes to expect, when it is known beforehand, else 0.
    virtual uint64_t SizeHint() const { return 0; }
};

// Reads one curve. `source` names the input in messages (a path, "<stdin>"). Throws InputError
// naming the source, the line and column, the key's index where a key is concerned, the reason
// and, where it helps, a hint. Writes one warning to `warnings` when TCB components lie
// outside -1 to 1.
Curve ReadCurve(ByteSource& bytes, const std::string& source, std::ostream& warnings);

// The 1-based line and column of a byte; columns count bytes.
struct TextPosition {
    uint64_t line = 1;
    uint64_t column = 1;
};

}  // namespace envhost
