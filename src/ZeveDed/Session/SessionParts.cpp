// The chosen makers of the game object's parts.
#include "ZeveDed/Session/SessionParts.h"

namespace {

SessionParts g_sessionParts;

} // namespace

void SetSessionParts(const SessionParts& parts)
{
    g_sessionParts = parts;
}

const SessionParts& GetSessionParts()
{
    return g_sessionParts;
}
