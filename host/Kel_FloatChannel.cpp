/*
 * Holds a float beside the value it had before the last evaluation, which CallChannel updates
 * through the virtual GetFloat, so that a derived channel can compute its value by overriding
 * GetFloat.
 */
#include "host/Kel_FloatChannel.h"

Kel_FloatChannel::Kel_FloatChannel()
    : floatValue(0.0f), oldFloatValue(0.0f), defaultFloat(0.0f), bDefaultFloatSetting(false) {
    RecordChannelType(kFloatChannelTypeGuid);
    SetChannelName("Float");
}

Kel_FloatChannel::Kel_FloatChannel(const Kel_FloatChannel& other)
    : Tov_Channel(other),
      floatValue(other.floatValue),
      oldFloatValue(other.oldFloatValue),
      defaultFloat(other.defaultFloat),
      bDefaultFloatSetting(other.bDefaultFloatSetting) {
    RecordChannelType(kFloatChannelTypeGuid);  // the base's copy takes over no type
}

Kel_FloatChannel& Kel_FloatChannel::operator=(const Kel_FloatChannel& other) = default;

Kel_FloatChannel::~Kel_FloatChannel() = default;

// The old value is saved first, as the next line overwrites it: with floatValue 1.0 and an
// override answering 2.5, the old value becomes 1.0 and the new one 2.5.
void Kel_FloatChannel::CallChannel() {
    oldFloatValue = floatValue;
    floatValue = GetFloat();
}

ChannelFeedback* Kel_FloatChannel::GetFeedbackClass() { return nullptr; }

float Kel_FloatChannel::GetFloat() { return floatValue; }
float Kel_FloatChannel::GetOldFloat() { return oldFloatValue; }
void Kel_FloatChannel::SetFloat(float value) { floatValue = value; }
float Kel_FloatChannel::GetDefaultFloat() { return defaultFloat; }
// Stores the default only; floatValue and the setting flag stay as they are.
void Kel_FloatChannel::SetDefaultFloat(float value) { defaultFloat = value; }
bool Kel_FloatChannel::GetDefaultFloatSetting() { return bDefaultFloatSetting; }
void Kel_FloatChannel::SetDefaultFloatSetting(bool setting) { bDefaultFloatSetting = setting; }
