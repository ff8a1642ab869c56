// A player's set of experts: updated with the AI world's time.
#pragma once

namespace tideai {

class AIExpertSetFace {
public:
    virtual ~AIExpertSetFace() = default;

    virtual void Update(float worldTime) = 0;
};

} // namespace tideai
