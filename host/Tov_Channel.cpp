/*
 * Implements a node in a graph of channels, with numbered links to child channels and a name that
 * is saved and loaded as a tagged block. SetChild guards the graph: a child must fit the type its
 * link declares and must not lead back to this channel. Assignment and later changes of a link's
 * type keep to the same rules. Many of the other methods are defaults that do nothing or answer
 * null.
 */
#include "host/Tov_Channel.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "host/TickCount.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "host/Tov_Engine.h"
#include "host/Tov_List.h"

namespace {

// Dependency GUIDs handed out to lists: one stored copy per distinct GUID, alive for the
// process, so that a list may outlive the channel that filled it and nobody frees its items.
GUID* InternGuid(const GUID& type) {
    // A deque keeps its elements in place when one is added at the end, so pointers handed out
    // earlier stay valid; a vector could move them.
    static std::deque<GUID> interned;
    for (GUID& stored : interned) {
        if (stored == type) return &stored;
    }
    interned.push_back(type);
    return &interned.back();
}

}  // namespace

Tov_Channel::Tov_Channel() : pEngine(Tov_Engine::Current()) {}

Tov_Channel::Tov_Channel(const Tov_Channel& other) = default;

// Takes over the other channel's connections only where they make no cycle: a channel
// connected below the other one may lead back to this one. Each goes through SetChild, so the
// copied description's type is held as well.
Tov_Channel& Tov_Channel::operator=(const Tov_Channel& other) {
    // Without this check, assigning a channel to itself would clear the very links it is about to
    // copy.
    if (&other == this) return *this;
    pEngine = other.pEngine;
    channelName = other.channelName;
    baseTimeStamp = other.baseTimeStamp;
    // The old connections go first, so the cycle checks below see only links already taken over
    // from the other channel.
    childLinks.assign(other.childLinks.size(), ChildLink{});
    for (size_t i = 0; i < childLinks.size(); ++i) {
        // The description must be in place before SetChild, which tests the child against it. A
        // refused child leaves the link unconnected, and the copying goes on.
        childLinks[i].creation = other.childLinks[i].creation;
        SetChild(static_cast<int>(i), other.childLinks[i].connected);
    }
    return *this;
}

Tov_Channel::~Tov_Channel() = default;

void Tov_Channel::CallChannel() {}
void Tov_Channel::OneTimeInitialize() {}
void Tov_Channel::DoEvent(int, uint64_t) {}

ChannelType Tov_Channel::GetChannelType() {
    ChannelType type;
    // A longer name is cut to kNameCapacity - 1 characters, leaving room for the closing zero.
    const size_t length = std::min(channelName.size(), static_cast<size_t>(ChannelType::kNameCapacity - 1));
    std::copy_n(channelName.begin(), length, type.name);
    type.name[length] = '\0';
    return type;
}

bool Tov_Channel::SaveChannel(TovFileSaver& saver) {
    // The order matters: the tag starts the block, and the saver then checks the data against the
    // announced size.
    saver.SaveTag(kNameBlockTag);
    saver.SaveBlockSize(channelName.size());
    saver.SaveDataToFile(channelName.data(), channelName.size());
    return true;
}

bool Tov_Channel::LoadChannel(TovFileLoader& loader, Tov_ChannelGroup*) {
    // Data without a name block is no failure; the channel keeps the name it has.
    if (!loader.GetInfoIfTag(kNameBlockTag)) return true;
    const uint64_t size = loader.GetSizeDataBlock(false);
    std::vector<char> bytes(static_cast<size_t>(size));
    // For an empty block the vector's pointer may be null, which the loader refuses; the size test
    // lets that pass, and the name becomes empty.
    if (!loader.CopyTagDataToPointer(bytes.data()) && size != 0) return false;
    // The name ends at its first zero byte, or at the length limit.
    auto end = std::find(bytes.begin(), bytes.end(), '\0');
    if (static_cast<uint64_t>(end - bytes.begin()) > kMaxNameLength) end = bytes.begin() + kMaxNameLength;
    channelName.assign(bytes.begin(), end);
    return true;
}

