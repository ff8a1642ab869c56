// An object handler as the AI manager drives it: whether it has a parent
// (only top-level handlers are the manager's), whether it is active, its
// update and after-update steps, its after-load step, and its save record
// (written inside an "AIHN" block of its class name).
#pragma once

namespace qlr {
class SerializeOutputAdapter;
}

namespace tideai {

class AIHandlerFace {
public:
    virtual ~AIHandlerFace() = default;

    virtual bool HasParent() const = 0;
    virtual bool IsActive() const = 0;
    virtual void Update(float timeSlice) = 0;
    virtual void AfterUpdate() = 0;
    virtual void AfterLoad() = 0;
    virtual const char* GetClassName() const = 0;
    virtual void Write(qlr::SerializeOutputAdapter& out) = 0;
    // The address its save block and every reference to it are written
    // under: the script object's, which is also what script variables
    // holding it store (the face itself for a handler that is no script
    // object).
    virtual const void* GetSaveKey() const { return this; }
};

} // namespace tideai
