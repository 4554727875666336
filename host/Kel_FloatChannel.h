// The float channel library's base class: a channel whose value is a float. Its virtual
// operations follow those of Tov_Channel in slot order.
#pragma once

#include "host/ChannelType.h"
#include "host/HostExport.h"
#include "host/Tov_Channel.h"

// The float channel type; also the float channel library's file name.
inline constexpr GUID kFloatChannelTypeGuid{
    0xA91D6F20, 0x7B3C, 0x4E85, {0x9D, 0x42, 0x1F, 0x6C, 0x8E, 0x0B, 0x27, 0xA4}};

class TOV_FLOAT_API Kel_FloatChannel : public Tov_Channel {
public:
    // Named "Float", value 0.0; of the float channel type, as every copy is.
    Kel_FloatChannel();
    Kel_FloatChannel(const Kel_FloatChannel& other);
    Kel_FloatChannel& operator=(const Kel_FloatChannel& other);
    ~Kel_FloatChannel() override;

    void CallChannel() override;                   // keeps the old value, then evaluates GetFloat
    ChannelFeedback* GetFeedbackClass() override;  // null: no feedback in the stand-alone host

    virtual float GetFloat();            // answers floatValue
    virtual float GetOldFloat();         // the value before the last CallChannel
    virtual void SetFloat(float value);  // sets floatValue
    virtual float GetDefaultFloat();
    virtual void SetDefaultFloat(float value);
    virtual bool GetDefaultFloatSetting();  // whether the default value is in use
    virtual void SetDefaultFloatSetting(bool setting);

    float floatValue;

protected:
    float oldFloatValue;
    float defaultFloat;
    bool bDefaultFloatSetting;
};
