// The module's two entry points, exported under their plain names. A host finds them by name
// after loading the module file "3C7A52E9-41D8-4B06-8F1E-92D4C0A7B5E3" with the platform's
// shared-library suffix. Both may be called from the host's thread only.
#pragma once

#include "envelope/Envelope.h"
#include "host/ChannelType.h"

// The module's channel type record: name "Envelope", the envelope type GUID, the float channel
// type as its base, interface version 1. The same record at every call; owned by the module
// and never freed.
ENVELOPE_ENTRY ChannelType* GetType();

// A new envelope, owned by the caller, who ends it through its virtual destructor. Null when
// it cannot be made; no exception leaves the module.
ENVELOPE_ENTRY Kel_EnvelopeChannel* InitDLL();

// What a host resolves the entry points to.
using GetTypeFunction = ChannelType* (*)();
using InitDLLFunction = Kel_EnvelopeChannel* (*)();
