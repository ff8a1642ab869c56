// A unit for the motion tests that moves by what its motion channel plans:
// a channel owner with a motion channel (request, answer, controller), a
// navigation info, a navigation point and its move tickets. Step runs the
// channel as the AI object's update does and then moves the point by the
// planned velocity over the time slice (seconds).
#pragma once

#include <map>
#include <memory>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/UnitAI/ChannelOwner.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"

namespace ai_test {

class MotionTestUnit : public ChannelOwner {
public:
    explicit MotionTestUnit(int movementClass, float arrivalRadius = 256.0f, bool withChannel = true)
    {
        info.movementKind = movementClass;
        info.arrivalScale = arrivalRadius;
        if (!withChannel)
            return;
        channel = std::make_unique<ControlChannel>(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        channel->SetOutput(std::make_unique<MotionOutput>());
        channel->SetProcessor(std::make_unique<MotionController>());
    }

    void AddReference() override {}
    void ReleaseReference() override {}
    ControlChannel* GetChannel(int kind) const override
    {
        return channel && kind == ControlChannel::kMotion ? channel.get() : nullptr;
    }
    void GetNavPoint(qlr::Vector3& out) const override { out = navPoint; }
    const AITuningRecord* GetNavigationProfile() const override { return hasInfo ? &info : nullptr; }
    void MarkMoveReached(int id) override
    {
        auto it = moves.find(id);
        if (it != moves.end())
            it->second = true;
    }

    void AddMove(int id) override { moves.try_emplace(id, false); }
    bool IsMoveReached(int id) const override { return IsReached(id); }
    void RemoveMove(int id) override { moves.erase(id); }
    void WriteMove(int id, qlr::SerializeOutputAdapter& out) const override
    {
        auto it = moves.find(id);
        out.WriteInt32(id);
        out.WriteInt8(static_cast<signed char>(it == moves.end() ? 0 : (it->second ? 3 : 1)));
    }
    int ReadMove(qlr::SerializeInputAdapter& in) override
    {
        const int id = in.ReadInt32();
        const int flags = in.ReadInt8();
        if ((flags & 1) != 0)
            moves[id] = (flags & 2) != 0;
        return id;
    }

    MoveTarget& Request() { return static_cast<MoveTarget&>(*channel->GetInput()); }
    MotionOutput& Answer() { return static_cast<MotionOutput&>(*channel->GetOutput()); }
    MotionController& Controller() { return static_cast<MotionController&>(*channel->GetProcessor()); }
    bool IsReached(int id) const
    {
        auto it = moves.find(id);
        return it != moves.end() && it->second;
    }

    void Step(float timeSlice)
    {
        channel->Update(*this, timeSlice);
        navPoint = navPoint + Answer().GetState().velocity * timeSlice;
    }

    AITuningRecord info;
    bool hasInfo = true;
    qlr::Vector3 navPoint{0.0f, 0.0f, 0.0f};
    std::map<int, bool> moves;
    std::unique_ptr<ControlChannel> channel;
};

} // namespace ai_test
