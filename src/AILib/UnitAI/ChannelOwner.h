// An AI object as its control channels see it: the object a channel's
// processor works for, and the object a request names as its target. A
// request holds a counted reference on the object it names
// (ChannelOwnerRef), so the object outlives the request's hold on it.
// References are taken and released on the AI update thread only.
//
// The motion processors and their modifiers also read the object's
// channels (the motion request), the point it steers from, its interned
// navigation info, and record the moves it reached. Unit actions keep
// their completion tickets in the object's move map: one entry per ticket
// with its reached flag.
#pragma once

#include "core/qlr_serialize.h"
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
    // Enters the ticket, not reached (an entry it has stays as it is).
    virtual void AddMove(int id) = 0;
    // False for a negative ticket or one the map does not hold.
    virtual bool IsMoveReached(int id) const = 0;
    virtual void RemoveMove(int id) = 0;
    // The ticket (int32), then a byte: bit 0 the map holds it, bit 1 it
    // was reached.
    virtual void WriteMove(int id, qlr::SerializeOutputAdapter& out) const = 0;
    // Reads what WriteMove wrote, enters the ticket when bit 0 is set, and
    // answers the ticket.
    virtual int ReadMove(qlr::SerializeInputAdapter& in) = 0;

protected:
    ~ChannelOwner() = default;
};
