// The radial command menu's answers from the running game: the controlled
// player's followers and their group orders (the player's own order
// operations carry them out, after the game script's tele-control chose
// the units that take part), the tele-control's tests for the current
// unit, the attack target (tracked: it is forgotten when its entity goes),
// the HUD's order marker through the player's target waypoint, the
// followers' highlight and the game's events. Each given order is logged
// ("Radial menu: order hold given, 2 units chosen").
#pragma once

#include "ZeveDed/Entities/TrackingLink.h"
#include "ZeveDed/HUD/RadialMenuServices.h"

namespace game {
class InteractiveEntity;
}

namespace frontend {

class GameRadialMenuServices : public RadialMenuServices {
public:
    bool ChooseAttackTarget() override;
    bool AreFollowersHolding() const override;
    bool CanFollowersTakeOrders() const override;
    bool CanFollowersDock() const override;
    bool CanFollowersUndock() const override;
    bool IsActionViewShown() const override;
    bool CanAssist() const override;
    bool CanHold() const override;
    bool CanContinue() const override;
    bool CanEmergency() const override;
    bool HasCurrentUnit() const override;
    void TeleOrder(int order, bool commit) override;
    void PlaceMoveMarker() override;
    void ClearOrderMarker() override;
    void ClearHighlight() override;
    void RaiseGameEvent(const char* name) override;
    void RefreshSelection() override;
    std::vector<int> GetFollowerNumbers() const override;
    int GetEffectiveUnitNumber() const override;

    // The name the log gives an order of the tele-control's numbering.
    static const char* OrderName(int teleOrder);

private:
    bool CanTele(int order) const;

    game::TrackingRef<game::InteractiveEntity> m_attackTarget;
};

} // namespace frontend
