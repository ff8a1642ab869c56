#include "ZeveDed/Entities/Records/UnitRecordSession.h"

namespace game {

namespace {

UnitRecordSession* s_installed = nullptr;

} // namespace

UnitRecordSession* UnitRecordSession::Get()
{
    return s_installed;
}

void UnitRecordSession::Install(UnitRecordSession* session)
{
    s_installed = session;
}

} // namespace game
