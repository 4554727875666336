// The key lookups: left, right and closest key around a time, by scan up to 25 keys and by
// bisection from 26 on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct LookupCase {
    float time;
    int left;
    int right;
    int closest;
};

void ExpectLookups(Kel_EnvelopeChannel& envelope, const LookupCase& c) {
    EXPECT_EQ(envelope.GetLeftKey(c.time), c.left) << "time " << c.time;
    EXPECT_EQ(envelope.GetRightKey(c.time), c.right) << "time " << c.time;
    EXPECT_EQ(envelope.GetClosestKey(c.time), c.closest) << "time " << c.time;
}

TEST(EnvelopeLookup, EmptyEnvelopeAnswersNoKey) {
    Kel_EnvelopeChannel envelope;
    for (const float time : {0.0f, -3.0f, 8.0f, kNaN}) ExpectLookups(envelope, {time, -2, -2, -2});
}

TEST(EnvelopeLookup, KeysAtZeroTenTwenty) {
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{0.0f, 1.0f, kTypeHermite}, {10.0f, 2.0f, kTypeHermite}, {20.0f, 3.0f, kTypeHermite}});
    const LookupCase cases[] = {
        {10.0f, 1, 1, 1},
        {15.0f, 1, 2, 2},  // a tie goes right
        {14.9f, 1, 2, 1},
        {5.0f, 0, 1, 1},
        {-1.0f, -1, 0, 0},
        {0.0f, 0, 0, 0},
        {20.0f, 2, 2, 2},
        {25.0f, 2, -1, 2},
        {std::nextafter(10.0f, 0.0f), 0, 1, 1},
        {std::nextafter(10.0f, 20.0f), 1, 2, 1},
        {std::nextafter(0.0f, -1.0f), -1, 0, 0},
        {-std::numeric_limits<float>::infinity(), -1, 0, 0},
        {std::numeric_limits<float>::infinity(), 2, -1, 2},
    };
    for (const LookupCase& c : cases) ExpectLookups(envelope, c);
}

TEST(EnvelopeLookup, OneKey) {
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{5.0f, 3.0f, kTypeHermite}});
    for (const float time : {-100.0f, 0.0f, 4.999f}) ExpectLookups(envelope, {time, -1, 0, 0});
    ExpectLookups(envelope, {5.0f, 0, 0, 0});
    for (const float time : {5.001f, 6.0f, 1e9f}) ExpectLookups(envelope, {time, 0, -1, 0});
}

// The last key at or before the time, -1 before the first, computed the plain way.
int LastKeyAtOrBefore(const std::vector<float>& frames, float time) {
    int answer = -1;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] <= time) answer = static_cast<int>(i);
    }
    return answer;
}

// Around the scan limit, around the bisection's change of form and well beyond, on unevenly
// spaced frames: every search finds the last key at or before the time, on the frames, between
// them and one ulp to either side.
TEST(EnvelopeLookup, ScanAndBisectionAgreeWithTheFrameOrder) {
    for (const int count : {1, 2, 24, 25, 26, 27, 64, 101, 4095, 4096, 5000}) {
        SCOPED_TRACE(count);
        Kel_EnvelopeChannel envelope;
        std::vector<float> frames;
        for (int i = 0; i < count; ++i) {
            frames.push_back(static_cast<float>(i * i) * 0.5f - 3.0f);
            envelope.AddKey(frames.back());
        }
        ASSERT_EQ(envelope.GetKeyCount(), count);
        std::vector<float> times{frames.front() - 1.0f, frames.back() + 1.0f};
        for (size_t i = 0; i < frames.size(); ++i) {
            times.push_back(frames[i]);
            times.push_back(std::nextafter(frames[i], -1e30f));
            times.push_back(std::nextafter(frames[i], 1e30f));
            if (i + 1 < frames.size()) times.push_back((frames[i] + frames[i + 1]) * 0.5f);
        }
        for (const float time : times) {
            const int left = LastKeyAtOrBefore(frames, time);
            const bool onKey = left >= 0 && frames[static_cast<size_t>(left)] == time;
            const int right = onKey ? left : (left + 1 < count ? left + 1 : -1);
            int closest = left < 0 ? 0 : left;
            if (left >= 0 && left + 1 < count) {
                const float toLeft = time - frames[static_cast<size_t>(left)];
                const float toRight = frames[static_cast<size_t>(left) + 1] - time;
                closest = toRight > toLeft ? left : left + 1;
            }
            ExpectLookups(envelope, {time, left, right, closest});
        }
    }
}

// A time that is not a number: the scan finds no segment, the bisection ends at n - 2.
TEST(EnvelopeLookup, NaNTimeAmongTwentyFiveAndTwentySixKeys) {
    Kel_EnvelopeChannel scanned;
    Kel_EnvelopeChannel bisected;
    for (int i = 0; i < 26; ++i) {
        if (i < 25) scanned.AddKey(static_cast<float>(i));
        bisected.AddKey(static_cast<float>(i));
    }
    ExpectLookups(scanned, {kNaN, -2, -2, -2});
    ExpectLookups(bisected, {kNaN, 24, 25, 25});

    // The bisection that moves its bounds without a branch ends at n - 2 too.
    Kel_EnvelopeChannel many;
    for (int i = 0; i < 5000; ++i) many.AddKey(static_cast<float>(i));
    ExpectLookups(many, {kNaN, 4998, 4999, 4999});
}

// GetLeftKey as written: the scan that stops at the first segment holding the time, and the
// bisection that stops when hi - lo is 1, with the midpoint taken through a double.
int WrittenLeftKey(const std::vector<float>& frames, float time) {
    const int n = static_cast<int>(frames.size());
    auto f = [&frames](int i) { return frames[static_cast<size_t>(i)]; };
    if (n == 0) return -2;
    if (f(0) > time) return -1;
    if (time >= f(n - 1)) return n - 1;
    if (n > 25) {
        int lo = 0;
        int hi = n - 1;
        while (hi - lo > 1) {
            const int mid = static_cast<int>(static_cast<double>(lo + hi) * 0.5);
            if (f(mid) > time) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        return lo;
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (time >= f(i) && f(i + 1) > time) return i;
    }
    return -2;
}

// Frames written through the key records in any order, repeated, infinite or not numbers: the
// search still probes and answers as written.
TEST(EnvelopeLookup, KeysInAnyOrderAnswerAsTheWrittenSearch) {
    std::mt19937 random(5);
    const float grid[] = {-2.0f, -1.0f, 0.0f, 0.5f, 1.0f, 3.0f, 7.0f, HUGE_VALF, -HUGE_VALF, kNaN};
    for (const int count : {1, 2, 3, 25, 26, 27, 100, 1000, 5000}) {
        SCOPED_TRACE(count);
        for (int trial = 0; trial < 20; ++trial) {
            Kel_EnvelopeChannel envelope;
            for (int i = 0; i < count; ++i) envelope.AddKey(static_cast<float>(i));
            std::vector<float> frames;
            for (int i = 0; i < count; ++i) {
                // Mostly ascending, with some keys out of place.
                float frame = static_cast<float>(i) * 0.01f;
                if (random() % 4 == 0) frame = grid[random() % std::size(grid)];
                KeyRecord(envelope, i).frame = frame;
                frames.push_back(frame);
            }
            for (const float time : {-3.0f, -1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f, 5.0f, 8.0f, kNaN}) {
                EXPECT_EQ(envelope.GetLeftKey(time), WrittenLeftKey(frames, time)) << "time " << time;
            }
        }
    }
}

}  // namespace
