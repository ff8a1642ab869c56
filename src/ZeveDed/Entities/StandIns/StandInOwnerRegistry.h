// The owner registry as far as the game is built: a booking per entity and
// the moves in order, each noted in the step log as "owner <from> <to>".
#pragma once

#include <map>

#include "ZeveDed/Entities/OwnerRegistry.h"

namespace gamestandins {

class StandInOwnerRegistry : public OwnerRegistry {
public:
    void Move(unsigned entity, int from, int to) override;
    int OwnerOf(unsigned entity) const override;
    void Forget(unsigned entity) override { m_owners.erase(entity); }
    unsigned GetMoveCount() const { return m_moves; }

private:
    std::map<unsigned, int> m_owners;
    unsigned m_moves = 0;
};

} // namespace gamestandins
