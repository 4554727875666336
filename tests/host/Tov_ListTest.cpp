/*
 * Checks an ordered list of untyped pointers, first by small fixed examples and then by random
 * operations compared with a std::vector. The list neither frees nor reads what its entries point
 * to, so tests may store addresses of locals or made-up values. It is meant to be a ring buffer
 * whose first entry can sit anywhere in memory, and the ListRing tests aim at the states this
 * brings: wrapped, and growing while wrapped. Contents are compared through Items, which sees the
 * order of the entries and not their place in the buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/Tov_List.h"

namespace {

// The list's entries, in order.
std::vector<void*> Items(const Tov_List& list) {
    // Goes through GetItem by index, so null entries inside the count are kept and appear as gaps.
    std::vector<void*> items;
    for (int i = 0; i < list.GetItemCount(); ++i) items.push_back(list.GetItem(i));
    return items;
}

// Gives each test four distinct addresses, already typed as void* so that they compare directly
// with the list's entries.
class ListTest : public ::testing::Test {
protected:
    int a = 0, b = 0, c = 0, d = 0;
    void* pa = &a;
    void* pb = &b;
    void* pc = &c;
    void* pd = &d;
};

TEST_F(ListTest, SetItemGrowsWithNullsAndOverwritesInside) {
    Tov_List list;
    EXPECT_EQ(list.GetItemCount(), 0);
    // Setting index 3 of an empty list makes the count 4 and fills 0 to 2 with null. Index 4 below
    // equals the count by then and simply appends.
    EXPECT_TRUE(list.SetItem(pa, 3));
    EXPECT_EQ(Items(list), (std::vector<void*>{nullptr, nullptr, nullptr, pa}));
    EXPECT_TRUE(list.SetItem(pb, 1));
    EXPECT_TRUE(list.SetItem(pc, 4));
    EXPECT_EQ(Items(list), (std::vector<void*>{nullptr, pb, nullptr, pa, pc}));
    EXPECT_FALSE(list.SetItem(pd, -1));
    EXPECT_EQ(list.GetItemCount(), 5);
}

// Null also stands for a gap made by SetItem, so a caller must use GetItemCount to tell a null
// entry from an index outside the list.
TEST_F(ListTest, GetItemAnswersNullOutsideTheList) {
    Tov_List list;
    EXPECT_EQ(list.GetItem(0), nullptr);
    list.AddItem(pa);
    list.AddItem(pb);
    EXPECT_EQ(list.GetItem(0), pa);
    EXPECT_EQ(list.GetItem(1), pb);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(2), nullptr);
}

TEST_F(ListTest, InsertAndRemoveMoveLaterEntries) {
    Tov_List list;
    list.AddItem(pa);
    list.AddItem(pb);
    EXPECT_TRUE(list.InsertItem(pc, 1));  // middle
    EXPECT_TRUE(list.InsertItem(pd, 0));  // front
    EXPECT_TRUE(list.InsertItem(pa, 4));  // at the count: appends
    EXPECT_EQ(Items(list), (std::vector<void*>{pd, pa, pc, pb, pa}));
    // Insertion accepts 0 up to and including the count, here 5, so 6 is the first index refused.
    // Unlike SetItem, it does not fill a gap.
    EXPECT_FALSE(list.InsertItem(pb, 6));
    EXPECT_FALSE(list.InsertItem(pb, -1));
    EXPECT_EQ(list.GetItemCount(), 5);

    EXPECT_TRUE(list.RemoveItem(1));
    EXPECT_EQ(Items(list), (std::vector<void*>{pd, pc, pb, pa}));
    EXPECT_TRUE(list.RemoveItem(3));
    EXPECT_TRUE(list.RemoveItem(0));
    EXPECT_EQ(Items(list), (std::vector<void*>{pc, pb}));
    // Two entries are left, so index 2 equals the count. InsertItem would append there, but there
    // is nothing to remove.
    EXPECT_FALSE(list.RemoveItem(2));
    EXPECT_FALSE(list.RemoveItem(-1));
    EXPECT_EQ(Items(list), (std::vector<void*>{pc, pb}));
}

TEST_F(ListTest, ReleaseItemsEmptiesWithoutFreeing) {
    // Heap items: a list that freed them would make the deletes below double frees.
    int* first = new int(7);
    int* second = new int(8);
    Tov_List list;
    list.AddItem(first);
    list.AddItem(second);
    list.ReleaseItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(*first + *second, 15);
    delete first;
    delete second;
}

TEST_F(ListTest, AllocateKeepsCountAndEntries) {
    Tov_List list;
    list.AddItem(pa);
    list.AddItem(pb);
    list.Allocate(1000);
    // A request below the current count, zero or negative, must not shorten the list.
    list.Allocate(0);
    list.Allocate(-5);
    EXPECT_EQ(Items(list), (std::vector<void*>{pa, pb}));
}

TEST_F(ListTest, CopiesHoldThePointersAndAreIndependent) {
    Tov_List list;
    list.AddItem(pa);
    list.AddItem(pb);
    Tov_List copy(list);
    Tov_List assigned;
    assigned.AddItem(pd);
    assigned = list;
    // The source changes only after both copies are made. A copy that shared its buffer would show
    // pc at the front.
    list.SetItem(pc, 0);
    list.AddItem(pd);
    EXPECT_EQ(Items(copy), (std::vector<void*>{pa, pb}));
    EXPECT_EQ(Items(assigned), (std::vector<void*>{pa, pb}));
}

// A distinct pointer per number; the list never dereferences its entries.
void* Entry(std::uintptr_t n) { return reinterpret_cast<void*>(n * 16 + 8); }

// Seeded random sequences of every operation, weighted towards the ends and the middle so that
// the buffer wraps, grows while wrapped and moves either side; after each step the list must
// hold what a vector given the same operations holds.
TEST(ListRing, RandomOperationsMatchAVector) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        // A fixed seed makes a failure repeatable with the same standard library. The
        // distribution's results may differ between libraries, so a seed and step are not
        // portable.
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        Tov_List list;
        std::vector<void*> model;
        std::uintptr_t next = 1;
        for (int step = 0; step < 4000; ++step) {
            const int n = static_cast<int>(model.size());
            // One time in three the front, one in three the end, and otherwise any place from 0 to
            // n.
            const int place = pick(0, 2) == 0 ? 0 : (pick(0, 1) == 0 ? n : pick(0, n));
            // Of ten draws four insert, three remove, and one each sets, allocates and adds.
            // Removals at the end are refused, so the list tends to grow.
            switch (pick(0, 9)) {
                case 0:
                case 1:
                case 2:
                case 3: {
                    void* item = Entry(next++);
                    ASSERT_TRUE(list.InsertItem(item, place));
                    model.insert(model.begin() + place, item);
                    break;
                }
                case 4:
                case 5:
                case 6:
                    if (place < n) {
                        ASSERT_TRUE(list.RemoveItem(place));
                        model.erase(model.begin() + place);
                    } else {
                        ASSERT_FALSE(list.RemoveItem(place));
                    }
                    break;
                case 7: {
                    const int at = pick(0, n + 3);
                    void* item = Entry(next++);
                    ASSERT_TRUE(list.SetItem(item, at));
                    // Mirrors the null filling of SetItem: with n = 5 and at = 7 the size becomes
                    // 8, entries 5 and 6 are null and 7 is the item.
                    if (at >= n) model.resize(static_cast<size_t>(at) + 1, nullptr);
                    model[static_cast<size_t>(at)] = item;
                    break;
                }
                // The model has no counterpart for this step, since reserving room must not change
                // the contents.
                case 8: list.Allocate(n + pick(0, 40)); break;
                default:
                    ASSERT_TRUE(list.AddItem(Entry(next)));
                    // The number advances only here, so the list and the model receive the same
                    // entry.
                    model.push_back(Entry(next++));
                    break;
            }
            ASSERT_EQ(Items(list), model) << "step " << step;
        }
        EXPECT_GT(list.GetItemCount(), 100);  // the sequence grew the list well past its first buffer
    }
}

// Entries taken from the front and put back at the back wrap the buffer; growing it then, and
// copying it, keep the order.
TEST(ListRing, WrappedListGrowsAndCopiesInOrder) {
    Tov_List list;
    std::vector<void*> model;
    for (std::uintptr_t i = 1; i <= 8; ++i) {
        list.AddItem(Entry(i));
        model.push_back(Entry(i));
    }
    // Five rounds drop 1 to 5 and add 9 to 13, so the count stays 8 and the list holds 6 to 13.
    for (std::uintptr_t i = 9; i <= 13; ++i) {
        list.RemoveItem(0);
        model.erase(model.begin());
        list.AddItem(Entry(i));
        model.push_back(Entry(i));
    }
    list.InsertItem(Entry(20), 0);  // full and wrapped: grows
    model.insert(model.begin(), Entry(20));
    // The list now reads 20, 6, 7, 8, 9 and so on, so 21 goes between 8 and 9.
    list.InsertItem(Entry(21), 4);
    model.insert(model.begin() + 4, Entry(21));
    EXPECT_EQ(Items(list), model);
    const Tov_List copy(list);
    Tov_List assigned;
    assigned = list;
    // Emptying the source after copying shows that the copies have entries of their own.
    list.ReleaseItems();
    EXPECT_EQ(Items(copy), model);
    EXPECT_EQ(Items(assigned), model);
    EXPECT_EQ(list.GetItemCount(), 0);
}

}  // namespace
