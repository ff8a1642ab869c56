// An AI object as its control channels see it: the object a channel's
// processor works for, and the object a request names as its target. A
// request holds a counted reference on the object it names
// (ChannelOwnerRef), so the object outlives the request's hold on it.
// References are taken and released on the AI update thread only.
#pragma once

class ChannelOwner {
public:
    virtual void AddReference() = 0;
    virtual void ReleaseReference() = 0;

protected:
    ~ChannelOwner() = default;
};
