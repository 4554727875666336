// Curve files: JSON text <-> Curve.
//
//   {"name": "fade", "insertType": "hermite", "timer": "main",
//    "keys": [{"frame": 0, "value": 1, "type": "linear"},
//             {"frame": 10, "value": 2, "type": "hermite", "tension": 0.5, "bias": 0, "continuity": 0}]}
//
// "keys" is required; "name" (the channel's name), "insertType" (default "hermite") and
// "timer" are optional. Each key needs "frame", "value" and "type"; "tension", "bias" and
// "continuity" (default 0) belong to Hermite keys only. Numbers are read as 32-bit floats by
// the rule of FloatText. Keys may stand in any order; they come back sorted by frame.
#pragma once

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "curvelib/Curve.h"
#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveReader.h"
#include "curvelib/InputFile.h"

namespace envhost {

// The most a curve file or standard input may hold; a larger input is refused, so that
// reading it cannot exhaust memory.
inline constexpr uint64_t kMaxCurveFileSize = uint64_t{1} << 30;
// A curve file as an input: a regular file, a FIFO, a pipe or standard input (a terminal
// too, for text typed in), up to kMaxCurveFileSize bytes.
inline constexpr InputRules kCurveInput = {"curve file", kMaxCurveFileSize};

// Parses curve text. Throws InputError naming `source`, the line and column, the key's index
// where a key is concerned, and the reason. Warns on `warnings` about unusual TCB components.
Curve ParseCurve(const std::string& text, const std::string& source, std::ostream& warnings = std::cerr);

// Reads and parses the file ("-" for standard input), reading no more than kMaxCurveFileSize
// bytes. Throws InputError.
Curve ReadCurveFile(const std::string& path, std::ostream& warnings = std::cerr);
// The same from an input opened by its caller (with kCurveInput), from where it is on.
Curve ReadCurveInput(InputFile& file, std::ostream& warnings = std::cerr);

// The 1-based line and column of the byte at `offset` (0-based) in the text.
TextPosition PositionOf(const std::string& text, size_t offset);

// The canonical text (CurveText.h). Parsing it gives the same curve, and writing that gives the
// same text.
std::string FormatCurve(const Curve& curve);

// The bytes of the canonical text of a curve whose members are `head`'s and whose `keyCount`
// keys `keyAt` gives, one by one: the writer of FormatCurve counting what it makes, keeping
// nothing, so that a curve too large for a curve file is known before it is held.
uint64_t CurveTextSize(const Curve& head, size_t keyCount, const std::function<CurveKey(size_t)>& keyAt);
uint64_t CurveTextSize(const Curve& curve);

// The same count made key by key, for keys read one at a time and kept nowhere: Bytes() is
// CurveTextSize of the curve of `head`'s members and the keys added so far, so that a reader
// can stop at the key where the curve file passes its limit.
class CurveTextCount {
public:
    explicit CurveTextCount(const Curve& head);
    ~CurveTextCount();
    CurveTextCount(const CurveTextCount&) = delete;
    CurveTextCount& operator=(const CurveTextCount&) = delete;

    void Add(const CurveKey& key);
    uint64_t Bytes() const;
    size_t Keys() const { return keys; }

private:
    struct Writing;
    std::unique_ptr<Writing> writing;
    size_t keys = 0;
};

// Whether a curve file of `bytes` bytes is no larger than kMaxCurveFileSize.
bool CurveFileFits(uint64_t bytes);
// Throws InputError naming `source` when a curve file of `bytes` bytes, of `keys` keys, would
// be larger than kMaxCurveFileSize, so that no command writes a curve file it cannot read back.
void RequireCurveFileFits(uint64_t bytes, size_t keys, const std::string& source);

// The most keys a curve file can hold: kMaxCurveFileSize over the fewest bytes a key takes in
// the canonical text, so that an input claiming more keys is refused before they are read.
size_t MaxCurveFileKeys();

// Writes the canonical text of the envelope's curve, FormatCurve(ReadEnvelope(...)), as its
// keys are read, holding neither the keys nor the text. Answers the bytes written.
uint64_t WriteEnvelopeCurve(Kel_EnvelopeChannel& envelope, StandaloneUniqueTimers& timers, std::ostream& out);

}  // namespace envhost
