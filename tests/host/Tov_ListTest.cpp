#include <gtest/gtest.h>

#include <vector>

#include "host/Tov_List.h"

namespace {

// The list's entries, in order.
std::vector<void*> Items(const Tov_List& list) {
    std::vector<void*> items;
    for (int i = 0; i < list.GetItemCount(); ++i) items.push_back(list.GetItem(i));
    return items;
}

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
    EXPECT_TRUE(list.SetItem(pa, 3));
    EXPECT_EQ(Items(list), (std::vector<void*>{nullptr, nullptr, nullptr, pa}));
    EXPECT_TRUE(list.SetItem(pb, 1));
    EXPECT_TRUE(list.SetItem(pc, 4));
    EXPECT_EQ(Items(list), (std::vector<void*>{nullptr, pb, nullptr, pa, pc}));
    EXPECT_FALSE(list.SetItem(pd, -1));
    EXPECT_EQ(list.GetItemCount(), 5);
}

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
    EXPECT_FALSE(list.InsertItem(pb, 6));
    EXPECT_FALSE(list.InsertItem(pb, -1));
    EXPECT_EQ(list.GetItemCount(), 5);

    EXPECT_TRUE(list.RemoveItem(1));
    EXPECT_EQ(Items(list), (std::vector<void*>{pd, pc, pb, pa}));
    EXPECT_TRUE(list.RemoveItem(3));
    EXPECT_TRUE(list.RemoveItem(0));
    EXPECT_EQ(Items(list), (std::vector<void*>{pc, pb}));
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
    list.SetItem(pc, 0);
    list.AddItem(pd);
    EXPECT_EQ(Items(copy), (std::vector<void*>{pa, pb}));
    EXPECT_EQ(Items(assigned), (std::vector<void*>{pa, pb}));
}

}  // namespace
