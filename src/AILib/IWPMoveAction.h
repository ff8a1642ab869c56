// The direct move: a WPMoveAction that steers straight at its points
// without path finding. It never merges with a plain move.
#pragma once

#include "AILib/WPMoveAction.h"

class IWPMoveAction : public WPMoveAction {
public:
    IWPMoveAction() = default;
    explicit IWPMoveAction(const qlr::Vector3& destination) : WPMoveAction(destination) {}

    void Update(float timeSlice) override;
    std::unique_ptr<UnitAction> Clone() const override
    {
        return std::make_unique<IWPMoveAction>(GetEndPoint());
    }
    const char* GetTypeName() const override { return "IWPMoveAction"; }
};
