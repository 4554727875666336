// The GUID's == and != where the system has no GUID of its own (Windows declares them in its
// headers).
#include <cstring>

#include "host/ChannelType.h"

bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
