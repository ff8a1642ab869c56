// A weak pointer to an entity that carries a reference anchor: the link
// enters itself in the anchor's list while it points there, and the anchor
// nulls it when the entity goes. TrackingRef is its typed face.
#pragma once

namespace game {

class ReferenceAnchor;

class TrackingLink {
public:
    TrackingLink() = default;
    virtual ~TrackingLink() { Reset(); }
    TrackingLink(const TrackingLink&) = delete;
    TrackingLink& operator=(const TrackingLink&) = delete;

    // Points at the anchor (null: at nothing), leaving the previous one.
    void Point(ReferenceAnchor* anchor);
    void Reset() { Point(nullptr); }
    ReferenceAnchor* GetAnchor() const { return m_anchor; }

protected:
    // Told after the anchor's entity went and the link was nulled (the
    // entity is still there while this runs).
    virtual void OnAnchorReset(ReferenceAnchor*) {}

private:
    friend class ReferenceAnchor;
    ReferenceAnchor* m_anchor = nullptr;
    TrackingLink* m_prev = nullptr;
    TrackingLink* m_next = nullptr;
};

// T derives from ReferenceAnchor (without a virtual base), so the anchor
// reaches T by the fixed adjustment of a static cast.
template <class T> class TrackingRef : public TrackingLink {
public:
    T* Get() const { return static_cast<T*>(GetAnchor()); }
    void Set(T* target) { Point(target); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return GetAnchor() != nullptr; }
};

} // namespace game
