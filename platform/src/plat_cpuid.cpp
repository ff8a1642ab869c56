#include "plat_cpuid.h"

#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace plat {

namespace {

class MachineCpuid : public ICpuid {
public:
    bool Query(uint32_t leaf, CpuidRegisters& out) override
    {
#if defined(__x86_64__) || defined(__i386__)
        // Answers false for a leaf above the highest one of its range (basic
        // or extended), which would give another leaf's values.
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (!__get_cpuid(leaf, &eax, &ebx, &ecx, &edx))
            return false;
        out.eax = eax;
        out.ebx = ebx;
        out.ecx = ecx;
        out.edx = edx;
        return true;
#else
        (void)leaf;
        (void)out;
        return false;
#endif
    }

    unsigned GetProcessorCount() override
    {
        const long count = sysconf(_SC_NPROCESSORS_ONLN);
        return count > 0 ? static_cast<unsigned>(count) : 1u;
    }
};

} // namespace

ICpuid& GetMachineCpuid()
{
    static MachineCpuid machine;
    return machine;
}

} // namespace plat
