// The collision monitor as the AI manager and its objects use it: its
// throttled pass, the records that join and leave it, and the mark that
// its member set changed.
#pragma once

namespace tideai {

struct CollisionRecord;

class AICollisionMonitorFace {
public:
    virtual ~AICollisionMonitorFace() = default;

    virtual void Pass() = 0;
    virtual void AddRecord(CollisionRecord* record) = 0;
    virtual void RemoveRecord(CollisionRecord* record) = 0;
    virtual void MarkDirty() = 0;
};

} // namespace tideai
