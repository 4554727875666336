// What every fuzz target shares: a fresh host per input (engine, timer service, no messages on
// standard error), the input copied into a buffer of exactly its size, and checks that abort
// with a message, so that libFuzzer and the replay main both see a failure.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyListInvariants.h"
#include "checks/SameKeys.h"
#include "envelope/Envelope.h"
#include "envelope/EnvelopeMessages.h"
#include "fuzz/FuzzCheck.h"
#include "host/StandaloneUniqueTimers.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "host/Tov_Engine.h"

namespace fuzz {

// An engine current for the life of the object, with a timer service of its own. It records
// the messages shown; the envelope only shows them when a key list rule was already broken,
// except for SetKeyParameter's report of a component out of range.
class FuzzHost {
public:
    FuzzHost() {
        engine.RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, static_cast<Tov_UniqueTimers*>(&timers));
        engine.debugMessage.SetHandler([this](const char* text) { Record(text); });
        engine.debugMessage2.SetHandler([this](const char* text) { Record(text); });
        Tov_Engine::SetCurrent(&engine);
    }
    ~FuzzHost() { Tov_Engine::SetCurrent(nullptr); }
    FuzzHost(const FuzzHost&) = delete;
    FuzzHost& operator=(const FuzzHost&) = delete;

    StandaloneUniqueTimers timers;

private:
    void Record(const char* text) {
        if (std::strcmp(text, envelope_messages::kParameterOutOfRange) == 0) return;
        Fail("unexpected diagnostic", text);
    }

    Tov_Engine engine;
};

// The key list rules; keys that a load took over may stand in any frame order.
inline void CheckRules(const Kel_EnvelopeChannel& envelope, bool ordered) {
    KeyListCheckOptions options;
    options.checkFrameOrder = ordered;
    const std::vector<std::string> broken = KeyListViolations(envelope, options);
    if (broken.empty()) return;
    std::string rules;
    for (const std::string& rule : broken) rules += (rules.empty() ? "" : "; ") + rule;
    Fail("key list rule broken", rules);
}

// The batch evaluation answers, time by time, what CalculateFloat answers, bit for bit.
inline void CheckBatch(Kel_EnvelopeChannel& envelope, const std::vector<float>& times) {
    std::vector<float> values(times.size());
    envelope.CalculateFloats(times.data(), values.data(), static_cast<int>(times.size()));
    for (size_t i = 0; i < times.size(); ++i) {
        Check(BitsOf(values[i]) == BitsOf(envelope.CalculateFloat(times[i])),
              "CalculateFloats differs from CalculateFloat");
    }
}

// Asks every lookup and both evaluations at times around the keys and at the odd times. With
// keys in ascending frame order the lookups' answers are checked against the frames.
inline void Evaluate(Kel_EnvelopeChannel& envelope, bool ordered) {
    const int n = envelope.GetKeyCount();
    std::vector<float> times = {0.0f, -0.0f, 1e30f, -1e30f, __builtin_nanf(""), __builtin_inff(), -__builtin_inff()};
    for (int i = 0; i < n && i < 8; ++i) {
        const float frame = envelope.GetKeyFrame(i);
        times.push_back(frame);
        times.push_back(std::nextafter(frame, __builtin_inff()));
        times.push_back(std::nextafter(frame, -__builtin_inff()));
    }
    if (n > 0) {
        times.push_back(envelope.GetKeyFrame(n - 1));
        times.push_back((envelope.GetKeyFrame(0) + envelope.GetKeyFrame(n - 1)) * 0.5f);
    }
    for (const float time : times) {
        const int left = envelope.GetLeftKey(time);
        const int right = envelope.GetRightKey(time);
        const int closest = envelope.GetClosestKey(time);
        const float value = envelope.CalculateFloat(time);
        if (n == 0) {
            Check(left == -2 && right == -2 && closest == -2, "a lookup without keys did not answer -2");
            Check(BitsOf(value) == BitsOf(0.0f), "CalculateFloat without keys did not answer 0.0");
            continue;
        }
        Check(left >= -2 && left < n, "GetLeftKey out of range");
        Check(right >= -2 && right < n, "GetRightKey out of range");
        Check(closest >= -2 && closest < n, "GetClosestKey out of range");
        if (!ordered || std::isnan(time)) continue;
        if (left == -1) {
            Check(time < envelope.GetKeyFrame(0), "GetLeftKey answered -1 at or after the first frame");
        } else {
            Check(left >= 0, "GetLeftKey answered -2 for a time among ordered keys");
            Check(envelope.GetKeyFrame(left) <= time, "GetLeftKey answered a key after the time");
            Check(left == n - 1 || time < envelope.GetKeyFrame(left + 1), "GetLeftKey answered too early a key");
        }
        Check(right == -1 ? time > envelope.GetKeyFrame(n - 1) : envelope.GetKeyFrame(right) >= time,
              "GetRightKey answered a key before the time");
        Check(closest >= 0, "GetClosestKey answered no key");
        if (time <= envelope.GetKeyFrame(0)) {
            Check(BitsOf(value) == BitsOf(envelope.GetKeyValue(0)), "CalculateFloat before the first key");
        } else if (time >= envelope.GetKeyFrame(n - 1)) {
            Check(BitsOf(value) == BitsOf(envelope.GetKeyValue(n - 1)), "CalculateFloat after the last key");
        }
    }
    CheckBatch(envelope, times);
    std::vector<float> ascending;
    for (const float time : times) {
        if (!std::isnan(time)) ascending.push_back(time);
    }
    std::sort(ascending.begin(), ascending.end());
    CheckBatch(envelope, ascending);
    static_cast<void>(envelope.GetFloat());
    static_cast<void>(envelope.AtKey());
}

