// What the environment manager tells the entities that registered for the
// carrier's events: an event of one of the carrier's units, and one of
// another instance about a unit.
#pragma once

namespace qlr {
class Instance;
}

class CarrierListener {
public:
    virtual ~CarrierListener() = default;
    virtual void OnCarrierUnitEvent(qlr::Instance* unit, const char* event) = 0;
    virtual void OnCarrierOtherEvent(qlr::Instance* instance, qlr::Instance* unit, const char* event) = 0;
};
