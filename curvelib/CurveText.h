// The canonical text of a curve, as `show` writes it, written piece by piece as it is made:
// two-space indentation, one key per line, the members in the order name, insertType, timer,
// keys, all three TCB components on every Hermite key and none on other keys, each float in
// its shortest round-trip form (negative zero as -0.0), a final newline. Curves in an array
// take two more spaces.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "curvelib/Curve.h"
#include "curvelib/FloatText.h"

namespace envhost {

class CurveTextWriter {
public:
    // `indent` starts every line: "" for a curve of its own, "  " for one in an array.
    CurveTextWriter(std::ostream& stream, std::string indent) : out(stream), margin(std::move(indent)) {}

    // The members before the keys, from the curve's name, insert type and timer; `keyCount`
    // keys follow, each through Key().
    void Begin(const Curve& head, size_t keyCount);
    void Key(const CurveKey& key);
    // The end of the curve, with a comma when another curve of the array follows.
    void End(bool anotherFollows);
    // The bytes made since the writer was made: what the text takes, counted as it is made.
    uint64_t Made() const { return made; }

private:
    // Key lines are gathered and written in large pieces: a curve may have millions.
    static constexpr size_t kPending = size_t{1} << 14;
    void WritePending();
    void Put(const std::string& text);

    std::ostream& out;
    std::string margin;
    size_t count = 0;
    size_t written = 0;
    uint64_t made = 0;
    std::unique_ptr<char[]> pending = std::make_unique<char[]>(kPending);
    size_t pendingSize = 0;
    std::unique_ptr<FloatTextCache> floats = std::make_unique<FloatTextCache>();
};

}  // namespace envhost
