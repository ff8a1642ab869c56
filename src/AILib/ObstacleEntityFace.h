// The game entity an obstacle shape stands for, as the shape reads it: its
// world bound box, the box of its visual object in its own frame, its
// matrix, its pitch, the transforms of a point into and out of its frame, a
// trace against it alone, and the mutex of its world, held while the shape
// reads it (null when it has no world). The game's entity implements it; a
// shape may hold the face it reads (ObstacleShape::HoldEntityFace).
#pragma once

#include "core/qlr_thread.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

class ObstacleEntityFace {
public:
    virtual ~ObstacleEntityFace() = default;

    virtual void GetBoundBox(qlr::AAB& out) const = 0;
    virtual void GetVisualBox(qlr::AAB& out) const = 0;
    virtual void GetMatrix(qlr::Matrix43& out) const = 0;
    virtual qlr::Vector3 GetTranslation() const = 0;
    virtual float GetPitchAngle() const = 0;
    virtual qlr::Vector3 CoordToLocal(const qlr::Vector3& point) const = 0;
    virtual qlr::Vector3 CoordToParent(const qlr::Vector3& point) const = 0;
    // Traces the segment with the trace flags against this entity alone:
    // true when the trace does not touch it.
    virtual bool ClipTrace(const qlr::Vector3& from, const qlr::Vector3& to, unsigned flags) const = 0;
    virtual qlr::CMutex* GetWorldMutex() const = 0;
};
