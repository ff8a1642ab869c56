// The object an entity was given for its owner player, kept past the call
// that gave it: a script instance with the serial its context gave it, or a
// side of the session (the side itself or its script object) with the
// side's serial. An object that died is let go of, and one made later in
// its memory is not taken for it. Nothing is read through the kept address
// before its context or the session has named it live. An object that is
// neither (there is no session, or it names no side) has nothing that could
// tell of its end and is kept as it was given.
#pragma once

namespace qlr {
class Instance;
} // namespace qlr

namespace game {

class InteractiveSession;

class PlayerObjectRef {
public:
    PlayerObjectRef() = default;
    // The object as its context or the session knows it now.
    PlayerObjectRef(qlr::Instance* object, InteractiveSession* session);

    // The object while it lives, else null.
    qlr::Instance* Get(InteractiveSession* session) const;

private:
    qlr::Instance* m_pObject = nullptr;
    unsigned m_scriptSerial = 0;
    unsigned m_sideSerial = 0;
};

} // namespace game
