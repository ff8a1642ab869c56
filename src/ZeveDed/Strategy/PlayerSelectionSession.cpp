#include "ZeveDed/Strategy/PlayerSelectionSession.h"

namespace {

PlayerSelectionSession* s_installed = nullptr;

} // namespace

PlayerSelectionSession* PlayerSelectionSession::Get()
{
    return s_installed;
}

void PlayerSelectionSession::Install(PlayerSelectionSession* session)
{
    s_installed = session;
}
