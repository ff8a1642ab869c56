// Stand-in: a box-shaped visual object whose collision answers are set by
// its user: the results of ClipMovement and ClipBox (0 not handled, 1 hit,
// 2 no hit; a hit writes the set fraction into the trace) and the partial
// occlusion TraceOccluders answers. It counts the calls. Mesh models answer
// for real (their bone boxes and occlusion volumes); this stays for tests
// that need a box model with scripted answers, ClipBox among them. It draws
// nothing: models are drawn by the mesh models.
#pragma once
#include "resources/qlr_vobject.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

class QLR_API ClipModelStandIn : public VObject, public WorldVisual {
public:
    explicit ClipModelStandIn(const AAB& box)
    {
        SetBoundingBox(box, (box.max - box.min).Length() * 0.5f);
    }
    ClipModelStandIn(const ClipModelStandIn&) = delete;
    ClipModelStandIn& operator=(const ClipModelStandIn&) = delete;

    int ClipMovement(Entity*, BaseTrace* trace) override;
    int ClipBox(Entity*, BaseTrace* trace) override;
    float TraceOccluders(Entity*, const Vector3&, const Vector3&, float) override
    {
        ++m_iOccluderCalls;
        return m_fOcclusion;
    }

    int m_iMoveResult = 0;
    int m_iBoxResult = 0;
    float m_fHitFraction = 0.5f;
    float m_fOcclusion = 0.0f;
    uint m_iMoveCalls = 0;
    uint m_iBoxCalls = 0;
    uint m_iOccluderCalls = 0;
};

} // namespace qlr
