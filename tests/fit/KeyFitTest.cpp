// The key fitter through the module: every sample of random and adversarial inputs within the
// tolerance when the fitted keys are built into an envelope, the shapes it keeps, and its
// fallbacks when a checker refuses its keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "curvelib/fit/TcbRange.h"
#include "tests/fit/FitHost.h"

namespace envhost {
namespace {

// The tests judge fitted keys by what the envelope channel built from them evaluates to, not by
// the fitter's own account, so a disagreement between the two shows as an error above the
// tolerance.
class KeyFitTest : public ::testing::Test {
protected:
    FitOutcome Fit(const Samples& s, double tolerance, ComponentRange components = ComponentRange::kUsual) {
        return host.Fit(s, tolerance, components);
    }
    std::unique_ptr<Kel_EnvelopeChannel> Envelope(const std::vector<FitKey>& keys) { return host.Envelope(keys); }
    Samples SampleEveryFrame(const std::vector<FitKey>& keys) { return host.SampleEveryFrame(keys); }

    // The largest difference between the keys' curve and the samples, evaluated here.
    double LargestError(const std::vector<FitKey>& keys, const Samples& s) {
        const auto envelope = Envelope(keys);
        double largest = 0.0;
        for (size_t i = 0; i < s.frames.size(); ++i) {
            // The subtraction is done in double: floats of opposite sign near the end of their
            // range would overflow to infinity if subtracted as floats.
            const double error = std::fabs(static_cast<double>(envelope->CalculateFloat(s.frames[i])) - s.values[i]);
            if (!(error <= largest)) largest = error;
        }
        return largest;
    }

