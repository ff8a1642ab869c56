// The door part in front of a bay, as far as the bays need it until the
// parts land: its state (1 closed, 2 open, 3 closing, 4 opening, 5 broken),
// the lock, its open fraction moved at the rate its move time gives, its
// hit points, its anchor (a bone offset in the parent's coordinates, or its
// own position), the ids of its EntityContent and EntityDoor rows, its
// physics switch, and the sounds it asked for, in order.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace game {

class Door2 : public CPart {
public:
    Door2(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source) {}
    enum State { CLOSED = 1, OPENED = 2, CLOSING = 3, OPENING = 4, BROKEN = 5, JAMMED = 6 };
    static constexpr unsigned LOCKED = 0x400;

    bool IsOpened() { return m_doorState == OPENED; }
    bool IsClosed() { return m_doorState == CLOSED; }
    bool IsLocked() { return (m_doorFlags & LOCKED) != 0; }
    void Lock() { m_doorFlags |= LOCKED; }
    void Unlock() { m_doorFlags &= ~LOCKED; }
    bool IsMoving() const { return m_doorState != CLOSED && m_doorState != OPENED; }

    // Nothing when open, broken or jammed; a locked door plays "locked"
    // and stays; otherwise it starts opening ("open").
    void Open();
    // Nothing when closed or broken; otherwise it starts closing ("close").
    void Close();
    // The open fraction changes by 1 / seconds a second; a time of 0 or
    // less moves the door at once.
    void SetMoveTime(float seconds);
    float GetMoveRate() const { return m_rate; }
    // The door's own step: the open fraction moves towards its end, which
    // closes or opens the door when reached.
    void Advance(float dt);
    float GetOpenFraction() const { return m_openFraction; }

    // The anchor bone's point in the world moved by the offset; the door's
    // own position without an anchor bone.
    qlr::Vector3 GetAnchorPoint(const qlr::Vector3& offset) const;
    // The anchor bone, in the door's own coordinates.
    void SetAnchorBone(const qlr::Vector3& point)
    {
        m_anchor = point;
        m_hasAnchor = true;
    }

    float GetHitPoints() const { return m_hitPoints; }
    void SetHitPoints(float points) { m_hitPoints = points; }
    // Switches the door's physics body on or off (noted).
    void SetPhysicsActive(bool on) { m_physicsActive = on; }
    bool IsPhysicsActive() const { return m_physicsActive; }

    int m_doorState = CLOSED;
    unsigned m_doorFlags = 0;
    // The EntityContent and EntityDoor rows the door was made for.
    int m_contentRowId = -1;
    int m_doorRowId = -1;
    std::vector<std::string> m_sounds;

private:
    float m_openFraction = 0.0f;
    float m_rate = 1.0f;
    float m_hitPoints = 1.0f;
    bool m_physicsActive = true;
    bool m_hasAnchor = false;
    qlr::Vector3 m_anchor = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

} // namespace game
