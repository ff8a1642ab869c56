// A counted reference on a ChannelOwner, empty by default: copying takes
// another reference, moving hands this one over, and resetting or going
// away releases it.
#pragma once

#include "AILib/UnitAI/ChannelOwner.h"

class ChannelOwnerRef {
public:
    ChannelOwnerRef() = default;
    explicit ChannelOwnerRef(ChannelOwner* owner) : m_owner(owner)
    {
        if (m_owner)
            m_owner->AddReference();
    }
    ChannelOwnerRef(const ChannelOwnerRef& other) : ChannelOwnerRef(other.m_owner) {}
    ChannelOwnerRef(ChannelOwnerRef&& other) noexcept : m_owner(other.m_owner) { other.m_owner = nullptr; }
    ChannelOwnerRef& operator=(const ChannelOwnerRef& other)
    {
        if (this != &other)
            Set(other.m_owner);
        return *this;
    }
    ChannelOwnerRef& operator=(ChannelOwnerRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_owner = other.m_owner;
            other.m_owner = nullptr;
        }
        return *this;
    }
    ~ChannelOwnerRef() { Reset(); }

    // Holds the owner (null: nothing), releasing what it held before.
    void Set(ChannelOwner* owner)
    {
        if (owner)
            owner->AddReference();
        ChannelOwner* old = m_owner;
        m_owner = owner;
        if (old)
            old->ReleaseReference();
    }
    void Reset() { Set(nullptr); }

    ChannelOwner* Get() const { return m_owner; }
    explicit operator bool() const { return m_owner != nullptr; }

private:
    ChannelOwner* m_owner = nullptr;
};
