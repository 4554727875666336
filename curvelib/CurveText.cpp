/*
 * Turns a curve into JSON text piece by piece, so that no curve has to be held as one string.
 * CurveTextWriter sends the members around the keys straight to the stream, while each key's line
 * is built in a Line and gathered in a pending buffer. The calls therefore have to run Begin, then
 * Key once per announced key, then End, which empties that buffer before it closes the array.
 */
#include "curvelib/CurveText.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "curvelib/FloatText.h"

namespace envhost {
namespace {

std::string Quoted(const std::string& text) {
    // The replace handler turns bytes that are not valid UTF-8 into the replacement character,
    // where the default handler would throw.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A key's line is made in one buffer and written at once.
class Line {
public:
    // A literal's length is known where it is written.
    template <size_t N>
    void Put(const char (&text)[N]) {
        // N counts the terminating zero: "},\n" has N 4, and 3 characters are copied.
        Put(text, N - 1);
    }
    void Put(const char* text, size_t length) {
        std::memcpy(buffer + used, text, length);
        used += length;
    }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    void Float(float value, FloatTextCache& floats) { used += floats.Format(buffer + used, value); }
    const char* Data() const { return buffer; }
    size_t Size() const { return used; }

private:
    // Six floats, the names around them and an indentation of a few spaces.
    char buffer[6 * kFloatTextCapacity + 160];
    size_t used = 0;
};

}  // namespace

void CurveTextWriter::Put(const std::string& text) {
    out << text;
    made += text.size();
}

void CurveTextWriter::Begin(const Curve& head, size_t keyCount) {
    count = keyCount;
    written = 0;
    Put(margin + "{\n");
    if (head.name) Put(margin + "  \"name\": " + Quoted(*head.name) + ",\n");
    Put(margin + "  \"insertType\": " + Quoted(TypeName(head.insertType)) + ",\n");
    if (head.timer) Put(margin + "  \"timer\": " + Quoted(*head.timer) + ",\n");
    Put(margin + (count == 0 ? "  \"keys\": []\n" : "  \"keys\": [\n"));
}

void CurveTextWriter::Key(const CurveKey& key) {
    Line line;
    line.Put(margin);
    line.Put("    {\"frame\": ");
    line.Float(key.frame, *floats);
    line.Put(", \"value\": ");
    line.Float(key.value, *floats);
    switch (key.type) {
        case kConstant: line.Put(", \"type\": \"constant\""); break;
        case kLinear: line.Put(", \"type\": \"linear\""); break;
        case kHermite: line.Put(", \"type\": \"hermite\""); break;
        default: line.Put(", \"type\": " + Quoted(TypeName(key.type))); break;
    }
    if (key.type == kHermite) {
        line.Put(", \"tension\": ");
        line.Float(key.tension, *floats);
        line.Put(", \"bias\": ");
        line.Float(key.bias, *floats);
        line.Put(", \"continuity\": ");
        line.Float(key.continuity, *floats);
    }
    // With a count of 3, keys 1 and 2 get a comma and key 3 none.
    if (++written < count) {
        line.Put("},\n");
    } else {
        line.Put("}\n");
    }
    // The test comes before the copy: 16300 bytes gathered and a line of 100 would pass 16384, so
    // the 16300 go out first.
    if (pendingSize + line.Size() > kPending) WritePending();
    std::memcpy(pending.get() + pendingSize, line.Data(), line.Size());
    pendingSize += line.Size();
    // Counted when gathered, so Made() includes lines still pending.
    made += line.Size();
}

void CurveTextWriter::WritePending() {
    out.write(pending.get(), static_cast<std::streamsize>(pendingSize));
    pendingSize = 0;
}

void CurveTextWriter::End(bool anotherFollows) {
    // Put bypasses the pending buffer, so the key lines must go out first.
    WritePending();
    // For no keys, Begin has already closed the array.
    if (count > 0) Put(margin + "  ]\n");
    Put(margin + (anotherFollows ? "},\n" : "}\n"));
}

}  // namespace envhost
