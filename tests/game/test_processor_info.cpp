#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "ZeveDed/ChooseGameParts.h"
#include "ZeveDed/Core/AssertContext.h"
#include "ZeveDed/Core/ProcessorInfo.h"
#include "ZeveDed/Shell/ProcessorCpuInfo.h"
#include "ZeveDed/Shell/QuellarAPI.h"

namespace processor_info_test {

// A recorded processor: the registers of each leaf it answers, and the
// system's processor count.
struct TableCpuid : plat::ICpuid {
    std::map<uint32_t, plat::CpuidRegisters> leaves;
    unsigned count = 1;
    int queries = 0;

    bool Query(uint32_t leaf, plat::CpuidRegisters& out) override
    {
        ++queries;
        auto it = leaves.find(leaf);
        if (it == leaves.end())
            return false;
        out = it->second;
        return true;
    }
    unsigned GetProcessorCount() override { return count; }
};

// Leaf 0's vendor registers (EBX, EDX, ECX) of a 12-character vendor text.
plat::CpuidRegisters VendorLeaf(const char* text)
{
    plat::CpuidRegisters r;
    r.eax = 1;
    std::memcpy(&r.ebx, text + 0, 4);
    std::memcpy(&r.edx, text + 4, 4);
    std::memcpy(&r.ecx, text + 8, 4);
    return r;
}

constexpr uint32_t kTsc = 1u << 4, kCmov = 1u << 15, kPat = 1u << 16, kMmx = 1u << 23, kSse = 1u << 25,
                   kSse2 = 1u << 26, kHtt = 1u << 28;
constexpr uint32_t kFamily15 = 0xFu << 8, kFamily6 = 6u << 8, kExtendedFamily1 = 1u << 20;

TableCpuid Machine(const char* vendor, uint32_t eax1, uint32_t perPackage, uint32_t edx1, unsigned count)
{
    TableCpuid cpu;
    cpu.leaves[0] = VendorLeaf(vendor);
    plat::CpuidRegisters leaf1;
    leaf1.eax = eax1;
    leaf1.ebx = perPackage << 16;
    leaf1.edx = edx1;
    cpu.leaves[1] = leaf1;
    cpu.count = count;
    return cpu;
}

int AnswerContinue(const char*, const char*, int)
{
    return AssertContext::ANSWER_CONTINUE;
}


TEST(ProcessorInfo, CountsPackagesAndLogicalProcessors)
{
    struct Case {
        const char* what;
        const char* vendor;
        uint32_t eax1, perPackage, edx1;
        unsigned count;
        unsigned perPackageSeen, packages, logical;
    } cases[] = {
        {"Intel hyper-threading, 4 processors", "GenuineIntel", kFamily15, 2, kHtt, 4, 2, 2, 4},
        {"Intel hyper-threading, 3 processors", "GenuineIntel", kFamily15, 2, kHtt, 3, 2, 1, 2},
        {"AMD with the same flags", "AuthenticAMD", kFamily15, 2, kHtt, 4, 1, 4, 4},
        {"Intel family 6, no extended family", "GenuineIntel", kFamily6, 2, kHtt, 4, 1, 4, 4},
        {"Intel family 6 with extended family", "GenuineIntel", kFamily6 | kExtendedFamily1, 2, kHtt, 4, 2, 2, 4},
        {"Intel family 15 without the flag", "GenuineIntel", kFamily15, 2, 0, 4, 1, 4, 4},
        {"per-package count 0", "GenuineIntel", kFamily15, 0, kHtt, 4, 1, 4, 4},
        {"fewer processors than one package", "GenuineIntel", kFamily15, 4, kHtt, 2, 4, 1, 1},
        {"more processors than a byte holds", "AuthenticAMD", kFamily6, 1, 0, 600, 1, 255, 255},
        {"many per package", "GenuineIntel", kFamily15, 200, kHtt, 600, 200, 3, 255},
    };
    for (const Case& c : cases) {
        TableCpuid cpu = Machine(c.vendor, c.eax1, c.perPackage, c.edx1, c.count);
        ProcessorInfo info(cpu);
        EXPECT_EQ(info.GetLogicalPerPackage(), c.perPackageSeen) << c.what;
        info.Query();
        EXPECT_EQ(info.GetPackages(), c.packages) << c.what;
        EXPECT_EQ(info.GetLogicalProcessors(), c.logical) << c.what;
        EXPECT_STREQ(info.GetVendor(), c.vendor) << c.what;
    }
}

TEST(ProcessorInfo, SetsTheFeatureBitsOfLeafOneAndThe3DNowLeaf)
{
    const uint32_t all = kTsc | kCmov | kPat | kMmx | kSse | kSse2;
    struct Case {
        const char* what;
        uint32_t edx1;
        bool extended;
        uint32_t highestExtended, edxExtended;
        unsigned features;
    } cases[] = {
        {"every leaf-one feature", all, false, 0, 0, 0x5F},
        {"the check's four only", kTsc | kCmov | kPat | kMmx, false, 0, 0, 0x47},
        {"3DNow! below a higher extended leaf", all, true, 0x80000001u, 1u << 31, 0x7F},
        {"highest extended leaf 0x80000000", all, true, 0x80000000u, 1u << 31, 0x5F},
        {"extended leaf without the bit", all, true, 0x80000008u, 0x7FFFFFFFu, 0x5F},
        {"SSE2 alone", kSse2, false, 0, 0, 0x10},
    };
    for (const Case& c : cases) {
        TableCpuid cpu = Machine("AuthenticAMD", kFamily6, 1, c.edx1, 1);
        if (c.extended) {
            plat::CpuidRegisters highest, leaf;
            highest.eax = c.highestExtended;
            leaf.edx = c.edxExtended;
            cpu.leaves[0x80000000u] = highest;
            cpu.leaves[0x80000001u] = leaf;
        }
        ProcessorInfo info(cpu);
        EXPECT_EQ(unsigned{info.Query().GetFeatures()}, c.features) << c.what;
        EXPECT_EQ(info.Has3DNow(), (c.features & ProcessorInfo::k3DNow) != 0) << c.what;
    }
}

TEST(ProcessorInfo, FillsOnceAndAsksNothingOnTheSecondQuery)
{
    TableCpuid cpu = Machine("GenuineIntel", kFamily15, 2, kTsc | kHtt, 4);
    ProcessorInfo info(cpu);
    EXPECT_FALSE(info.IsFilled());
    info.Query();
    EXPECT_TRUE(info.IsFilled());
    const int asked = cpu.queries;
    EXPECT_GT(asked, 0);
    cpu.leaves.clear(); // a second fill would now find no processor
    cpu.count = 64;
    info.Query();
    EXPECT_EQ(cpu.queries, asked);
    EXPECT_EQ(unsigned{info.GetFeatures()}, unsigned{ProcessorInfo::kTsc});
    EXPECT_EQ(info.GetPackages(), 2);
    EXPECT_EQ(info.GetLogicalProcessors(), 4);
}

TEST(ProcessorInfo, WithoutTheInstructionTheShellRefusesToStart)
{
    TableCpuid cpu;
    cpu.count = 2;
    ProcessorInfo info(cpu);
    EXPECT_FALSE(info.HasTsc());
    EXPECT_FALSE(info.HasHyperThreading());
    EXPECT_EQ(info.GetLogicalPerPackage(), 1);
    info.Query();
    EXPECT_EQ(info.GetFeatures(), 0);
    EXPECT_EQ(info.GetPackages(), 2);
    EXPECT_EQ(info.GetLogicalProcessors(), 2);
    EXPECT_STREQ(info.GetVendor(), "Generic_x86");

    ProcessorCpuInfo shellInfo(cpu);
    const int asked = cpu.queries; // filled as it is made
    EXPECT_EQ(shellInfo.GetDescription(), "processor Generic_x86: 2 packages, 2 logical processors, features 0x00");
    EXPECT_EQ(shellInfo.GetFeatures(), 0u);
    EXPECT_EQ(cpu.queries, asked);

    GetAssertContext().SetDialog(AnswerContinue);
    ChooseGameParts();
    auto* api = new CQuellarAPI();
    api->SetCpuFeatures(shellInfo.GetFeatures());
    InitResult result;
    EXPECT_FALSE(api->CheckCPU(result));
    EXPECT_STREQ(result.Message(), "Engine error: CPU not compatible");
    TableCpuid capable = Machine("GenuineIntel", kFamily6, 1, kTsc | kCmov | kPat | kMmx, 1);
    api->SetCpuFeatures(ProcessorCpuInfo(capable).GetFeatures());
    EXPECT_TRUE(api->CheckCPU(result));
    delete api;
    GetAssertContext().SetDialog(nullptr);
}

TEST(ProcessorInfo, TheVendorBufferIsClearedOnEachFill)
{
    TableCpuid longer = Machine("GenuineIntel", kFamily6, 1, 0, 1);
    TableCpuid shorter = Machine("ABC\0\0\0\0\0\0\0\0\0", kFamily6, 1, 0, 1);
    ProcessorInfo first(longer);
    EXPECT_STREQ(first.Query().GetVendor(), "GenuineIntel");
    ProcessorInfo second(shorter);
    EXPECT_STREQ(second.Query().GetVendor(), "ABC");
    EXPECT_EQ(std::string(second.GetVendor(), 13), std::string("ABC\0\0\0\0\0\0\0\0\0\0", 13));
}

TEST(ProcessorInfo, TheMachineAnswersOnX86)
{
    plat::ICpuid& machine = plat::GetMachineCpuid();
    EXPECT_GE(machine.GetProcessorCount(), 1u);
#if defined(__x86_64__)
    // Every 64-bit x86 processor has these four.
    ProcessorInfo info;
    EXPECT_TRUE(IsCpuCompatible(info.Query().GetFeatures()));
    EXPECT_GE(info.GetLogicalProcessors(), 1);
    EXPECT_EQ(std::strlen(info.GetVendor()), 12u);
#endif
}

} // namespace processor_info_test
