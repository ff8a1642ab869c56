// The requests and services a unit action reaches through its owner: the
// motion request (channel 0), the aim request of a channel key, the game
// unit behind the owner, and the AI world's time.
#pragma once

#include "AILib/AIEntityFace.h"
#include "AILib/AIManager.h"
#include "AILib/AIUnitFace.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/NavShapeRegistry.h"

namespace actionrequests {

// The action's owner as the AI library's object; null without a plan.
inline Object* OwnerOf(const UnitAction& action)
{
    return dynamic_cast<Object*>(action.GetOwner());
}

// The owner's motion request; null without an owner or a motion channel.
inline MoveTarget* MotionRequest(const Object* owner)
{
    ControlChannel* channel = owner ? owner->GetChannel(Object::kMotionChannel) : nullptr;
    return channel ? dynamic_cast<MoveTarget*>(channel->GetInput()) : nullptr;
}

// The aim request of the owner's channel with that key; null without one.
inline AimTarget* AimRequest(const Object* owner, int key)
{
    ControlChannel* channel = owner ? owner->GetChannel(key) : nullptr;
    return channel ? dynamic_cast<AimTarget*>(channel->GetInput()) : nullptr;
}

// The game unit the owner stands for; null when its entity is none.
inline tideai::AIUnitFace* UnitOf(const Object* owner)
{
    return owner ? dynamic_cast<tideai::AIUnitFace*>(owner->GetEntity()) : nullptr;
}

// The AI world's time in milliseconds; 0 without an AI manager.
inline float WorldTime()
{
    const tideai::AIManager* ai = tideai::AIManager::GetInstance();
    return ai ? ai->GetWorldTime() : 0.0f;
}

// The AI's navigation shapes, which say how high the surfaces reach; null
// without an AI manager or before the world's set-up made them.
inline NavHeightSource* HeightSource()
{
    tideai::AIManager* ai = tideai::AIManager::GetInstance();
    return ai ? ai->GetNavShapes() : nullptr;
}

// The ticket through the owner's move map (the entry goes with it); without
// an owner, the ticket and a byte saying the map holds nothing.
inline void WriteTicket(const Object* owner, int ticket, qlr::SerializeOutputAdapter& out)
{
    if (owner) {
        owner->WriteMove(ticket, out);
        return;
    }
    out.WriteInt32(ticket);
    out.WriteInt8(0);
}

// Reads what WriteTicket wrote; the owner takes its entry back.
inline int ReadTicket(Object* owner, qlr::SerializeInputAdapter& in)
{
    if (owner)
        return owner->ReadMove(in);
    const int ticket = in.ReadInt32();
    in.ReadInt8();
    return ticket;
}

inline qlr::Vector3 PositionOf(const Object* owner)
{
    qlr::Vector3 at(0.0f, 0.0f, 0.0f);
    if (owner)
        owner->GetPositionLocked(at);
    return at;
}

} // namespace actionrequests
