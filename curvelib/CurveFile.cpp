#include "curvelib/CurveFile.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "curvelib/CurveReader.h"
#include "curvelib/CurveText.h"
#include "curvelib/ReadText.h"

namespace envhost {
namespace {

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
        if (offset >= text.size()) return 0;
        const size_t count = std::min(size, text.size() - static_cast<size_t>(offset));
        std::memcpy(buffer, text.data() + offset, count);
        return count;
    }

private:
    const std::string& text;
    size_t used = 0;
};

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
    const size_t end = std::min(offset, text.size());
    CountLines(text.data(), end, 0, position, lineStart);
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
    writer.Begin(curve, curve.keys.size());
    for (const CurveKey& key : curve.keys) writer.Key(key);
    writer.End(false);
    return out.str();
}

}  // namespace envhost
