#include "ZeveDed/Entities/Actions/WPMoveAction.h"

namespace game {

void WPMoveAction::Stop()
{
    DropTokenUnlessDone();
    AgentAction::Stop();
}

void WPMoveAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    out.WriteVector3(m_target);
    out.WriteUInt32(m_token);
    out.WriteUInt32(m_done);
}

void WPMoveAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    in.ReadVector3(m_target);
    m_token = in.ReadUInt32();
    m_done = in.ReadUInt32();
}

} // namespace game
