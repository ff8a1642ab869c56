// Until the carrier fits weapon items itself: the fits are kept in order
//, so that the run and the tests see
// them.
#pragma once

#include <vector>

#include "ZeveDed/Strategy/CarrierWeaponFitting.h"

class StandInCarrierWeaponFitting : public CarrierWeaponFitting {
public:
    void FitWeaponItem(qlr::Entity* carrier, int item) override;
    const std::vector<int>& GetFittedItems() const { return m_fitted; }
    void Clear() { m_fitted.clear(); }

private:
    std::vector<int> m_fitted;
};
