// The host's channel base: a named node with declared, typed child links, which the host
// connects, evaluates, saves and copies. The virtual operations stand in the order in which a
// host calls them through the virtual table; that order is part of the binary interface.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "host/HostExport.h"

class Tov_Engine;
class Tov_List;
class TovFileSaver;
class TovFileLoader;

// Opaque host types that appear in the virtual interface; the module never looks inside them.
class Tov_ChannelGroup;
class ChildInfo;
class ChannelFeedback;
class ContextRenderCount;

class TOV_CORE_API Tov_Channel {
public:
    // Takes Tov_Engine::Current() as pEngine; no name, no declared links, no channel type.
    Tov_Channel();
    // Copies the engine, the name, the declared links and the connections (which it does not
    // own); not the channel types, which only the new object's own constructors record.
    Tov_Channel(const Tov_Channel& other);
    // The same, except that a connection that this channel's link refuses (a cycle, see SetChild)
    // is left unconnected. The channel's types stay its own.
    Tov_Channel& operator=(const Tov_Channel& other);
    virtual ~Tov_Channel();

    virtual void CallChannel();                                                // evaluates the channel; base: nothing
    virtual void OneTimeInitialize();                                          // base: nothing
    virtual void DoEvent(int event, uint64_t parameter);                       // base: nothing
    virtual ChannelType GetChannelType();                                      // base: a record named after the channel
    virtual bool SaveChannel(TovFileSaver& saver);                             // saves the name in a block "CHNM"
    virtual bool LoadChannel(TovFileLoader& loader, Tov_ChannelGroup* group);  // reads "CHNM" if present
    virtual void SetChannelInterfaceType(int type);                            // base: nothing
    virtual Tov_Channel* GetChannelFromChannel(Tov_Channel* channel, ChildInfo* info);  // base: null
    virtual uint32_t GetTimeStamp();                   // base: the stamp of SetTimeStamp()
    virtual void SetTimeStamp();                       // base: stamps with the tick count
    virtual void DoDependencyInit(Tov_List* list);     // base: declares nothing
    virtual void CheckIndexNrRemoval(int index);       // base: nothing
    virtual Tov_Channel* GetInternalChild(int index);  // base: null
    virtual void CheckPublicChannelInstanceRemoval(Tov_Channel* channel, int index);  // base: nothing
    virtual void AddMetaData(TovFileSaver& saver);                                    // base: nothing
    virtual void SetChannelGroup(Tov_ChannelGroup* group);                            // base: remembers nothing
    virtual ChannelFeedback* GetFeedbackClass();                                      // base: null
    virtual void SetContextRenderCountName(const char* name);                         // base: nothing
    virtual ContextRenderCount* GetContextRenderCountName();                          // base: null

    // The channel connected to the child link, or null (also outside the declared links).
    Tov_Channel* GetChild(int index) const;
    // Connects (or with null disconnects) a child link. Refuses (false, the link as it was) an
    // index outside the declared links, a channel that is not of the link's declared type (a
    // link whose type GUID is null declares none and takes any channel) and a connection
    // through which the channel would evaluate itself.
    bool SetChild(int index, Tov_Channel* child);

    // Whether the channel is of the type: one of those that the constructors of its classes
    // recorded. A float channel records the float channel type, so every class derived from it
    // (an envelope too) is one. Inline: an envelope asks it at every evaluation.
    bool IsOfChannelType(const GUID& type) const {
        for (int i = 0; i < channelTypes.count; ++i) {
            if (std::memcmp(&channelTypes.guids[i], &type, sizeof type) == 0) return true;
        }
        return false;
    }

    const char* GetChannelName() const { return channelName.c_str(); }
    void SetChannelName(const char* name);  // null clears the name

    // Declares the number of child links; each new link starts unconnected.
    void SetChildCreationCount(int count);
    int GetChildCreationCount() const { return static_cast<int>(childLinks.size()); }
    // Records the description of a declared link; an index outside the declared links is ignored.
    // A connected channel that the new description does not accept is disconnected.
    void SetChildCreateType(ChildCreation creation, int index);
    // The description of a declared link, or null outside them.
    const ChildCreation* GetChildCreateType(int index) const;

    // Appends to the list a pointer to a GUID equal to `type`. The GUIDs live as long as the
    // process and are shared between lists; nothing in the list is freed by its user.
    void AddChannelGuidDepend(GUID type, Tov_List* list);

    // The tag under which the base channel saves its name; no channel of a module uses it.
    static constexpr const char* kNameBlockTag = "CHNM";
    // The longest name the base channel loads; longer names are cut there.
    static constexpr uint64_t kMaxNameLength = 4096;

    // The most channel types one object records; further ones are not kept, so such a channel
    // is refused by the links that declare them.
    static constexpr int kMaxChannelTypes = 4;

    Tov_Engine* pEngine;

protected:
    // Records that the channel is of the type. A class that is a channel type of its own calls
    // it in each of its constructors with its own type GUID, and with no other: the envelope
    // trusts a child of the float channel type to be a Kel_FloatChannel.
    void RecordChannelType(const GUID& type);

private:
    struct ChildLink {
        ChildCreation creation;
        Tov_Channel* connected = nullptr;
    };
    // The types an object is. Copying or assigning a channel copies none of them: an object's
    // type never changes, and a copy of a derived channel's base is not of the derived type.
    struct ChannelTypes {
        GUID guids[kMaxChannelTypes] = {};
        int count = 0;
        ChannelTypes() = default;
        ChannelTypes(const ChannelTypes& /*other*/) {}
        ChannelTypes& operator=(const ChannelTypes& /*other*/) { return *this; }
    };
    bool Reaches(const Tov_Channel* target, std::vector<const Tov_Channel*>& visited) const;
    static bool Accepts(const ChildCreation& creation, const Tov_Channel& child);

    std::string channelName;
    std::vector<ChildLink> childLinks;
    uint32_t baseTimeStamp = 0;
    ChannelTypes channelTypes;
};
