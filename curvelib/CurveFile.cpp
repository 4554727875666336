/*
 * Turns curve text into a Curve and back, and measures that text against the size limit. For
 * reading, a string or an opened file is wrapped as a ByteSource and handed to ReadCurve, which
 * does the parsing. All writing follows one sequence on a CurveTextWriter: Begin with the number
 * of keys, Key for each in order, then End. The measuring functions run that same sequence into a
 * stream that drops its bytes, so a size they give agrees with the text that would be written.
 */
#include "curvelib/CurveFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

#include "curvelib/CurveReader.h"
#include "curvelib/CurveText.h"
#include "curvelib/ReadText.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

// Keeps a reference to the string, which must outlive it. Read moves its own position forward,
// while ReadAt leaves that position alone.
class TextSource : public ByteSource {
public:
    explicit TextSource(const std::string& bytes) : text(bytes) {}
    size_t Read(char* buffer, size_t size) override {
        const size_t count = ReadAt(used, buffer, size);
        used += count;
        return count;
    }
    bool CanReadAgain() const override { return true; }
    uint64_t SizeHint() const override { return text.size(); }
    size_t ReadAt(uint64_t offset, char* buffer, size_t size) override {
        // Testing the offset first keeps the subtraction below from wrapping. With 10 bytes of
        // text, offset 8 and room for 16 copies 2 bytes; offset 10 gives 0.
        if (offset >= text.size()) return 0;
        const size_t count = std::min(size, text.size() - static_cast<size_t>(offset));
        std::memcpy(buffer, text.data() + offset, count);
        return count;
    }

private:
    const std::string& text;
    size_t used = 0;
};

// A stream buffer that takes every byte and keeps none, for counting the text a writer makes.
class DiscardBuffer : public std::streambuf {
protected:
    // not_eof turns even an eof argument into a success value; an answer of eof would put the
    // stream into a failed state.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*data*/, std::streamsize size) override { return size; }
};

// Borrows the opened file, which must outlive it, and reads on from the file's current position.
class FileSource : public ByteSource {
public:
    explicit FileSource(InputFile& input) : file(input) {}
    size_t Read(char* buffer, size_t size) override { return file.Read(buffer, size); }
    bool CanReadAgain() const override { return file.CanReadAgain(); }
    uint64_t SizeHint() const override { return file.KnownSize(); }
    size_t ReadAt(uint64_t offset, char* buffer, size_t size) override { return file.ReadAt(offset, buffer, size); }

private:
    InputFile& file;
};

}  // namespace

TextPosition PositionOf(const std::string& text, size_t offset) {
    TextPosition position;
    uint64_t lineStart = 0;
    // An offset past the end is taken as the end of the text.
    const size_t end = std::min(offset, text.size());
    CountLines(text.data(), end, 0, position, lineStart);
    // For offset 4 in a line that starts at offset 3, the column is 2.
    position.column = end - lineStart + 1;
    return position;
}

Curve ParseCurve(const std::string& text, const std::string& source, std::ostream& warnings) {
    TextSource bytes(text);
    return ReadCurve(bytes, source, warnings);
}

Curve ReadCurveFile(const std::string& path, std::ostream& warnings) {
    InputFile file(path, kCurveInput);
    return ReadCurveInput(file, warnings);
}

Curve ReadCurveInput(InputFile& file, std::ostream& warnings) {
    FileSource bytes(file);
    return ReadCurve(bytes, file.Source(), warnings);
}

std::string FormatCurve(const Curve& curve) {
    std::ostringstream out;
    CurveTextWriter writer(out, "");
    // The writer needs the number of keys up front, because the last key line takes no comma.
    writer.Begin(curve, curve.keys.size());
    for (const CurveKey& key : curve.keys) writer.Key(key);
    writer.End(false);
    return out.str();
}

uint64_t CurveTextSize(const Curve& head, size_t keyCount, const std::function<CurveKey(size_t)>& keyAt) {
    DiscardBuffer discard;
    std::ostream out(&discard);
    CurveTextWriter writer(out, "");
    writer.Begin(head, keyCount);
    for (size_t i = 0; i < keyCount; ++i) writer.Key(keyAt(i));
    writer.End(false);
    return writer.Made();
}

