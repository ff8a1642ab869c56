// The move to a target point as the scripts' interrupting orders plan it:
// a WPMoveAction under a class name of its own, which its saves keep.
#pragma once

#include "ZeveDed/Entities/Actions/WPMoveAction.h"

namespace game {

class IWPMoveAction : public WPMoveAction {
public:
    IWPMoveAction() = default;
    explicit IWPMoveAction(const qlr::Vector3& target) : WPMoveAction(target) {}

    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<IWPMoveAction>(GetTarget()); }
    const char* GetTypeName() const override { return "IWPMoveAction"; }
};

} // namespace game
