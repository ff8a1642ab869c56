// The stance of a unit that does nothing of its own while it holds: the
// units file it under identifier 2 (the character makes it current at its
// AI set-up).
#pragma once

#include "AILib/AIStanceFace.h"

class Object;

class IdleStance : public tideai::AIStanceFace {
public:
    static constexpr int kIdentifier = 2;

    IdleStance(Object& object, int identifier);

    int GetIdentifier() const override { return m_identifier; }
    // Holding the stance asks nothing of the unit.
    void Update() override {}

private:
    int m_identifier;
};
