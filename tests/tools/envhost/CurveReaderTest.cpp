#include "curvelib/CurveReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "curvelib/CurveFile.h"
#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

using ::testing::HasSubstr;

uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A source that gives its bytes a few at a time and cannot read them again, as a pipe does:
// the reader keeps what it read.
class TrickleSource : public ByteSource {
public:
    explicit TrickleSource(std::string bytes) : text(std::move(bytes)) {}
    size_t Read(char* buffer, size_t size) override {
        const size_t count = std::min({size, text.size() - used, size_t{1} + used % 7});
        std::memcpy(buffer, text.data() + used, count);
        used += count;
        return count;
    }

private:
    std::string text;
    size_t used = 0;
};

// The curve that the text holds, or the message of the error, with both kinds of source.
struct Outcome {
    std::string error;
    std::string hint;
    Curve curve;
    std::string warnings;
};

Outcome Read(const std::string& text, bool trickle) {
    Outcome outcome;
    std::ostringstream warnings;
    try {
        if (trickle) {
            TrickleSource source(text);
            outcome.curve = ReadCurve(source, "c.json", warnings);
        } else {
            outcome.curve = ParseCurve(text, "c.json", warnings);
        }
    } catch (const InputError& error) {
        outcome.error = error.what();
        outcome.hint = error.Hint();
    }
    outcome.warnings = warnings.str();
    return outcome;
}

// The same outcome from a source that is read again and from one that is kept.
Outcome ReadBoth(const std::string& text) {
    const Outcome again = Read(text, false);
    const Outcome kept = Read(text, true);
    EXPECT_EQ(again.error, kept.error);
    EXPECT_EQ(again.hint, kept.hint);
    EXPECT_EQ(again.warnings, kept.warnings);
    EXPECT_EQ(again.curve.keys.size(), kept.curve.keys.size());
    for (size_t i = 0; i < std::min(again.curve.keys.size(), kept.curve.keys.size()); ++i) {
        EXPECT_EQ(Bits(again.curve.keys[i].frame), Bits(kept.curve.keys[i].frame));
        EXPECT_EQ(Bits(again.curve.keys[i].value), Bits(kept.curve.keys[i].value));
    }
    return again;
}

std::string KeyText(const std::string& frame, const std::string& value) {
    return "{\"frame\": " + frame + ", \"value\": " + value + ", \"type\": \"linear\"}";
}

// The line and column of the first occurrence of `needle` at or after `from`.
std::string PositionIn(const std::string& text, const std::string& needle, size_t from = 0) {
    const size_t at = text.find(needle, from);
    const size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t line = static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
    const size_t column = lineStart == std::string::npos || at == 0 ? at + 1 : at - lineStart;
    return std::to_string(line) + ":" + std::to_string(column);
}

TEST(CurveReaderTest, NumbersFollowTheCommandLineRule) {
    // Each number as a key's value: the file takes it as ParseFloat does, bit for bit, or
    // refuses it with the same reason.
    for (const char* number : {"0",
                               "-0",
                               "-0.0",
                               "-0e3",
                               "0.1",
                               "-2.775",
                               "16777217",
                               "16777219",
                               "1e-40",
                               "8e-46",
                               "1e-46",
                               "-1e-46",
                               "3.4028235e38",
                               "3.4028236e38",
                               "1e39",
                               "-1e39",
                               "-9223372036854775809",
                               "18446744073709551615",
                               "18446744073709551616",
                               "123456789012345678901234567890",
                               "1.00000005960464477539062500000000001",
                               "0.000000000000000000000000000000000000000000001401298464324817"}) {
        SCOPED_TRACE(number);
        const Outcome outcome = ReadBoth("{\"keys\": [" + KeyText("0", number) + "]}");
        const std::optional<float> command = ParseFloat(number);
        if (command) {
            ASSERT_EQ(outcome.error, "");
            EXPECT_EQ(Bits(outcome.curve.keys[0].value), Bits(*command));
        } else {
            EXPECT_THAT(outcome.error, HasSubstr("\"value\" " + std::string(number) + " " + ParseFloatProblem(number)));
        }
    }
}