void Tov_Channel::SetChannelInterfaceType(int) {}
Tov_Channel* Tov_Channel::GetChannelFromChannel(Tov_Channel*, ChildInfo*) { return nullptr; }
uint32_t Tov_Channel::GetTimeStamp() { return baseTimeStamp; }
void Tov_Channel::SetTimeStamp() { baseTimeStamp = TovGetTickCount(); }
void Tov_Channel::DoDependencyInit(Tov_List*) {}
void Tov_Channel::CheckIndexNrRemoval(int) {}
Tov_Channel* Tov_Channel::GetInternalChild(int) { return nullptr; }
void Tov_Channel::CheckPublicChannelInstanceRemoval(Tov_Channel*, int) {}
void Tov_Channel::AddMetaData(TovFileSaver&) {}
void Tov_Channel::SetChannelGroup(Tov_ChannelGroup*) {}
ChannelFeedback* Tov_Channel::GetFeedbackClass() { return nullptr; }
void Tov_Channel::SetContextRenderCountName(const char*) {}
ContextRenderCount* Tov_Channel::GetContextRenderCountName() { return nullptr; }

Tov_Channel* Tov_Channel::GetChild(int index) const {
    if (index < 0 || index >= GetChildCreationCount()) return nullptr;
    return childLinks[static_cast<size_t>(index)].connected;
}

// Searches depth first, this channel included. The visited list keeps a child shared by several
// parents from being searched again: if A links to B and C, and both link to D, D's links are
// followed once.
bool Tov_Channel::Reaches(const Tov_Channel* target, std::vector<const Tov_Channel*>& visited) const {
    if (this == target) return true;
    if (std::find(visited.begin(), visited.end(), this) != visited.end()) return false;
    visited.push_back(this);
    for (const ChildLink& link : childLinks) {
        if (link.connected != nullptr && link.connected->Reaches(target, visited)) return true;
    }
    return false;
}

bool Tov_Channel::SetChild(int index, Tov_Channel* child) {
    if (index < 0 || index >= GetChildCreationCount()) return false;
    ChildLink& link = childLinks[static_cast<size_t>(index)];
    if (child != nullptr) {
        if (!Accepts(link.creation, *child)) return false;
        std::vector<const Tov_Channel*> visited;
        // If A already has B as a child, connecting A below B is refused, because A reaches B. A
        // channel cannot be its own child either, as Reaches is true at once for its own target. A
        // null child skips both checks and simply disconnects.
        if (child->Reaches(this, visited)) return false;
    }
    link.connected = child;
    return true;
}

// A link whose type GUID is null declares no type.
bool Tov_Channel::Accepts(const ChildCreation& creation, const Tov_Channel& child) {
    const GUID& declared = creation.linkType.typeGuid;
    return declared == GUID{} || child.IsOfChannelType(declared);
}

// A type the channel already answers to takes no second place, and once kMaxChannelTypes are held
// a further one is dropped without notice.
void Tov_Channel::RecordChannelType(const GUID& type) {
    if (IsOfChannelType(type) || channelTypes.count == kMaxChannelTypes) return;
    channelTypes.guids[channelTypes.count++] = type;
}

void Tov_Channel::SetChannelName(const char* name) { channelName = name != nullptr ? name : ""; }

// A negative count means none. Links below the new count keep their description and child, those
// above it are dropped, and added ones start empty.
void Tov_Channel::SetChildCreationCount(int count) { childLinks.resize(static_cast<size_t>(std::max(count, 0))); }

void Tov_Channel::SetChildCreateType(ChildCreation creation, int index) {
    if (index < 0 || index >= GetChildCreationCount()) return;
    ChildLink& link = childLinks[static_cast<size_t>(index)];
    link.creation = creation;
    // A new description may no longer fit the connected child; it is then disconnected, so that
    // the link never holds a child its type excludes.
    if (link.connected != nullptr && !Accepts(link.creation, *link.connected)) link.connected = nullptr;
}

const ChildCreation* Tov_Channel::GetChildCreateType(int index) const {
    if (index < 0 || index >= GetChildCreationCount()) return nullptr;
    // Points into the link vector, so it holds only until the number of links changes.
    return &childLinks[static_cast<size_t>(index)].creation;
}

void Tov_Channel::AddChannelGuidDepend(GUID type, Tov_List* list) {
    // The list gets the shared stored copy, not the address of the parameter, which ends with this
    // call.
    if (list != nullptr) list->AddItem(InternGuid(type));
}
