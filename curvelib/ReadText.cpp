/*
 * Feeds a parser its input in chunks and finds bytes, lines and columns again for messages. When
 * the cursor meets its limit, Advance fetches more: a source that can be read again refills one
 * chunk, any other is appended to chunks that stay in memory. Lookups behind the cursor use those
 * kept chunks, or a separate peek window that leaves the parser's chunk alone. Both ways share
 * `size`, the bytes read so far, which bounds every lookup.
 */
#include "curvelib/ReadText.h"

#include <algorithm>
#include <cstring>

namespace envhost {

bool ReadText::Advance() {
    const uint64_t offset = Offset();
    if (keep) return AdvanceKept(offset);
    if (chunks.empty()) chunks.push_back(std::make_unique<char[]>(kChunkSize));
    // Once the source has ended, only offsets below `size` are read, which is the case in a pass
    // after Rewind.
    const size_t got = sourceEnded && offset >= size ? 0 : source.ReadAt(offset, chunks[0].get(), kChunkSize);
    if (got == 0) {
        sourceEnded = true;
        ended = true;
        return false;
    }
    size = std::max(size, offset + got);
    SetCursor(chunks[0].get(), offset, offset, got);
    return true;
}

bool ReadText::AdvanceKept(uint64_t offset) {
    if (offset >= size && !sourceEnded) {
        // A chunk is added only when all are full. With 1,048,676 bytes read, the second chunk has
        // 100 used, and the next read fills in behind them.
        if (size % kChunkSize == 0 && size / kChunkSize == chunks.size()) {
            chunks.push_back(std::make_unique<char[]>(kChunkSize));
        }
        char* chunk = chunks[static_cast<size_t>(size / kChunkSize)].get();
        const size_t used = static_cast<size_t>(size % kChunkSize);
        const size_t got = source.Read(chunk + used, kChunkSize - used);
        if (got == 0) sourceEnded = true;
        size += got;
    }
    if (offset >= size) {
        ended = true;
        return false;
    }
    const size_t index = static_cast<size_t>(offset / kChunkSize);
    const uint64_t base = static_cast<uint64_t>(index) * kChunkSize;
    SetCursor(chunks[index].get(), base, offset, static_cast<size_t>(std::min<uint64_t>(size - base, kChunkSize)));
    return true;
}

void ReadText::SetCursor(const char* chunk, uint64_t base, uint64_t offset, size_t available) {
    chunkStart = chunk;
    chunkBase = base;
    cursor = chunkStart + (offset - base);
    limit = chunkStart + available;
}

const char* ReadText::PeekAt(uint64_t offset, size_t& count) const {
    if (offset < peekBase || offset >= peekBase + peekSize) {
        if (!peek) peek = std::make_unique<char[]>(kPeekSize);
        // Windows start at multiples of kPeekSize: offset 70,000 loads from 65,536 on, and the
        // result points 4,464 bytes in. The pointer holds until another window is loaded.
        peekBase = offset - offset % kPeekSize;
        peekSize = source.ReadAt(peekBase, peek.get(), kPeekSize);
    }
    if (offset >= peekBase + peekSize) return nullptr;
    count = static_cast<size_t>(peekBase + peekSize - offset);
    return peek.get() + (offset - peekBase);
}

int ReadText::ByteAt(uint64_t offset) const {
    if (offset >= size) return -1;
    if (keep) {
        // Through unsigned char, a byte of 0x80 or more stays positive and cannot pass for the -1
        // of the end.
        return static_cast<unsigned char>(chunks[static_cast<size_t>(offset / kChunkSize)][offset % kChunkSize]);
    }
    if (offset >= chunkBase && offset < chunkBase + static_cast<uint64_t>(limit - chunkStart)) {
        return static_cast<unsigned char>(chunkStart[offset - chunkBase]);
    }
    size_t count = 0;
    const char* bytes = PeekAt(offset, count);
    return bytes == nullptr ? -1 : static_cast<unsigned char>(*bytes);
}

uint64_t ReadText::Skip(uint64_t offset, const char* skipped) const {
    for (; offset < size; ++offset) {
        const int byte = ByteAt(offset);
        // Zero must stop the loop too, since strchr would find it as the terminator of `skipped`.
        if (byte <= 0 || std::strchr(skipped, byte) == nullptr) break;
    }
    return offset;
}

TextPosition ReadText::PositionOf(uint64_t offset) const {
    TextPosition position;
    const uint64_t end = std::min(offset, size);
    // The line counts the newlines before the offset; the column the bytes after the last.
    uint64_t lineStart = 0;
    for (uint64_t at = 0; at < end;) {
        const char* bytes = nullptr;
        size_t count = 0;
        if (keep) {
            bytes = chunks[static_cast<size_t>(at / kChunkSize)].get() + at % kChunkSize;
            count = static_cast<size_t>(std::min<uint64_t>(end - at, kChunkSize - at % kChunkSize));
        } else {
            bytes = PeekAt(at, count);
            if (bytes == nullptr) break;
            count = static_cast<size_t>(std::min<uint64_t>(end - at, count));
        }
        CountLines(bytes, count, at, position, lineStart);
        at += count;
    }
    // Columns count bytes from 1: in "ab\ncd", offset 4 has its line start at 3 and so column 2.
    position.column = end - lineStart + 1;
    return position;
}

// `lineStart` keeps its value when a piece holds no newline, so a line may span several calls made
// in order.
void CountLines(const char* bytes, size_t count, uint64_t base, TextPosition& position, uint64_t& lineStart) {
    for (const char* at = bytes;
         (at = static_cast<const char*>(std::memchr(at, '\n', count - static_cast<size_t>(at - bytes)))) != nullptr;
         ++at) {
        ++position.line;
        lineStart = base + static_cast<uint64_t>(at - bytes) + 1;
    }
}

void ReadText::Rewind() {
    ended = false;
    // Equal null pointers make the next More call Advance at offset 0; `size` and the kept chunks
    // stay for that pass.
    chunkStart = cursor = limit = nullptr;
    chunkBase = 0;
}

void ReadText::Release() {
    chunks.clear();
    chunks.shrink_to_fit();
    peek.reset();
    // An empty window keeps PeekAt from using the freed buffer.
    peekSize = 0;
    size = 0;
    sourceEnded = ended = true;
    chunkStart = cursor = limit = nullptr;
    chunkBase = 0;
}

}  // namespace envhost
