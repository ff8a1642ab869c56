// The common pattern of the actions that go somewhere and then act there
// (replenish, hack or build, land on the carrier): the start takes a
// request token and registers it with the agent; an update does nothing
// once done, takes the token's arrival as done and performs the final act,
// else sends the movement component to the destination with the token.
// The waypoints are the agent's path while active, else the destination.
#pragma once

#include "ZeveDed/Entities/Actions/AgentAction.h"

namespace game {

class ApproachAction : public AgentAction {
public:
    explicit ApproachAction(int kind) : AgentAction(kind) {}

    void Update(float timeSlice) override;
    bool GetWaypoints(std::vector<qlr::Vector3>& points) override;
    qlr::Vector3 GetDestination() override;

    std::uint32_t GetToken() const { return m_token; }
    bool HasArrived() const { return m_done != 0; }

protected:
    void TakeAndRegisterToken();
    // The token goes when the action ends before it arrived.
    void DropTokenUnlessDone();
    virtual qlr::Vector3 GetApproachPoint() = 0;
    virtual void FinalAct() = 0;

    std::uint32_t m_token = NO_TOKEN;
    std::uint32_t m_done = 0;
};

} // namespace game
