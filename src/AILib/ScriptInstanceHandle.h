// A script instance with the hash of its class's name (the engine's string
// hash), by which AI code tells instances of one class apart from others
// without comparing names; the hash is 0 without an instance.
#pragma once

namespace qlr {
class Instance;
}

class ScriptInstanceHandle {
public:
    ScriptInstanceHandle() = default;
    explicit ScriptInstanceHandle(qlr::Instance* instance);

    qlr::Instance* Get() const { return m_instance; }
    unsigned GetClassHash() const { return m_classHash; }

private:
    qlr::Instance* m_instance = nullptr;
    unsigned m_classHash = 0;
};
