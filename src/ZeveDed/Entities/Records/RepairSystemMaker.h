// Makes the repair system of a carrier record. The strategy layer
// implements it; the game's set-up chooses the one for the process (none:
// the records make no repair systems).
#pragma once

#include <memory>

namespace game {

class CarrierBasic;
class RepairSystem;

class RepairSystemMaker {
public:
    virtual ~RepairSystemMaker() = default;

    static RepairSystemMaker* Get();
    static void Choose(RepairSystemMaker* maker);

    // A repair system for the record (null when none can be made).
    virtual std::unique_ptr<RepairSystem> Make(CarrierBasic& record) = 0;
};

} // namespace game
