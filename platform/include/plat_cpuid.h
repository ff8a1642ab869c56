// The processor's identification instruction and the system's count of
// logical processors, behind one interface so that callers can be given a
// recorded machine in place of the one they run on.
#pragma once
#include <cstdint>

namespace plat {

struct CpuidRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

class ICpuid {
public:
    virtual ~ICpuid() = default;
    // Runs the identification instruction for a leaf (the sub-leaf register
    // is not set). False when the processor answers nothing: not an x86
    // processor, or a leaf above the highest one it has; the registers are
    // then meaningless.
    virtual bool Query(uint32_t leaf, CpuidRegisters& out) = 0;
    // The number of logical processors the system has online (at least 1).
    virtual unsigned GetProcessorCount() = 0;
};

// The machine the program runs on.
ICpuid& GetMachineCpuid();

} // namespace plat
