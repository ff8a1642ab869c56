// An AI object as its control channels see it: the object a channel's
// processor works for, and the object a request names as its target. A
// request holds a counted reference on the object it names
// (ChannelOwnerRef), so the object outlives the request's hold on it.
// References are taken and released on the AI update thread only.
//
// The motion processors and their modifiers also read the object's
// channels (the motion request), the point it steers from, its interned
// navigation info, and record the moves it reached.
#pragma once

#include "math/qlr_vector.h"

class ControlChannel;
struct AITuningRecord;

class ChannelOwner {
public:
    virtual void AddReference() = 0;
    virtual void ReleaseReference() = 0;

    // The channel of the kind (0 motion, 2 aim); null when it has none.
    virtual ControlChannel* GetChannel(int kind) const = 0;
    // The point the object navigates from.
    virtual void GetNavPoint(qlr::Vector3& out) const = 0;
    // Its navigation info (interned, not owned); null when it has none.
    virtual const AITuningRecord* GetNavigationProfile() const = 0;
    // The move of that ticket is reached (a negative or unknown ticket
    // changes nothing).
    virtual void MarkMoveReached(int id) = 0;

protected:
    ~ChannelOwner() = default;
};
