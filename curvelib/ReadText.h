// The bytes of an input as a parser reads them, chunk by chunk as the parser asks. A message
// can point at any byte read so far by its line and column, and a second pass can read them
// all again: bytes of a source that can be read again (a regular file, text in memory) are
// read again for that, and the parser's chunk is reused; bytes of any other source (a pipe,
// standard input) are kept, in chunks that never move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "curvelib/CurveReader.h"

namespace envhost {

class ReadText {
public:
    explicit ReadText(ByteSource& bytes) : source(bytes), keep(!bytes.CanReadAgain()) {}

    // The parser's cursor: whether a byte is there (reading more when the chunk is used up),
    // the byte, and the step past it.
    bool More() { return cursor != limit || Advance(); }
    char Current() const { return *cursor; }
    void Step() { ++cursor; }

    // The offset of the cursor: the number of bytes the parser has taken.
    uint64_t Offset() const { return chunkBase + static_cast<uint64_t>(cursor - chunkStart); }
    // Whether the parser asked beyond the last byte.
    bool Ended() const { return ended; }
    // The number of bytes read from the source.
    uint64_t Size() const { return size; }
    // The byte at the offset, or -1 beyond the bytes read.
    int ByteAt(uint64_t offset) const;
    // The first offset from `offset` on whose byte is none of `skipped`, or Size().
    uint64_t Skip(uint64_t offset, const char* skipped) const;
    TextPosition PositionOf(uint64_t offset) const;

    // Puts the cursor back to the first byte, for another pass over the bytes read.
    void Rewind();
    // Frees the kept bytes; nothing can be read or pointed at afterwards.
    void Release();

private:
    static constexpr size_t kChunkSize = size_t{1} << 20;
    static constexpr size_t kPeekSize = size_t{1} << 16;

    // Moves the cursor on to the bytes after it, reading them where needed; false at the end.
    bool Advance();
    bool AdvanceKept(uint64_t offset);
    void SetCursor(const char* chunk, uint64_t base, uint64_t offset, size_t available);
    // The bytes read again from the offset on, and how many; null beyond the end.
    const char* PeekAt(uint64_t offset, size_t& count) const;

    ByteSource& source;
    const bool keep;
    std::vector<std::unique_ptr<char[]>> chunks;  // all bytes read when kept; else the parser's chunk
    uint64_t size = 0;
    bool sourceEnded = false;
    bool ended = false;
    const char* chunkStart = nullptr;  // the chunk the cursor is in
    uint64_t chunkBase = 0;            // its offset
    const char* cursor = nullptr;
    const char* limit = nullptr;  // the end of the bytes in that chunk
    // Bytes read again for messages, when they are not kept.
    mutable std::unique_ptr<char[]> peek;
    mutable uint64_t peekBase = 0;
    mutable size_t peekSize = 0;
};

// Counts the newlines among `count` bytes that start at offset `base`, into the position's
// line, and keeps the offset after the last in `lineStart`: the column is counted from there.
void CountLines(const char* bytes, size_t count, uint64_t base, TextPosition& position, uint64_t& lineStart);

// The iterator through which nlohmann-json's parser reads a ReadText: all copies share its
// cursor, and the comparison with the end asks the text for more.
class ReadTextIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    explicit ReadTextIterator(ReadText* readText) : text(readText) {}
    char operator*() const { return text->Current(); }
    ReadTextIterator& operator++() {
        text->Step();
        return *this;
    }
    ReadTextIterator operator++(int) {
        ReadTextIterator before = *this;
        text->Step();
        return before;
    }
    // Any two compare as "not at the end" while a byte is there.
    bool operator==(const ReadTextIterator&) const { return !text->More(); }
    bool operator!=(const ReadTextIterator&) const { return text->More(); }

private:
    ReadText* text;
};

}  // namespace envhost