    FitHost host;
};

// The shapes moved and scaled: frames far from 0 and unevenly spaced, values near the ends of
// the float range, where rounding and overflow would show.
struct Placement {
    const char* what;
    float frameOrigin, frameStep, valueScale;
};

Samples Placed(Samples s, const Placement& p) {
    // The gaps cycle through 1, 1.25 and 1.25, giving offsets 0, 1, 2.25, 3.5, 4.5. These are
    // multiples of a quarter, so the running sum has no rounding error.
    float offset = 0.0f;
    for (size_t i = 0; i < s.frames.size(); ++i) {
        // Frames must still ascend strictly after rounding to float. Near 1.0e6 floats lie 0.0625
        // apart, and a step of 0.25 gives gaps of 0.25 and 0.3125, four and five of those
        // spacings. A much smaller step would let neighbours round to the same frame.
        s.frames[i] = p.frameOrigin + p.frameStep * offset;
        s.values[i] *= p.valueScale;
        offset += i % 3 == 0 ? 1.0f : 1.25f;
    }
    return s;
}

// Keys of every type are checked, constant and linear ones too, and an empty list passes.
bool ComponentsUsual(const std::vector<FitKey>& keys) {
    return std::all_of(keys.begin(), keys.end(), [](const FitKey& k) {
        return InUsualRange({k.tension, k.bias, k.continuity});
    });
}

// Every sample within the tolerance, whichever components are allowed; with the usual range,
// every key's components within -1 to 1.
TEST_F(KeyFitTest, EverySampleWithinTheToleranceOnEveryShape) {
    const Placement placements[] = {
        {"as made", 0.0f, 1.0f, 1.0f},
        {"far frames", 1.0e6f, 0.25f, 1.0f},
        {"large values", -50.0f, 0.5f, 1e36f},
        {"tiny values", 0.0f, 1.0f, 1e-36f},
    };
    for (const Placement& placement : placements) {
        for (const std::string& shape : ShapeNames()) {
            // One and two samples are the smallest fits: with one, the first and the last key are
            // the same key, and the limit of one key per sample leaves room for no other.
            for (size_t count : {1u, 2u, 3u, 40u, 700u}) {
                // A tolerance of 0 asks for the sample values back exactly.
                for (double relative : {0.0, 1e-4, 0.01, 0.3}) {
                    for (uint32_t seed = 1; seed <= 2; ++seed) {
                        for (ComponentRange components : {ComponentRange::kUsual, ComponentRange::kAny}) {
                            const bool usual = components == ComponentRange::kUsual;
                            SCOPED_TRACE(shape + " " + placement.what + ", " + std::to_string(count) +
                                         " samples, tolerance " + std::to_string(relative) + ", seed " +
                                         std::to_string(seed) + (usual ? ", usual components" : ", any components"));
                            const Samples s = Placed(ShapeSamples(shape, count, seed), placement);
                            // The tolerance scales with the values, so a case is equally strict at
                            // each placement. For the tiny values 1e-4 becomes 1e-40, which is
                            // below the smallest normal float but still an ordinary double.
                            const double tolerance = relative * placement.valueScale;
                            const FitOutcome fit = Fit(s, tolerance, components);
                            // The fitter's own list of misses and the error measured here are
                            // separate checks; an empty list with too large an error would mean
                            // that the checker and this test disagree.
                            EXPECT_TRUE(fit.check.misses.empty());
                            EXPECT_LE(LargestError(fit.keys, s), tolerance);
                            EXPECT_LE(fit.keys.size(), count);
                            // The end keys must lie exactly on the first and last sample, so the
                            // keys span the whole input.
                            EXPECT_EQ(fit.keys.front().frame, s.frames.front());
                            EXPECT_EQ(fit.keys.back().frame, s.frames.back());
                            if (usual) {
                                EXPECT_TRUE(ComponentsUsual(fit.keys));
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST_F(KeyFitTest, SamplesOfRandomKeysComeBackAsAboutAsManyKeys) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<FitKey> made = RandomKeys(seed, 60);
        const Samples s = SampleEveryFrame(made);
        // The tolerance follows the spread of the curve: values from -10 to 10 would give 1e-4 *
        // 20 = 0.002.
        const double tolerance = 1e-4 * s.Range();
        const FitOutcome fit = Fit(s, tolerance);
        EXPECT_LE(LargestError(fit.keys, s), tolerance);
        // At most a fifth more keys than the curve was made of: 60 * 12 / 10 = 72. The
        // multiplication has to come first, since 12 / 10 alone is 1 in integers.
        EXPECT_LE(fit.keys.size(), made.size() * 12 / 10);
        EXPECT_TRUE(ComponentsUsual(fit.keys));
    }
}

TEST_F(KeyFitTest, StepsBecomeConstantKeysBeforeEachJump) {
    Samples s;
    for (int i = 0; i < 30; ++i) {
        s.frames.push_back(static_cast<float>(i));
        s.values.push_back(i < 10 ? 0.0f : i < 20 ? 5.0f : 2.0f);
    }
    const FitOutcome fit = Fit(s, 0.01);
    // Three levels need keys at frames 0, 10 and 20, and the fourth closes the curve at the last
    // sample. The assertion ends the test on another count, before the loop indexes the keys.
    ASSERT_EQ(fit.keys.size(), 4u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(fit.keys[k].type, kFitConstant);
        EXPECT_EQ(fit.keys[k].frame, static_cast<float>(10 * k));
    }
}

TEST_F(KeyFitTest, HoldsStayFlatBetweenTheSamples) {
    Samples s;
    for (int i = 0; i < 60; ++i) {
        s.frames.push_back(static_cast<float>(i));
        // The sine starts from 0 at frame 20, so that sample is 3 as well and the flat part runs
        // from frame 0 to 20.
        s.values.push_back(i < 20 ? 3.0f : 3.0f + std::sin(static_cast<float>(i - 20) * 0.1f) * 4.0f);
    }
    const double tolerance = 1e-3;
    const FitOutcome fit = Fit(s, tolerance);
    const auto envelope = Envelope(fit.keys);
    // Quarter frames look between the samples, where a curve could bulge and still pass through
    // each of them. A step of 0.25 is exact in binary, so the loop does reach 19.
    for (float frame = 0.0f; frame <= 19.0f; frame += 0.25f) {
        EXPECT_NEAR(envelope->CalculateFloat(frame), 3.0f, tolerance) << "at frame " << frame;
    }
}

TEST_F(KeyFitTest, ACornerBetweenCurvesIsAKeyWithContinuity) {
    // |sin|: two arcs that meet at frame 40 at an angle.
    Samples s;
    for (int i = 0; i <= 80; ++i) {
        s.frames.push_back(static_cast<float>(i));
        // The slope is about -0.785 a frame before frame 40 and +0.785 after it (10 * pi / 40).
        // With a continuity of 0 the tangents arriving and leaving are equal, so one key can
        // follow both arcs only with another continuity.
        s.values.push_back(10.0f * std::fabs(std::sin(static_cast<float>(i) * 3.14159265f / 40.0f)));
    }
    const FitOutcome fit = Fit(s, 1e-3);
    // Points into fit.keys, so the outcome must stay unchanged while it is used; it stays null if
    // no key lies on frame 40.
    const FitKey* corner = nullptr;
    for (const FitKey& key : fit.keys) {
        if (key.frame == 40.0f) corner = &key;
    }
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->type, kFitHermite);
    EXPECT_GT(std::fabs(corner->continuity), 0.1f);
}

TEST_F(KeyFitTest, RefusedHermiteKeysGiveWayToLinearAndConstantOnes) {
    const Samples s = ShapeSamples("motion", 300, 3);
    const double tolerance = 0.01;
    const FitChecker module = host.Checker(s, tolerance);
    // A checker that counts every sample of a Hermite key's segment as missed.
    const FitChecker noHermite = [&](const std::vector<FitKey>& keys) {
        FitCheck check = module(keys);
        // Kept across the segments: samples and keys both ascend, so one pass assigns the samples.
        // A sample on a key's frame belongs to the segment that key starts, and one on the last
        // key belongs to none.
        size_t sample = 0;
        for (size_t k = 0; k + 1 < keys.size(); ++k) {
            for (; sample < s.frames.size() && s.frames[sample] < keys[k + 1].frame; ++sample) {
                if (keys[k].type == kFitHermite) check.misses.push_back(sample);
            }
        }
        return check;
    };
    const FitOutcome fit = FitKeys(s.Span(), tolerance, noHermite);
    EXPECT_TRUE(fit.check.misses.empty());
    // More than one attempt shows that Hermite keys were tried and refused first, so the fallback
    // really ran.
    EXPECT_GT(fit.attempts, 1);
    for (const FitKey& key : fit.keys) EXPECT_NE(key.type, kFitHermite);
    // Giving up Hermite keys must not end in a key on each sample, as the refusal of everything
    // does below.
    EXPECT_LT(fit.keys.size(), s.frames.size());
    EXPECT_LE(LargestError(fit.keys, s), tolerance);

    // A checker that refuses everything ends with a constant key on every sample.
    const FitOutcome last = FitKeys(s.Span(), tolerance, [&](const std::vector<FitKey>& keys) {
        FitCheck check = module(keys);
        // Sample 0 is reported as missed until there are as many keys as samples, which drives the
        // fitter to its last resort.
        if (keys.size() < s.frames.size()) check.misses.push_back(0);
        return check;
    });
    ASSERT_EQ(last.keys.size(), s.frames.size());
    for (const FitKey& key : last.keys) EXPECT_EQ(key.type, kFitConstant);
    // Exactly 0, because a constant key on a sample's frame returns that sample's value without
    // interpolation.
    EXPECT_EQ(LargestError(last.keys, s), 0.0);
}

TEST(SampleProblemTest, NamesTheFirstBadSample) {
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        std::vector<float> frames, values;
        std::string problem;
    } cases[] = {
        {{}, {}, "there are no samples"},
        {{0, 1, 2}, {0, 1, 2}, ""},
        {{0, 1, nan}, {0, 1, 2}, "sample 3 has a frame that is not a finite number"},
        {{0, 1}, {inf, 1}, "sample 1 has a value that is not a finite number"},
        {{0, 1, 1}, {0, 1, 2}, "sample 3 does not come after the sample before it (frames must ascend strictly)"},
        {{0, 2, 1}, {0, 1, 2}, "sample 3 does not come after the sample before it (frames must ascend strictly)"},
    };
    for (const auto& c : cases) {
        // Messages count samples from 1, so the NaN at index 2 is reported as sample 3. A repeated
        // frame and a descending one get the same message.
        EXPECT_EQ(SampleProblem({c.frames.data(), c.values.data(), c.frames.size()}), c.problem);
    }
}

}  // namespace
}  // namespace envhost