uint64_t CurveTextSize(const Curve& curve) {
    return CurveTextSize(curve, curve.keys.size(), [&curve](size_t i) { return curve.keys[i]; });
}

// A writer begun for keys without end, so that every key line it counts is followed by another.
// The text of the keys so far takes what it counted plus a fixed amount (the end, less the
// last line's comma), found at the first key; in unsigned arithmetic, exact whatever its sign.
struct CurveTextCount::Writing {
    explicit Writing(const Curve& members) : out(&discard), writer(out, "") {
        // Only the members are copied, not the keys, so the count stays small however many keys
        // are added.
        head.name = members.name;
        head.insertType = members.insertType;
        head.timer = members.timer;
        writer.Begin(head, std::numeric_limits<size_t>::max());
    }
    Curve head;
    // The order of declaration matters: out is built on discard and writer on out, so each must be
    // constructed before, and destroyed after, the one that uses it.
    DiscardBuffer discard;
    std::ostream out;
    CurveTextWriter writer;
    uint64_t ending = 0;
};

CurveTextCount::CurveTextCount(const Curve& head) : writing(std::make_unique<Writing>(head)) {}

// Defined here because unique_ptr can only delete Writing where the type is complete.
CurveTextCount::~CurveTextCount() = default;

void CurveTextCount::Add(const CurveKey& key) {
    writing->writer.Key(key);
    if (keys++ == 0) {
        // If the whole one-key text takes 94 bytes and the running writer has made 90, the ending
        // is 4; once the writer stands at 150, Bytes answers 154. Should the difference be
        // negative, it wraps here and wraps back in that addition.
        writing->ending = CurveTextSize(writing->head, 1, [&key](size_t) { return key; }) - writing->writer.Made();
    }
}

uint64_t CurveTextCount::Bytes() const {
    // Before the first key the ending is unknown, so the text without keys is measured whole.
    if (keys == 0) return CurveTextSize(writing->head);
    return writing->writer.Made() + writing->ending;
}

bool CurveFileFits(uint64_t bytes) { return bytes <= kMaxCurveFileSize; }

void RequireCurveFileFits(uint64_t bytes, size_t keys, const std::string& source) {
    if (CurveFileFits(bytes)) return;
    throw InputError(source + ": the curve of " + std::to_string(keys) + " keys takes " + std::to_string(bytes) +
                     " bytes as a curve file, more than the " + SizeText(kMaxCurveFileSize) +
                     " a curve file may hold, so envhost could not read it back");
}

size_t MaxCurveFileKeys() {
    // A linear key at frame 0 of value 0 takes the fewest bytes: what a second one adds.
    static const size_t most = [] {
        const auto shortest = [](size_t) {
            CurveKey key;
            // The type must be set, as a CurveKey starts out as Hermite; frame and value are 0
            // already.
            key.type = kLinear;
            return key;
        };
        // Subtracting the one-key text cancels the opening and closing parts and leaves one key
        // line with its comma. The division then rounds down: at 50 bytes a key, 2^30 bytes would
        // give 21474836 keys. The other members are not deducted, so this is an upper bound,
        // worked out once on the first call.
        const uint64_t perKey = CurveTextSize(Curve(), 2, shortest) - CurveTextSize(Curve(), 1, shortest);
        return static_cast<size_t>(kMaxCurveFileSize / perKey);
    }();
    return most;
}

uint64_t WriteEnvelopeCurve(Kel_EnvelopeChannel& envelope, StandaloneUniqueTimers& timers, std::ostream& out) {
    CurveTextWriter writer(out, "");
    const int count = envelope.GetKeyCount();
    // A negative count would become a huge size_t, so it is passed as 0, and the loop below then
    // writes no keys.
    writer.Begin(ReadEnvelopeHead(envelope, timers), static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) writer.Key(KeyOf(envelope, i));
    writer.End(false);
    return writer.Made();
}

}  // namespace envhost
