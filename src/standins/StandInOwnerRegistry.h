// The owner registry as far as the game is built: a booking per entity and
// the moves in order, each noted in the step log as "owner <from> <to>".
#pragma once

#include <map>

#include "standins/OwnerRegistry.h"

namespace gamestandins {

class StandInOwnerRegistry : public OwnerRegistry {
public:
    void Move(const void* entity, int from, int to) override;
    int OwnerOf(const void* entity) const override;
    void Forget(const void* entity) override { m_owners.erase(entity); }
    unsigned GetMoveCount() const { return m_moves; }

private:
    std::map<const void*, int> m_owners;
    unsigned m_moves = 0;
};

} // namespace gamestandins
