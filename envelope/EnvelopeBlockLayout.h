// The layout of the envelope's data blocks in a project file: the one description that the
// envelope's save and load and the host tool's readers share. Header-only and constexpr, so
// that it adds no symbol to the module and no envelope code to the tool.
//
// A block holds arrays laid end to end, one field of all keys (or of all stored triples) per
// array: little-endian floats (BlockBytes.h) and one byte per type code. Below, n is the number
// of keys and m the number of stored triples. A block may hold bytes after its last whole
// record; a load ignores them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "envelope/interpolation/InterpolationTypes.h"

namespace envelope_blocks {

// The tags, in the order in which the blocks are saved and asked for.
inline constexpr const char* kKeysTag = "ENV1";     // the keys
inline constexpr const char* kTriplesTag = "TCBS";  // the stored TCB triples
inline constexpr const char* kFloatTag = "TCCF";    // the envelope's float at the save
inline constexpr const char* kTimerTag = "NAME";    // the timer's name and a zero byte

// "ENV1": per key a frame and a value (4 bytes each) and a type code (1 byte).
inline constexpr size_t kKeyRecordSize = 9;
// "TCBS": per triple its three components, tension, bias and continuity (4 bytes each).
inline constexpr size_t kTripleRecordSize = 12;
// "TCCF": one float; a block of another size is not read.
inline constexpr size_t kFloatBlockSize = 4;

// The whole records in a block of that size.
constexpr uint64_t KeyCount(uint64_t blockSize) { return blockSize / kKeyRecordSize; }
constexpr uint64_t TripleCount(uint64_t blockSize) { return blockSize / kTripleRecordSize; }

// Where key i's fields lie in "ENV1": the n frames, then the n values, then the n type codes.
constexpr size_t FrameOffset(size_t /*n*/, size_t i) { return 4 * i; }
constexpr size_t ValueOffset(size_t n, size_t i) { return 4 * (n + i); }
constexpr size_t TypeOffset(size_t n, size_t i) { return 8 * n + i; }

// Where component c of stored triple t lies in "TCBS": all m tensions, then the biases, then
// the continuities.
constexpr size_t ComponentOffset(size_t m, size_t t, size_t c) { return 4 * (c * m + t); }

// The type a key loaded with the stored code takes: the code's own where it names an
// interpolator, else constant.
constexpr uint8_t LoadedType(uint8_t stored) { return stored < kTypeCount ? stored : kTypeConstant; }

// Which triples are stored, walking the keys in order: a Hermite key stores its left triple,
// then its right triple when that is its own and it is not the last key, that is when the key
// after it is there and not Hermite. A triple shared by two Hermite neighbours is so stored
// once, as the left triple of the right one; the right triple of a Hermite last key is not
// stored, and a load leaves it zero.
constexpr bool StoresRightTriple(bool last, bool nextIsHermite) { return !last && !nextIsHermite; }

// How many triples a key stores by that rule: 0, 1 or 2.
constexpr size_t TriplesStoredBy(bool isHermite, bool last, bool nextIsHermite) {
    if (!isHermite) return 0;
    return StoresRightTriple(last, nextIsHermite) ? 2 : 1;
}

}  // namespace envelope_blocks
