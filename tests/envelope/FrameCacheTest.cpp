// The frame cache: insertions and removals at any place keep the frames in key order, a frame
// out of order or not a number makes the cache give itself up, and its search answers the
// segment that holds the time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "envelope/internal/FrameCache.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<float> Frames(const FrameCache& cache) {
    std::vector<float> frames;
    for (int i = 0; i < cache.Count(); ++i) frames.push_back(cache.Frame(i));
    return frames;
}

// The last index whose frame is at or before the time.
int Segment(const std::vector<float>& frames, float time) {
    return static_cast<int>(std::upper_bound(frames.begin(), frames.end(), time) - frames.begin()) - 1;
}

// Times at every frame and halfway to the next, played forwards and backwards (so that the
// last answer's segment and the next one are tried and hit), then random times. The search
// must answer the segment, and tell beforehand a range of indices that holds it.
void ExpectSearches(const FrameCache& cache, const std::vector<float>& frames, std::mt19937& random) {
    if (frames.size() < 2) return;
    std::vector<float> times;
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        times.insert(times.end(), {frames[i], (frames[i] + frames[i + 1]) * 0.5f});
    times.insert(times.end(), times.rbegin(), times.rend());
    std::uniform_real_distribution<float> inside(frames.front(), frames.back());
    for (int i = 0; i < 20; ++i) times.push_back(inside(random));
    for (const float time : times) {
        if (!(time < frames.back())) continue;
        size_t from = 0;
        size_t length = frames.size();
        const int found = cache.Find(time, [&](size_t f, size_t l) {
            from = f;
            length = l;
        });
        ASSERT_EQ(found, Segment(frames, time)) << "time " << time << ", " << frames.size() << " frames";
        ASSERT_TRUE(static_cast<size_t>(found) >= from && static_cast<size_t>(found) <= from + length);
    }
}

// Seeded sequences of insertions and removals, weighted to both ends and the middle, among
// frames kept in order: after each step the cache holds the model's frames and finds what
// std::upper_bound finds, across the counter's and the bisection's sizes.
TEST(FrameCache, EditsAtAnyPlaceKeepTheFramesAndTheSearch) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        FrameCache cache;
        cache.Clear();
        std::vector<float> model;
        for (int step = 0; step < 3000; ++step) {
            const int n = static_cast<int>(model.size());
            const int place = pick(0, 2) == 0 ? 0 : (pick(0, 1) == 0 ? n : pick(0, n));
            if (pick(0, 9) < 6 || n == 0) {
                // A frame between the neighbours at the place (or beyond the ends).
                const float low = place > 0 ? model[static_cast<size_t>(place) - 1] : -1000.0f;
                const float high = place < n ? model[static_cast<size_t>(place)] : 1000.0f;
                const float frame = low + (high - low) * 0.5f;
                if (!(low < frame && frame < high)) continue;  // no room left between them
                cache.Reserve(model.size() + 1);
                cache.Insert(place, frame);
                model.insert(model.begin() + place, frame);
            } else if (place < n) {
                cache.Remove(place);
                model.erase(model.begin() + place);
            }
            ASSERT_TRUE(cache.Vouched());
            ASSERT_EQ(Frames(cache), model) << "step " << step;
            if (step % 10 == 0) ExpectSearches(cache, model, random);
        }
        EXPECT_GT(model.size(), 100u);
    }
}

TEST(FrameCache, FramesOutOfOrderOrNotNumbersGiveTheCacheUp) {
    FrameCache cache;
    cache.Clear();
    for (const float frame : {1.0f, 2.0f, 3.0f}) {
        cache.Reserve(static_cast<size_t>(cache.Count()) + 1);
        cache.Insert(cache.Count(), frame);
    }
    cache.Reserve(4);
    cache.Insert(1, 5.0f);  // between 1 and 2
    EXPECT_FALSE(cache.Vouched());
    EXPECT_EQ(cache.Count(), 0);
    cache.Reserve(1);  // given up: stays so
    cache.Insert(0, 1.0f);
    EXPECT_EQ(cache.Count(), 0);
    cache.Clear();
    EXPECT_TRUE(cache.Vouched());
    cache.Reserve(1);
    cache.Insert(0, kNaN);
    EXPECT_FALSE(cache.Vouched());
}

TEST(FrameCache, RefilledFramesAreVouchedForOnlyInOrder) {
    struct Case {
        std::vector<float> frames;
        bool vouched;
    };
    const Case cases[] = {{{}, true},
                          {{0.0f, 1.0f, 1.0f, 1.0f, 2.0f}, true},  // repeated frames keep the order
                          {{-HUGE_VALF, 0.0f, HUGE_VALF}, true},
                          {{0.0f, 2.0f, 1.0f}, false},
                          {{0.0f, kNaN, 1.0f}, false},
                          {{kNaN}, false}};
    std::mt19937 random(9);
    FrameCache cache;  // refilled again and again, as by loads into one envelope
    for (const Case& c : cases) {
        float* frames = cache.Refill(c.frames.size());
        std::copy(c.frames.begin(), c.frames.end(), frames);
        cache.Seal();
        EXPECT_EQ(cache.Vouched(), c.vouched) << c.frames.size() << " frames";
        if (c.vouched) {
            EXPECT_EQ(Frames(cache), c.frames);
            ExpectSearches(cache, c.frames, random);
        }
    }
    // Repeated frames: the search answers the last of them, as the envelope's searches do.
    float* frames = cache.Refill(5);
    const float repeated[] = {0.0f, 1.0f, 1.0f, 1.0f, 2.0f};
    std::copy(std::begin(repeated), std::end(repeated), frames);
    cache.Seal();
    EXPECT_EQ(cache.Find(1.0f), 3);
}

}  // namespace
