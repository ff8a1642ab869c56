// The anchor of the tracking references to an entity: every holder of a weak
// pointer to it is in its list, and the anchor nulls them all when it is
// reset (on the entity's deletion) or destroyed.
#pragma once

#include <cstddef>

namespace game {

class TrackingLink;

class ReferenceAnchor {
public:
    ReferenceAnchor() = default;
    virtual ~ReferenceAnchor() { ResetReferences(); }
    ReferenceAnchor(const ReferenceAnchor&) = delete;
    ReferenceAnchor& operator=(const ReferenceAnchor&) = delete;

    // Nulls every reference that points here and unlinks it.
    void ResetReferences();
    std::size_t CountReferences() const;

private:
    friend class TrackingLink;
    TrackingLink* m_first = nullptr;
};

} // namespace game