TEST(CurveReaderTest, NumbersRoundAsTheDocumentReaderRoundedThem) {
    // Numbers in the forms people and programs write, compared with a whole-document parse by
    // the same JSON type (which rounded every float before the event reader); only an integer
    // -0 differs, on purpose: it keeps its sign now.
    using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;
    std::mt19937_64 random(20240601);
    std::vector<std::string> numbers;
    for (int i = 0; i < 6000; ++i) {
        char text[80];
        const uint32_t bits = static_cast<uint32_t>(random()) & 0x7F7FFFFFu;  // finite floats
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        const double nextUp = std::nextafter(static_cast<double>(value), 1e300);
        switch (i % 6) {
            case 0: std::snprintf(text, sizeof text, "%.9g", value); break;
            case 1: std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value)); break;
            case 2: std::snprintf(text, sizeof text, "%.3e", -static_cast<double>(value)); break;
            case 3: std::snprintf(text, sizeof text, "%" PRIu64, random() >> (random() % 64)); break;
            case 4:
                std::snprintf(text, sizeof text, "-%" PRId64, static_cast<int64_t>(random() >> 1 >> (random() % 63)));
                break;
            default:  // just above the midpoint of the float and its neighbour
                std::snprintf(text, sizeof text, "%.40g", (static_cast<double>(value) + nextUp) / 2.0);
                break;
        }
        if (std::string(text) != "-0" && ParseFloat(text)) numbers.push_back(text);
    }
    std::string text = "{\"keys\": [";
    for (size_t i = 0; i < numbers.size(); ++i) {
        text += (i == 0 ? "" : ", ") + KeyText(std::to_string(i), numbers[i]);
    }
    text += "]}";
    const Outcome outcome = ReadBoth(text);
    ASSERT_EQ(outcome.error, "");
    const Json document = Json::parse(text);
    ASSERT_EQ(outcome.curve.keys.size(), numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_EQ(Bits(outcome.curve.keys[i].value), Bits(document["keys"][i]["value"].get<float>())) << numbers[i];
    }
}

TEST(CurveReaderTest, PositionsHoldBeyondTheFirstChunk) {
    // Keys enough to fill more than one chunk of the reader, one per line, then a fault in the
    // last: the line and column are those of the fault, whichever source.
    std::string text = "{\"keys\": [\n";
    for (int i = 0; i < 40000; ++i) text += "  " + KeyText(std::to_string(i), "0.5") + ",\n";
    ASSERT_GT(text.size(), size_t{1} << 20);
    const size_t last = text.size();
    text += "  {\"frame\": 40000, \"value\": 1, \"type\": \"spline\"}\n]}";
    const Outcome outcome = ReadBoth(text);
    EXPECT_EQ(outcome.error,
              "c.json:40002:40: key 40000: \"type\": unknown type \"spline\" (expected \"constant\", "
              "\"linear\" or \"hermite\")");
    EXPECT_EQ(PositionIn(text, "\"spline\"", last), "40002:40");
}

TEST(CurveReaderTest, RepeatedFrameFoundAfterSortingNamesBothKeysWhereTheyAre) {
    // The repeat of key 3 stands a chunk away from it, and the keys are out of order: the
    // second pass finds both.
    std::string text = "{\"keys\": [\n  " + KeyText("7", "1") + ",\n  " + KeyText("1e6", "2");
    for (int i = 0; i < 30000; ++i) text += ",\n  " + KeyText(std::to_string(100 + i), "0");
    const size_t repeat = text.size() + 4;
    text += ",\n  " + KeyText("7.0", "3") + "\n]}";
    const Outcome outcome = ReadBoth(text);
    EXPECT_EQ(outcome.error, "c.json:" + PositionIn(text, "{", repeat) +
                                 ": key 30002: frame 7 repeats the frame of key 0 (at " +
                                 PositionIn(text, "{\"frame\": 7,") + ")");
    EXPECT_EQ(outcome.hint, "two keys cannot share a frame (0 and -0 are the same frame)");
}

TEST(CurveReaderTest, KeysComeBackInFrameOrderWhateverTheFileOrder) {
    std::vector<int> frames(5000);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int>(i) - 2500;
    std::shuffle(frames.begin(), frames.end(), std::mt19937(3));
    std::string text = "{\"keys\": [";
    for (size_t i = 0; i < frames.size(); ++i) {
        text += (i == 0 ? "" : ",") + KeyText(std::to_string(frames[i]), std::to_string(frames[i] * 2));
    }
    const Outcome outcome = ReadBoth(text + "]}");
    ASSERT_EQ(outcome.error, "");
    ASSERT_EQ(outcome.curve.keys.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(outcome.curve.keys[i].frame, static_cast<float>(static_cast<int>(i) - 2500));
        EXPECT_EQ(outcome.curve.keys[i].value, 2.0f * outcome.curve.keys[i].frame);
    }
}

TEST(CurveReaderTest, MembersOfTheCurveAreRead) {
    const Outcome outcome = ReadBoth(
        "{\"name\": \"fade \\u00e9\", \"insertType\": \"constant\", \"timer\": \"main\", \"keys\": [{\"frame\": 0, "
        "\"value\": 1, \"type\": \"hermite\", \"continuity\": 0.5, \"tension\": -0.25}]}");
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.curve.name, std::optional<std::string>("fade \xc3\xa9"));
    EXPECT_EQ(outcome.curve.timer, std::optional<std::string>("main"));
    EXPECT_EQ(outcome.curve.insertType, kConstant);
    ASSERT_EQ(outcome.curve.keys.size(), 1u);
    EXPECT_EQ(outcome.curve.keys[0].type, kHermite);
    EXPECT_EQ(outcome.curve.keys[0].tension, -0.25f);
    EXPECT_EQ(outcome.curve.keys[0].bias, 0.0f);
    EXPECT_EQ(outcome.curve.keys[0].continuity, 0.5f);
    EXPECT_EQ(outcome.warnings, "");
}

