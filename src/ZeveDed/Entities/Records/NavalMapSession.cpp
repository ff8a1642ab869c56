#include "ZeveDed/Entities/Records/NavalMapSession.h"

namespace game {

namespace {

NavalMapSession*& InstalledNavalMapSession()
{
    static NavalMapSession* installed = nullptr;
    return installed;
}

} // namespace

NavalMapSession* NavalMapSession::Get()
{
    return InstalledNavalMapSession();
}

void NavalMapSession::Install(NavalMapSession* session)
{
    InstalledNavalMapSession() = session;
}

} // namespace game
