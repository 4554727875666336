/*
 * Hands each text synchronously to one replaceable handler, or prints it with a newline when none
 * is set.
 */
#include "host/ShowDebugMessage.h"

#include <cstdio>
#include <utility>

void ShowDebugMessage::operator()(const char* text) const {
    if (text == nullptr) return;
    if (handler) {
        handler(text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

void ShowDebugMessage::SetHandler(Handler newHandler) { handler = std::move(newHandler); }
