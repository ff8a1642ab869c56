// A player's experts and their memory. Its update runs the experts' cycle
// when the world time lies 500 or more from the last run (either way) or
// equals it: every expert analyses the needs, then the proposals, and the
// expert of the best solution runs it, the expert that had control before
// being told first that it lost it. The set owns its experts and the
// memory; it is registered with the AI manager by whoever makes it, and
// must be removed from the manager before it goes. Its experts are
// instances of the AI script module's classes: the set goes before the
// module does. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/AIExpertSetFace.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
class ScriptModule;
} // namespace qlr

class ExpertBase;
class ExpertResolver;
class Memory;

class ExpertSet : public tideai::AIExpertSetFace {
public:
    static constexpr float kStartTime = 300.0f;
    static constexpr float kPeriod = 500.0f;

    // The memory is bound to the module's class "Memory".
    explicit ExpertSet(qlr::ScriptModule* module);
    ~ExpertSet() override;
    ExpertSet(const ExpertSet&) = delete;
    ExpertSet& operator=(const ExpertSet&) = delete;

    // The set takes the expert (an instance of a class of "ExpertBase");
    // false, the expert left to the caller, for none or one it holds.
    bool AddExpert(ExpertBase* expert);

    void Update(float worldTime) override;

    Memory& GetMemory() { return *m_memory; }
    const std::vector<ExpertBase*>& GetExperts() const { return m_experts; }
    ExpertBase* GetControllingExpert() const { return m_controlling; }
    float GetLastRunTime() const { return m_lastRun; }

    // The memory, the last-run time, the experts (each an "EXPT" block with
    // its script class name and its record, then its reference) and the
    // controlling expert's reference.
    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads what Write wrote, the experts made by the save's reader from
    // their blocks and answered by the resolver; the experts held before
    // are deleted. A reference that names no expert of the save is passed
    // over. False when the stream fails.
    bool Read(qlr::SerializeInputAdapter& in, ExpertResolver& resolver);

private:
    void RunCycle();
    void DeleteExperts();

    std::vector<ExpertBase*> m_experts;
    ExpertBase* m_controlling = nullptr;
    float m_lastRun = kStartTime;
    std::unique_ptr<Memory> m_memory;
};
