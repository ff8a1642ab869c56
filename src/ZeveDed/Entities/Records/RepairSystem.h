// The carrier's repair system as its record holds it: an object the record
// owns, saved as an object block of its own under its class name (the save
// reader makes and restores it) and named by a reference in the record's
// block. The strategy layer's repair system implements it. A save reader
// makes the object of the block; the one record that names it takes it
// (a second record naming the same object is refused it).
#pragma once

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class RepairSystem {
public:
    virtual ~RepairSystem() = default;
    // The class name its object block is saved under.
    virtual const char* GetSaveClassName() const = 0;
    virtual void Write(qlr::SerializeOutputAdapter& out) const = 0;
    // False when the block is cut short; the object is then unchanged.
    virtual bool Read(qlr::SerializeInputAdapter& in) = 0;
    // The repairs of a strategic time step.
    virtual void Update(float dt) = 0;
    // Its two change flags (0: the zones' doors, 1: the carrier's range),
    // each cleared as it is read.
    virtual bool TakeChange(int which) = 0;

    // Marks the object as held by a record; false when one holds it.
    bool Hold()
    {
        if (m_held)
            return false;
        m_held = true;
        return true;
    }
    bool IsHeld() const { return m_held; }

private:
    bool m_held = false;
};

} // namespace game
