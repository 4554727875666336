// A diagnostic functor: shows a NUL-terminated text and lets the caller go on.
#pragma once

#include <functional>

#include "host/Export.h"

class TOV_CORE_API ShowDebugMessage {
public:
    using Handler = std::function<void(const char*)>;

    // Shows the text: through the handler when one is set, otherwise on standard error.
    // A null text shows nothing.
    void operator()(const char* text) const;

    // Replaces the handler; an empty handler restores standard error.
    void SetHandler(Handler newHandler);

private:
    Handler handler;
};