TEST(CurveReaderTest, UnusualTcbIsWarnedOnceAndKept) {
    std::string text = "{\"keys\": [";
    for (int i = 0; i < 50; ++i) {
        text += (i == 0 ? "" : ", ") + std::string("{\"frame\": ") + std::to_string(i) +
                ", \"value\": 0, \"type\": \"hermite\", \"bias\": " + (i % 2 == 0 ? "-3" : "1") + "}";
    }
    const Outcome outcome = ReadBoth(text + "]}");
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.warnings,
              "envhost: warning: c.json:" + PositionIn(text, "-3") +
                  ": key 0: \"bias\" -3 lies outside -1 to 1 (and 24 more TCB components): the module takes it, and "
                  "the curve may overshoot far beyond its keys\n");
    EXPECT_EQ(outcome.curve.keys[48].bias, -3.0f);
}

TEST(CurveReaderTest, CanonicalTextReadsBackToTheSameText) {
    Curve curve;
    curve.name = "a \"quoted\" name";
    curve.insertType = kLinear;
    curve.timer = "main";
    curve.keys = {{-0.0f, 0.1f, kConstant, 0, 0, 0},
                  {1.0f, -2.775f, kHermite, 0.5f, -1.0f, 0.0f},
                  {1e20f, 3.4028235e38f, kLinear, 0, 0, 0}};
    const std::string text = FormatCurve(curve);
    EXPECT_EQ(text,
              "{\n  \"name\": \"a \\\"quoted\\\" name\",\n  \"insertType\": \"linear\",\n  \"timer\": \"main\",\n  "
              "\"keys\": [\n"
              "    {\"frame\": -0.0, \"value\": 0.1, \"type\": \"constant\"},\n"
              "    {\"frame\": 1, \"value\": -2.775, \"type\": \"hermite\", \"tension\": 0.5, \"bias\": -1, "
              "\"continuity\": 0},\n"
              "    {\"frame\": 1e+20, \"value\": 3.4028235e+38, \"type\": \"linear\"}\n  ]\n}\n");
    const Outcome outcome = ReadBoth(text);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(FormatCurve(outcome.curve), text);
}

// The counting pass is the writer itself: whatever the members and keys, it counts the bytes
// FormatCurve makes, and the curve-file limit refuses one byte beyond it.
TEST(CurveReaderTest, CountedTextSizeIsTheCanonicalTextsSize) {
    Curve full;
    full.name = "a \"quoted\" n\u00e4me\x01";
    full.insertType = kLinear;
    full.timer = "main";
    full.keys = {{-0.0f, 0.1f, kConstant, 0, 0, 0},
                 {1.0f, -2.775f, kHermite, 0.5f, -1.0f, 1e-45f},
                 {1e20f, 3.4028235e38f, kLinear, 0, 0, 0},
                 {2e20f, -1.17549435e-38f, 9, 0, 0, 0}};
    Curve bare;
    Curve one;
    one.keys = {{3.0f, 4.0f, kHermite, 0, 0, 0}};
    for (const Curve& curve : {full, bare, one}) {
        EXPECT_EQ(CurveTextSize(curve), FormatCurve(curve).size()) << FormatCurve(curve);
        // Key by key, the count is the text of the keys so far: the last key's line has no comma,
        // and a curve of none writes its keys as [].
        CurveTextCount count(curve);
        Curve prefix = curve;
        prefix.keys.clear();
        for (size_t n = 0;; ++n) {
            EXPECT_EQ(count.Keys(), n);
            EXPECT_EQ(count.Bytes(), FormatCurve(prefix).size()) << FormatCurve(prefix);
            if (n == curve.keys.size()) break;
            count.Add(curve.keys[n]);
            prefix.keys.push_back(curve.keys[n]);
        }
    }
    EXPECT_NO_THROW(RequireCurveFileFits(kMaxCurveFileSize, 3, "c.glb"));
    try {
        RequireCurveFileFits(kMaxCurveFileSize + 1, 3, "c.glb");
        ADD_FAILURE() << "a curve file one byte beyond the limit was taken";
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "c.glb: the curve of 3 keys takes 1073741825 bytes as a curve file, more than the 1 GiB a curve "
                  "file may hold, so envhost could not read it back");
    }
}

}  // namespace
}  // namespace envhost
