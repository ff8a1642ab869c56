// The set of bays an entity carries (a carrier's, a hangar's), as the
// entities below the units hold and ask it: whether a bay takes units now,
// and the set's record in a save. The units' HangarBays implements it.
#pragma once

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class BaySet {
public:
    virtual ~BaySet() = default;

    virtual bool IsBayEnabled(int i) const = 0;
    // The set's record; a record that cannot be read answers false.
    virtual void Write(qlr::SerializeOutputAdapter& out) const = 0;
    virtual bool Read(qlr::SerializeInputAdapter& in) = 0;
};

} // namespace game
