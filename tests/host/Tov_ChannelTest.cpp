/*
 * Checks how channels link to each other, which types a link accepts, and how names are saved and
 * loaded. Links form a graph without cycles: SetChild tests the index, the declared type and the
 * paths below the child before it connects, and a refusal leaves the link as it was. The same
 * rules bind the indirect routes, so assigning a channel or redeclaring a link's type can drop a
 * connection. Names travel through a TovFileSaver's blocks into a TovFileLoader, without a file on
 * disk. Channels and children are plain locals here, and the links are bare pointers to them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "host/Kel_FloatChannel.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "host/Tov_Channel.h"
#include "host/Tov_List.h"
#include "host/Tov_UniqueTimers.h"
#include "tests/support/TestEngine.h"

namespace {

// A channel with `links` declared child links.
class LinkedChannel : public Tov_Channel {
public:
    // The link count has to be set before SetChild can succeed, so the constructor does it and a
    // test can connect children at once.
    explicit LinkedChannel(int links = 1) { SetChildCreationCount(links); }
};

// Valid indices run from 0 to the count minus 1. With two links, 1 is the last accepted index and
// 2 the first refused one. GetChild answers null for a bad index, just as for an empty link.
TEST(Tov_Channel, SetChildRefusesIndicesOutsideTheDeclaredLinks) {
    LinkedChannel parent(2);
    LinkedChannel child;
    const struct {
        int index;
        bool accepted;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {100, false}};
    for (const auto& c : cases) {
        // The parent is kept across the rows, so the same child ends up on links 0 and 1. One
        // child may fill several links of a parent.
        EXPECT_EQ(parent.SetChild(c.index, &child), c.accepted) << "index " << c.index;
        EXPECT_EQ(parent.GetChild(c.index), c.accepted ? &child : nullptr) << "index " << c.index;
    }
    LinkedChannel none(0);
    EXPECT_FALSE(none.SetChild(0, &child));
    EXPECT_EQ(none.GetChild(0), nullptr);
}

TEST(Tov_Channel, SetChildRefusesCyclesAndAllowsSharedChildren) {
    LinkedChannel a(2), b(2), c(1), d(1);
    // The shortest cycle has no link in between, so the child itself must be compared with the
    // parent before its descendants are.
    EXPECT_FALSE(a.SetChild(0, &a));  // itself
    EXPECT_EQ(a.GetChild(0), nullptr);

    ASSERT_TRUE(a.SetChild(0, &b));
    EXPECT_FALSE(b.SetChild(0, &a));  // a -> b -> a
    ASSERT_TRUE(b.SetChild(1, &c));
    // The path back runs through two links, so looking only at the direct children of a would miss
    // it. SetChild has to follow everything reachable from the new child.
    EXPECT_FALSE(c.SetChild(0, &a));  // a -> b -> c -> a
    EXPECT_FALSE(c.SetChild(0, &b));
    EXPECT_EQ(c.GetChild(0), nullptr);

    // A diamond is no cycle: a -> b -> d and a -> c -> d.
    EXPECT_TRUE(a.SetChild(1, &c));
    EXPECT_TRUE(b.SetChild(0, &d));
    EXPECT_TRUE(c.SetChild(0, &d));

    // Once a no longer leads to b, b may lead to a.
    ASSERT_TRUE(a.SetChild(0, nullptr));
    // Clearing a link succeeds like any other SetChild. This removes b -> c, and b still leads to
    // d through link 0.
    EXPECT_TRUE(b.SetChild(1, nullptr));
    EXPECT_TRUE(b.SetChild(1, &a)) << "b -> a, while a -> c -> d only";
    EXPECT_EQ(b.GetChild(1), &a);
}

TEST(Tov_Channel, CopiesKeepNameLinksAndConnectionsButNeverACycle) {
    // The child has no links of its own, so it cannot be part of a cycle and the plain copy keeps
    // its connection.
    LinkedChannel a(1), b(1), child(0);
    a.SetChannelName("a");
    ASSERT_TRUE(a.SetChild(0, &child));
    LinkedChannel copy(a);
    EXPECT_STREQ(copy.GetChannelName(), "a");
    EXPECT_EQ(copy.GetChildCreationCount(), 1);
    EXPECT_EQ(copy.GetChild(0), &child);

    // b's child is a: assigning b to a would connect a to itself.
    ASSERT_TRUE(b.SetChild(0, &a));
    // Taking over b's link would give a -> a. The link ends up null: it gets neither the source's
    // child nor the one that a held before.
    a = b;
    EXPECT_EQ(a.GetChild(0), nullptr);
}

// A channel type of the test's own, neither a float channel nor derived from one.
constexpr GUID kOtherTypeGuid{0x0D1E2F30, 0x4152, 0x6374, {0x85, 0x96, 0xA7, 0xB8, 0xC9, 0xDA, 0xEB, 0xFC}};

class OtherTypeChannel : public Tov_Channel {
public:
    // The type is recorded during construction, so each object of this class has it before anyone
    // can offer it to a link.
    OtherTypeChannel() { RecordChannelType(kOtherTypeGuid); }
};

// Adds nothing of its own. It stands for a subclass that must count as a float channel through its
// base.
class DerivedFloatChannel : public Kel_FloatChannel {};

// Only the type matters to these tests, so the other fields keep their defaults.
ChildCreation LinkOfType(const GUID& type) {
    ChildCreation creation;
    creation.linkType.typeGuid = type;
    return creation;
}

TEST(Tov_Channel, SetChildTakesOnlyChannelsOfTheLinksDeclaredType) {
    Tov_Channel plain;
    OtherTypeChannel other;
    Kel_FloatChannel floatChannel;
    DerivedFloatChannel derived;
    const struct {
        const char* what;
        Tov_Channel* child;
        bool onFloatLink;
        bool onUntypedLink;
    } cases[] = {
        {"plain channel", &plain, false, true},
        {"channel of another type", &other, false, true},
        {"float channel", &floatChannel, true, true},
        {"class derived from the float channel", &derived, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedChannel parent(2);
        parent.SetChildCreateType(LinkOfType(kFloatChannelTypeGuid), 0);
        // The link is filled first, so that a refused child can be told from a link that was
        // emptied by mistake.
        ASSERT_TRUE(parent.SetChild(0, &floatChannel));
        EXPECT_EQ(parent.SetChild(0, c.child), c.onFloatLink);
        EXPECT_EQ(parent.GetChild(0), c.onFloatLink ? c.child : &floatChannel) << "a refusal keeps the link as it was";
        EXPECT_EQ(parent.SetChild(1, c.child), c.onUntypedLink);  // link 1 declares no type
        EXPECT_EQ(parent.GetChild(1), c.onUntypedLink ? c.child : nullptr);
    }
}

// The connections are made while the links still accept any type, and the types are declared
// afterwards. The float channel stays, while the other one is disconnected at once, so a typed
// link does not go on holding a child of the wrong type.
TEST(Tov_Channel, ADescriptionOfAnotherTypeDisconnectsWhatItRefuses) {
    LinkedChannel parent(2);
    Kel_FloatChannel floatChannel;
    OtherTypeChannel other;
    ASSERT_TRUE(parent.SetChild(0, &floatChannel));
    ASSERT_TRUE(parent.SetChild(1, &other));
    parent.SetChildCreateType(LinkOfType(kFloatChannelTypeGuid), 0);
    parent.SetChildCreateType(LinkOfType(kFloatChannelTypeGuid), 1);
    EXPECT_EQ(parent.GetChild(0), &floatChannel);
    EXPECT_EQ(parent.GetChild(1), nullptr);
}

// A channel's types are those of its own classes: neither a copy of a derived channel's base
// nor an assignment takes any over.
TEST(Tov_Channel, CopiesAndAssignmentsKeepTheirOwnTypes) {
    OtherTypeChannel other;
    Kel_FloatChannel floatChannel;
    EXPECT_TRUE(other.IsOfChannelType(kOtherTypeGuid));
    EXPECT_FALSE(other.IsOfChannelType(kFloatChannelTypeGuid));
    EXPECT_TRUE(floatChannel.IsOfChannelType(kFloatChannelTypeGuid));
    EXPECT_FALSE(floatChannel.IsOfChannelType(GUID{}));

    // Copying into the base class makes a plain Tov_Channel. Had the recorded type come along, the
    // copy would be accepted on a typed link although it is no object of that class.
    const Tov_Channel slicedOther(other);
    const Tov_Channel slicedFloat(floatChannel);
    EXPECT_FALSE(slicedOther.IsOfChannelType(kOtherTypeGuid));
    EXPECT_FALSE(slicedFloat.IsOfChannelType(kFloatChannelTypeGuid));
    const Kel_FloatChannel floatCopy(floatChannel);
    EXPECT_TRUE(floatCopy.IsOfChannelType(kFloatChannelTypeGuid));

    // The cast selects the base class assignment, the only way here to assign from an unrelated
    // channel class. The target's class does not change, so its recorded types must not either.
    static_cast<Tov_Channel&>(floatChannel) = other;
    EXPECT_TRUE(floatChannel.IsOfChannelType(kFloatChannelTypeGuid));
    EXPECT_FALSE(floatChannel.IsOfChannelType(kOtherTypeGuid));
}

// An assignment takes over the source's descriptions with its connections; each connection is
// held against the description that comes with it.
TEST(Tov_Channel, AssignmentTakesConnectionsWithTheirDescriptions) {
    Tov_Channel plain;
    LinkedChannel untyped(1);
    ASSERT_TRUE(untyped.SetChild(0, &plain));
    LinkedChannel target(1);
    target.SetChildCreateType(LinkOfType(kFloatChannelTypeGuid), 0);
    // The target's link takes float channels only, and the plain channel is not one. It is still
    // accepted, because the source's untyped description replaces the old one and is what the
    // connection is checked against. Checking against the old description would lose the child.
    target = untyped;
    EXPECT_EQ(target.GetChildCreateType(0)->linkType.typeGuid, GUID{});
    EXPECT_EQ(target.GetChild(0), &plain);
}

TEST(Tov_Channel, RecordsLinkDescriptionsInsideTheDeclaredLinks) {
    LinkedChannel channel(1);
    ChildCreation creation;
    // snprintf with the array's size cuts a longer name to fit and ends it with a zero.
    std::snprintf(creation.linkType.name, sizeof creation.linkType.name, "Value");
    creation.linkType.typeGuid = kFloatChannelTypeGuid;
    channel.SetChildCreateType(creation, 0);
    channel.SetChildCreateType(creation, 1);  // ignored
    ASSERT_NE(channel.GetChildCreateType(0), nullptr);
    EXPECT_STREQ(channel.GetChildCreateType(0)->linkType.name, "Value");
    EXPECT_EQ(channel.GetChildCreateType(0)->linkType.typeGuid, kFloatChannelTypeGuid);
    EXPECT_EQ(channel.GetChildCreateType(1), nullptr);
    EXPECT_EQ(channel.GetChildCreateType(-1), nullptr);
}

// The GUIDs go behind what the list already holds, and a repeated GUID is added again: one
// existing entry and three calls give four. A null list is allowed and does nothing.
TEST(Tov_Channel, AddChannelGuidDependAppendsGuidPointers) {
    Tov_Channel channel;
    Tov_List list;
    int existing = 0;
    list.AddItem(&existing);
    channel.AddChannelGuidDepend(kUniqueTimersGuid, &list);
    channel.AddChannelGuidDepend(kFloatChannelTypeGuid, &list);
    channel.AddChannelGuidDepend(kUniqueTimersGuid, &list);
    channel.AddChannelGuidDepend(kFloatChannelTypeGuid, nullptr);
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItem(0), &existing);
    // The list stores void pointers, so the reader must know which entries are GUIDs before
    // casting. Entry 0 is an int and must not be read this way.
    EXPECT_EQ(*static_cast<GUID*>(list.GetItem(1)), kUniqueTimersGuid);
    EXPECT_EQ(*static_cast<GUID*>(list.GetItem(2)), kFloatChannelTypeGuid);
    EXPECT_EQ(*static_cast<GUID*>(list.GetItem(3)), kUniqueTimersGuid);
    // The list's user frees nothing; the leak checker of the sanitizer build sees the rest.
}

TEST(Tov_Channel, NameBlockRoundTrip) {
    // The length is given explicitly because the constructor without it would stop at the zero
    // after "one".
    std::string embeddedZero("one\0two", 7);
    const std::string longName(Tov_Channel::kMaxNameLength + 10, 'x');
    const struct {
        std::string saved;
        std::string loaded;
    } cases[] = {
        {"Envelope", "Envelope"},
        {"", ""},
        {embeddedZero, "one"},
        {longName, longName.substr(0, Tov_Channel::kMaxNameLength)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved.size());
        TovFileSaver saver;
        // A block saved by hand stands for a file written elsewhere.
        saver.SaveTag(Tov_Channel::kNameBlockTag);
        // The size is the string's length without a terminator, so LoadChannel has to end the name
        // itself. A zero inside the data ends it early, and a name over kMaxNameLength is cut
        // there.
        saver.SaveBlockSize(c.saved.size());
        saver.SaveDataToFile(c.saved.data(), c.saved.size());
        Tov_Channel target;
        // A name set beforehand shows that an empty block counts as a name: it replaces "before"
        // with "". A missing block, in the next test, keeps the old name.
        target.SetChannelName("before");
        TovFileLoader loader(saver.GetBlocks());
        EXPECT_TRUE(target.LoadChannel(loader, nullptr));
        EXPECT_EQ(std::string(target.GetChannelName()), c.loaded);
    }
}

TEST(Tov_Channel, SaveWritesTheNameBlockAndLoadWithoutItKeepsTheName) {
    Tov_Channel source;
    source.SetChannelName("Envelope");
    TovFileSaver saver;
    ASSERT_TRUE(source.SaveChannel(saver));
    ASSERT_EQ(saver.GetBlocks().size(), 1u);
    const TovFileBlock& block = saver.GetBlocks()[0];
    EXPECT_EQ(block.tag, "CHNM");
    EXPECT_EQ(std::string(block.data.begin(), block.data.end()), "Envelope");
    EXPECT_TRUE(saver.IsComplete());

    Tov_Channel loaded;
    TovFileLoader loader(saver.GetBlocks());
    ASSERT_TRUE(loaded.LoadChannel(loader, nullptr));
    EXPECT_STREQ(loaded.GetChannelName(), "Envelope");

    Tov_Channel kept;
    kept.SetChannelName("kept");
    // Holds a block, but not the name block. LoadChannel still reports success, since a missing
    // name is no error.
    TovFileLoader other({TovFileBlock{"ENV1", 1, {0}}});
    EXPECT_TRUE(kept.LoadChannel(other, nullptr));
    EXPECT_STREQ(kept.GetChannelName(), "kept");
    TovFileLoader empty({});
    EXPECT_TRUE(kept.LoadChannel(empty, nullptr));
    EXPECT_STREQ(kept.GetChannelName(), "kept");
}

TEST(Tov_Channel, TakesTheCurrentEngineAndANamedTypeRecord) {
    {
        TestEngine engine;
        // Declared after the engine and so destroyed before it. The channel keeps a bare pointer
        // to the engine that was current when it was made.
        Tov_Channel channel;
        EXPECT_EQ(channel.pEngine, &engine);
    }
    Tov_Channel channel;
    // Once the test engine is gone, new channels get the default engine again, so the scope above
    // leaves nothing behind.
    EXPECT_EQ(channel.pEngine, Tov_Engine::Default());
    channel.SetChannelName(std::string(100, 'n').c_str());
    const ChannelType type = channel.GetChannelType();
    // The type record has a fixed array for the name, so the 100 characters are cut to
    // kNameCapacity - 1, which leaves room for the closing zero.
    EXPECT_EQ(std::string(type.name), std::string(ChannelType::kNameCapacity - 1, 'n'));
    // Null is taken as the empty name, so GetChannelName still returns a readable string.
    channel.SetChannelName(nullptr);
    EXPECT_STREQ(channel.GetChannelName(), "");
}

}  // namespace
