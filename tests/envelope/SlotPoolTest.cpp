// The slot pool: slots that never overlap, given-back slots reused first, and a rewind that
// hands the slabs' slots out again in their first order once every slot is back; the same in
// the mode that gives every slot a heap block of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "envelope/internal/SlotPool.h"

namespace {

class SlotPoolModes : public ::testing::TestWithParam<bool> {};

TEST_P(SlotPoolModes, SlotsDoNotOverlapAndComeBack) {
    SlotPool pool(12, 4, GetParam());
    std::vector<unsigned char*> slots;
    for (int i = 0; i < 5000; ++i) {
        auto* slot = static_cast<unsigned char*>(pool.Take());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 4, 0u);
        std::memset(slot, i & 0xFF, 12);
        slots.push_back(slot);
    }
    EXPECT_EQ(pool.InUse(), 5000u);
    for (size_t i = 0; i < slots.size(); ++i) {
        for (int b = 0; b < 12; ++b) ASSERT_EQ(slots[i][b], i & 0xFF) << "slot " << i << " was overwritten";
    }
    EXPECT_EQ(std::set<unsigned char*>(slots.begin(), slots.end()).size(), slots.size());

    // A slot given back is the next one taken (in the pool's own slabs).
    pool.Give(slots[17]);
    void* again = pool.Take();
    if (!GetParam()) {
        EXPECT_EQ(again, slots[17]);
    }
    slots[17] = static_cast<unsigned char*>(again);

    // Rewinding with slots in use changes nothing; once all are back, the first slots return.
    pool.Give(slots[3]);
    pool.Rewind();
    void* after = pool.Take();
    if (!GetParam()) {
        EXPECT_EQ(after, slots[3]);
    }
    slots[3] = static_cast<unsigned char*>(after);
    for (unsigned char* slot : slots) pool.Forget(slot);
    EXPECT_EQ(pool.InUse(), 0u);
    pool.Rewind();
    std::vector<void*> rewound;
    for (size_t i = 0; i < 100; ++i) rewound.push_back(pool.Take());
    if (!GetParam()) {
        EXPECT_EQ(rewound, std::vector<void*>(slots.begin(), slots.begin() + 100));
    }
    for (void* slot : rewound) pool.Give(slot);
}

INSTANTIATE_TEST_SUITE_P(Modes, SlotPoolModes, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return std::string(mode.param ? "OwnBlocks" : "Slabs");
                         });

// Records of eight-byte alignment at their own size apart: the slabs waste nothing between them.
TEST(SlotPool, RecordsLieSideBySide) {
    SlotPool pool(48, 8, false);
    auto* first = static_cast<unsigned char*>(pool.Take());
    auto* second = static_cast<unsigned char*>(pool.Take());
    EXPECT_EQ(second - first, 48);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 8, 0u);
    pool.Give(first);
    pool.Give(second);
}

}  // namespace
