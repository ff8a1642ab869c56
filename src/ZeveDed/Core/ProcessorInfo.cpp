#include "ZeveDed/Core/ProcessorInfo.h"

#include <algorithm>
#include <cstring>

namespace {

// Shared by every record and rewritten on each fill: 12 characters and the
// terminating zero.
char g_vendorText[13];

uint8_t ClampToByte(unsigned value)
{
    return static_cast<uint8_t>(std::min(value, 255u));
}

} // namespace

ProcessorInfo::ProcessorInfo(plat::ICpuid& cpuid) : m_cpuid(cpuid) {}

bool ProcessorInfo::QueryCpuid(uint32_t leaf, uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint32_t& edx) const
{
    plat::CpuidRegisters registers;
    if (!m_cpuid.Query(leaf, registers))
        return false;
    eax = registers.eax;
    ebx = registers.ebx;
    ecx = registers.ecx;
    edx = registers.edx;
    return true;
}

bool ProcessorInfo::HasLeaf1Edx(unsigned bit) const
{
    uint32_t eax, ebx, ecx, edx;
    if (!QueryCpuid(1, eax, ebx, ecx, edx))
        return false;
    return (edx >> bit & 1u) != 0;
}

bool ProcessorInfo::HasTsc() const { return HasLeaf1Edx(4); }
bool ProcessorInfo::HasCmov() const { return HasLeaf1Edx(15); }
bool ProcessorInfo::HasPat() const { return HasLeaf1Edx(16); }
bool ProcessorInfo::HasSse() const { return HasLeaf1Edx(25); }
bool ProcessorInfo::HasSse2() const { return HasLeaf1Edx(26); }
bool ProcessorInfo::HasMmx() const { return HasLeaf1Edx(23); }

bool ProcessorInfo::Has3DNow() const
{
    uint32_t eax, ebx, ecx, edx;
    if (!QueryCpuid(0x80000000u, eax, ebx, ecx, edx) || eax <= 0x80000000u)
        return false;
    if (!QueryCpuid(0x80000001u, eax, ebx, ecx, edx))
        return false;
    return (edx >> 31 & 1u) != 0;
}

bool ProcessorInfo::HasHyperThreading() const
{
    uint32_t eax0, ebx0, ecx0, edx0;
    uint32_t eax1, ebx1, ecx1, edx1;
    if (!QueryCpuid(0, eax0, ebx0, ecx0, edx0) || !QueryCpuid(1, eax1, ebx1, ecx1, edx1))
        return false;
    const bool family15 = (eax1 >> 8 & 0xFu) == 15u;
    const bool extendedFamily = (eax1 & 0x00F00000u) != 0;
    if (!family15 && !extendedFamily)
        return false;
    // "Genu" "ineI" "ntel" as EBX, EDX, ECX.
    if (ebx0 != 0x756E6547u || edx0 != 0x49656E69u || ecx0 != 0x6C65746Eu)
        return false;
    return (edx1 >> 28 & 1u) != 0;
}

uint8_t ProcessorInfo::GetLogicalPerPackage() const
{
    if (!HasHyperThreading())
        return 1;
    uint32_t eax, ebx, ecx, edx;
    if (!QueryCpuid(1, eax, ebx, ecx, edx))
        return 1;
    const uint8_t count = static_cast<uint8_t>(ebx >> 16 & 0xFFu);
    // A processor reporting none would leave the package count undefined.
    return count == 0 ? 1 : count;
}

const char* ProcessorInfo::GetVendorText() const
{
    std::memset(g_vendorText, 0, sizeof g_vendorText);
    uint32_t eax, ebx, ecx, edx;
    if (QueryCpuid(0, eax, ebx, ecx, edx)) {
        std::memcpy(g_vendorText + 0, &ebx, 4);
        std::memcpy(g_vendorText + 4, &edx, 4);
        std::memcpy(g_vendorText + 8, &ecx, 4);
    } else {
        std::memcpy(g_vendorText, "Generic_x86", 11);
    }
    return g_vendorText;
}

const ProcessorInfo& ProcessorInfo::Query()
{
    if (m_marker == kFilled)
        return *this;
    m_features = 0;
    m_vendor = nullptr;
    m_marker = kFilled;
    const unsigned perPackage = GetLogicalPerPackage();
    // Counts beyond a byte stay at 255 rather than wrapping.
    m_packages = ClampToByte(m_cpuid.GetProcessorCount() / perPackage);
    m_logical = ClampToByte(perPackage * m_packages);
    if (m_packages == 0 && m_logical == 0) {
        m_packages = 1;
        m_logical = 1;
    }
    if (HasTsc())
        m_features |= kTsc;
    if (HasCmov())
        m_features |= kCmov;
    if (HasPat())
        m_features |= kPat;
    if (HasMmx())
        m_features |= kMmx;
    if (HasSse())
        m_features |= kSse;
    if (HasSse2())
        m_features |= kSse2;
    if (Has3DNow())
        m_features |= k3DNow;
    m_vendor = GetVendorText();
    return *this;
}
