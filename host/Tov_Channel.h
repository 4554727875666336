// The host's channel base: a named node with declared, typed child links, which the host
// connects, evaluates, saves and copies. The virtual operations stand in the order in which a
// host calls them through the virtual table; that order is part of the binary interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "host/Export.h"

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
    // Takes Tov_Engine::Current() as pEngine; no name, no declared links.
    Tov_Channel();
    // Copies the engine, the name, the declared links and the connections (which it does not own).
    Tov_Channel(const Tov_Channel& other);
    // The same, except that a connection through which this channel would evaluate itself is
    // left unconnected.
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
    // Connects (or with null disconnects) a child link. Refuses (false) an index outside the
    // declared links and a connection through which the channel would evaluate itself.
    bool SetChild(int index, Tov_Channel* child);

    const char* GetChannelName() const { return channelName.c_str(); }
    void SetChannelName(const char* name);  // null clears the name

    // Declares the number of child links; each new link starts unconnected.
    void SetChildCreationCount(int count);
    int GetChildCreationCount() const { return static_cast<int>(childLinks.size()); }
    // Records the description of a declared link; an index outside the declared links is ignored.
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

    Tov_Engine* pEngine;

private:
    struct ChildLink {
        ChildCreation creation;
        Tov_Channel* connected = nullptr;
    };
    bool Reaches(const Tov_Channel* target, std::vector<const Tov_Channel*>& visited) const;

    std::string channelName;
    std::vector<ChildLink> childLinks;
    uint32_t baseTimeStamp = 0;
};