inline bool SameBlocks(const std::vector<TovFileBlock>& a, const std::vector<TovFileBlock>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].tag != b[i].tag || a[i].size != b[i].size || a[i].data != b[i].data) return false;
    }
    return true;
}

// Whether two envelopes hold the same keys bit for bit: frames, values, types and both triples
// (the right triple of a Hermite last key only with `lastRight`), and, with `tangents`, the
// tangent pairs (but for the arriving tangent of the last key, which no segment reads).
inline void CheckSameKeys(Kel_EnvelopeChannel& a, Kel_EnvelopeChannel& b, bool lastRight, bool tangents,
                          const char* what) {
    KeyComparison how;
    how.lastRight = lastRight ? KeyComparison::LastRight::Same : KeyComparison::LastRight::Any;
    how.tangents = tangents ? KeyComparison::Tangents::SameButLastArriving : KeyComparison::Tangents::Any;
    const std::string difference = KeyDifference(b, a, how);
    if (!difference.empty()) Fail(what, difference);
}

// An envelope of a type derived from the channel: the lookups, evaluations and loads go through
// the virtual operations and the keys as written, where an envelope proper takes its direct
// paths and its frame cache.
class DerivedEnvelope : public Kel_EnvelopeChannel {};

// Whether two envelopes with the same keys answer every lookup and evaluation alike, bit for
// bit, at the times around their keys and at the odd times.
inline void CheckSameAnswers(Kel_EnvelopeChannel& a, Kel_EnvelopeChannel& b, const char* what) {
    std::vector<float> times{0.0f,
                             -1.0f,
                             1e30f,
                             -1e30f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
    for (int i = 0; i < a.GetKeyCount(); ++i) {
        const float frame = a.GetKeyFrame(i);
        times.insert(times.end(), {frame, std::nextafter(frame, -1e30f), std::nextafter(frame, 1e30f)});
        if (i + 1 < a.GetKeyCount()) times.push_back(frame * 0.5f + a.GetKeyFrame(i + 1) * 0.5f);
    }
    for (const float t : times) {
        const bool same = a.GetLeftKey(t) == b.GetLeftKey(t) && a.GetRightKey(t) == b.GetRightKey(t) &&
                          a.GetClosestKey(t) == b.GetClosestKey(t) &&
                          BitsOf(a.CalculateFloat(t)) == BitsOf(b.CalculateFloat(t));
        if (!same) Fail(what, "time " + std::to_string(t));
    }
}

// Frames that are numbers, in strictly ascending order, as edits keep them.
inline bool FramesAscend(Kel_EnvelopeChannel& envelope) {
    for (int i = 0; i < envelope.GetKeyCount(); ++i) {
        if (std::isnan(envelope.GetKeyFrame(i))) return false;
        if (i > 0 && !(envelope.GetKeyFrame(i - 1) < envelope.GetKeyFrame(i))) return false;
    }
    return true;
}

// Saves the envelope, loads the save into a fresh envelope (on the same time source) and saves
// that: the fresh envelope holds the rules and the same keys, and both saves are the same
// bytes. An envelope whose tangents are not current (SetKeyParameter recomputes none) may
// differ in its tangents and so in the curve's value that "TCCF" holds.
inline void CheckRoundTrip(Kel_EnvelopeChannel& envelope, bool tangentsCurrent = true) {
    TovFileSaver first;
    Check(envelope.SaveChannel(first), "SaveChannel answered false");
    Check(first.IsComplete(), "a saved block is not of its announced size");

    Kel_EnvelopeChannel fresh;
    fresh.SetChild(0, envelope.GetChild(0));
    TovFileLoader loader(first.GetBlocks());
    Check(fresh.LoadChannel(loader, nullptr), "loading a save answered false");
    CheckSameKeys(envelope, fresh, false, tangentsCurrent, "round trip changed the keys");
    const bool ordered = FramesAscend(fresh);
    CheckRules(fresh, ordered);
    Evaluate(fresh, ordered);

    TovFileSaver second;
    Check(fresh.SaveChannel(second), "SaveChannel of the loaded envelope answered false");
    std::vector<TovFileBlock> a = first.GetBlocks();
    std::vector<TovFileBlock> b = second.GetBlocks();
    if (!tangentsCurrent) {
        for (auto* blocks : {&a, &b}) {
            for (TovFileBlock& block : *blocks) {
                if (block.tag == "TCCF") block.data.assign(block.data.size(), 0);
            }
        }
    }
    Check(SameBlocks(a, b), "a save of the loaded save differs");
}

}  // namespace fuzz

// The entry point of every target, called by libFuzzer or by the replay main.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
