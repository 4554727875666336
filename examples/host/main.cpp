// A host of the envelope module, as the README shows one: it loads the module by its path,
// makes an envelope through InitDLL, builds a curve through the envelope's virtual interface,
// reads the curve back through a float channel on its "Value" link, saves its blocks and deletes
// it. It prints what it reads and answers 0 when every value is the one expected, 1 otherwise.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "host/Kel_FloatChannel.h"
#include "host/TovFileSaver.h"
#include "module/EnvelopeModule.h"

#ifndef ENVELOPE_MODULE
#error "ENVELOPE_MODULE must name the installed envelope module (Envelope_MODULE of the package)"
#endif

namespace {

int failures = 0;

void Check(bool good, const std::string& what) {
    if (!good) {
        std::fprintf(stderr, "envelope_host: wrong: %s\n", what.c_str());
        ++failures;
    }
}

// The float in as many digits as tell it from its neighbours, and no more trailing zeros.
std::string Text(float number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(number));
    return text;
}

struct Sample {
    float time;
    float value;
};

// Sets the time on the "Value" link and reads the envelope's float, as a host evaluates it.
void CheckCurve(Kel_EnvelopeChannel& envelope, Kel_FloatChannel& time, const char* title,
                std::initializer_list<Sample> samples) {
    std::printf("%s\n  time  value\n", title);
    for (const Sample& sample : samples) {
        time.SetFloat(sample.time);
        const float value = envelope.GetFloat();
        std::printf("  %-5s %s\n", Text(sample.time).c_str(), Text(value).c_str());
        Check(value == sample.value,
              "the curve at " + Text(sample.time) + " is " + Text(value) + ", not " + Text(sample.value));
    }
}

struct Key {
    float frame;
    float value;
    uint8_t type;
};

void CheckKeys(Kel_EnvelopeChannel& envelope, std::initializer_list<Key> keys) {
    static const char* const kTypeNames[] = {"constant", "linear", "hermite"};
    Check(envelope.GetKeyCount() == static_cast<int>(keys.size()), "the key count");
    std::printf("keys\n  frame value type\n");
    int index = 0;
    for (const Key& key : keys) {
        const float frame = envelope.GetKeyFrame(index), value = envelope.GetKeyValue(index);
        const uint8_t type = envelope.GetKeyType(index);
        std::printf("  %-5s %-5s %s\n", Text(frame).c_str(), Text(value).c_str(),
                    type < kTypeCount ? kTypeNames[type] : "?");
        Check(frame == key.frame && value == key.value && type == key.type, "key " + std::to_string(index));
        ++index;
    }
}

// Builds, reads back, saves and deletes one envelope.
void UseEnvelope(InitDLLFunction initDll) {
    Kel_EnvelopeChannel* envelope = initDll();  // owned by the host
    Check(envelope != nullptr, "InitDLL made no envelope");
    if (envelope == nullptr) return;

    // New keys are Hermite: two of them make the straight line from (0, 0) to (10, 10).
    envelope->SetKeyValue(envelope->AddKey(0.0f), 0.0f);
    envelope->SetKeyValue(envelope->AddKey(10.0f), 10.0f);
    Kel_FloatChannel time;  // any float channel gives the time
    Check(envelope->SetChild(0, &time), "the time channel connects to \"Value\"");
    CheckCurve(*envelope, time, "two hermite keys", {{0.0f, 0.0f}, {2.5f, 2.5f}, {5.0f, 5.0f}, {10.0f, 10.0f}});

    // A third key, and a linear segment from the second to it.
    envelope->SetKeyValue(envelope->AddKey(20.0f), 4.0f);
    envelope->SetKeyType(1, kTypeLinear);
    CheckKeys(*envelope, {{0.0f, 0.0f, kTypeHermite}, {10.0f, 10.0f, kTypeLinear}, {20.0f, 4.0f, kTypeHermite}});
    CheckCurve(*envelope, time, "with a linear segment to a third key",
               {{-5.0f, 0.0f}, {10.0f, 10.0f}, {12.5f, 8.5f}, {15.0f, 7.0f}, {20.0f, 4.0f}, {30.0f, 4.0f}});

    // The blocks a host writes into its project file; "ENV1" holds a frame, a value and a type
    // per key.
    TovFileSaver saver;
    Check(envelope->SaveChannel(saver) && saver.IsComplete(), "the envelope saves its blocks");
    bool keyBlock = false;
    std::printf("blocks");
    for (const TovFileBlock& block : saver.GetBlocks()) {
        std::printf(" %s(%llu)", block.tag.c_str(), static_cast<unsigned long long>(block.size));
        if (block.tag == "ENV1") keyBlock = block.size == 3 * (sizeof(float) + sizeof(float) + sizeof(uint8_t));
    }
    std::printf("\n");
    Check(keyBlock, "an ENV1 block of three keys");

    delete envelope;  // through the virtual destructor
}

}  // namespace

int main() {
    void* module = dlopen(ENVELOPE_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "envelope_host: cannot load %s: %s\n", ENVELOPE_MODULE, dlerror());
        return 1;
    }
    auto getType = reinterpret_cast<GetTypeFunction>(dlsym(module, "GetType"));
    auto initDll = reinterpret_cast<InitDLLFunction>(dlsym(module, "InitDLL"));
    if (getType == nullptr || initDll == nullptr) {
        std::fprintf(stderr, "envelope_host: %s lacks GetType or InitDLL\n", ENVELOPE_MODULE);
        dlclose(module);
        return 1;
    }

    const ChannelType* type = getType();  // owned by the module
    std::printf("module %s\n  %s, type %s, base %s\n", ENVELOPE_MODULE, type->name, FormatGuid(type->typeGuid).c_str(),
                FormatGuid(type->baseTypeGuid).c_str());
    Check(type->typeGuid == kEnvelopeTypeGuid && type->baseTypeGuid == kFloatChannelTypeGuid,
          "the module's type record");

    UseEnvelope(initDll);
    dlclose(module);  // after the last envelope is gone

    if (failures != 0) {
        std::printf("%d values not as expected\n", failures);
        return 1;
    }
    std::printf("every value as expected\n");
    return 0;
}
