#include "ZeveDed/Entities/Records/CarrierMirrorBasic.h"

#include "core/qlr_serialize.h"

namespace game {

void CarrierMirrorBasic::Mirror(EntityBasic* carrier)
{
    SetMirrorTarget(carrier);
    m_flags = carrier ? carrier->GetFlags() : NavalStart;
    m_entity = carrier ? carrier->GetEntity() : nullptr;
}

} // namespace game

namespace game {

void CarrierMirrorBasic::WriteBlock(qlr::SerializeOutputAdapter& out) const
{
    WriteCommon(out);
}

bool CarrierMirrorBasic::ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context)
{
    Block block;
    ReadCommon(in, block);
    const char* why = in.HasReadError() ? "the block ends early" : CheckBlock(block);
    if (why) {
        LogRefusedBlock(why);
        return false;
    }
    TakeBlock(block, false, owners, context);
    return true;
}

} // namespace game
