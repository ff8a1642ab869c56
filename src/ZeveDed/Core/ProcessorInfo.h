// What the game knows of the processor it runs on: its instruction-set
// features as bits, the logical processors per package and in all, the
// number of packages and the vendor's identification text. Filled once, on
// the first Query, from the processor's identification instruction and the
// system's processor count; the start-up check reads the feature bits.
#pragma once

#include <cstdint>

#include "plat_cpuid.h"

class ProcessorInfo {
public:
    // The feature bits.
    enum : uint8_t {
        kTsc = 1u << 0,
        kCmov = 1u << 1,
        kPat = 1u << 2,
        kSse = 1u << 3,
        kSse2 = 1u << 4,
        k3DNow = 1u << 5,
        kMmx = 1u << 6,
    };
    // The marker of a filled record.
    static constexpr int32_t kFilled = 12;

    explicit ProcessorInfo(plat::ICpuid& cpuid = plat::GetMachineCpuid());

    // Fills the record unless it is filled already, and returns it.
    const ProcessorInfo& Query();

    bool IsFilled() const { return m_marker == kFilled; }
    uint8_t GetFeatures() const { return m_features; }
    uint8_t GetLogicalProcessors() const { return m_logical; }
    uint8_t GetPackages() const { return m_packages; }
    // The vendor text of the last fill of any record (null before one).
    const char* GetVendor() const { return m_vendor; }

    // One leaf of the identification instruction; false when it faults, and
    // the registers are then meaningless.
    bool QueryCpuid(uint32_t leaf, uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint32_t& edx) const;

    // Each false when the instruction fails.
    bool HasTsc() const;
    bool HasCmov() const;
    bool HasPat() const;
    bool HasSse() const;
    bool HasSse2() const;
    bool HasMmx() const;
    bool Has3DNow() const;
    // Hyper-threading of a GenuineIntel processor of family 15 or with
    // extended-family bits.
    bool HasHyperThreading() const;
    // 1 unless the processor has hyper-threading; then its own count, a
    // count of 0 taken as 1.
    uint8_t GetLogicalPerPackage() const;
    // Clears the shared 13-byte buffer and writes into it the vendor text of
    // leaf 0, or "Generic_x86" when the instruction fails; returns it.
    const char* GetVendorText() const;

private:
    bool HasLeaf1Edx(unsigned bit) const;

    plat::ICpuid& m_cpuid;
    int32_t m_marker = 0;
    uint8_t m_features = 0;
    uint8_t m_logical = 0;
    uint8_t m_packages = 0;
    const char* m_vendor = nullptr;
};
