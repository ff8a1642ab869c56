// The entity template descriptors: what a template's rows give (mount
// points and their items, equipment in mount order, hit and repair zones,
// dust emitters, default style) and the bone tables of the templates whose
// model bones the code drives.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "common/qlr_staticbuffer.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animationsystem.h"
#include "support/resource_fixture.h"
#include "template_cache.h"

namespace {

constexpr const char* kDescriptorCacheId = "descriptor-rows";

using game::EntityTemplateDescriptor;
using game::GetTemplateDescriptor;

// Template 617: styles 11 (default) and 12; mount points 70 (sort 3), 71
// and 72 (sort 1); item 501 allowed by 70 and 71. Its equipment rows are
// listed by style 11 first, so an order by style or by reading would not
// be the mount order. Template 618 has the dummy default style and the
// other repair zone.
std::map<std::string, Rows> DescriptorTables()
{
    return {
        {"Entity", {{1, {}}, {2, {}}, {4, {}}, {5828, {}}, {617, {{"DefaultStyle", 11}}}, {618, {}}}},
        {"EntityStyle", {{11, {{"Entity", 617}}}, {12, {{"Entity", 617}}}}},
        {"ItemSort", {{1, {}}, {3, {}}}},
        {"MountPoint", {{70, {{"ItemSort", 3}}}, {71, {{"ItemSort", 1}}}, {72, {{"ItemSort", 1}}}}},
        {"EntityMountPoint",
         {{1, {{"Entity", 617}, {"MountPoint", 70}}},
          {2, {{"Entity", 617}, {"MountPoint", 71}}},
          {3, {{"Entity", 617}, {"MountPoint", 72}}}}},
        {"Item", {{500, {}}, {501, {}}, {502, {}}}},
        {"ItemMountPoint",
         {{1, {{"Item", 500}, {"MountPoint", 70}}},
          {2, {{"Item", 501}, {"MountPoint", 70}}},
          {3, {{"Item", 501}, {"MountPoint", 71}}},
          {4, {{"Item", 502}, {"MountPoint", 72}}}}},
        {"EntityEquipment",
         {{40, {{"EntityStyle", 11}, {"MountPoint", 70}, {"Item", 500}}},
          {35, {{"EntityStyle", 11}, {"MountPoint", 72}, {"Item", 502}}},
          {20, {{"EntityStyle", 11}, {"MountPoint", 70}, {"Item", 501}}},
          {31, {{"EntityStyle", 12}, {"MountPoint", 71}, {"Item", 501}}}}},
        {"RepairZone", {{90, {{"Entity", 617}}}, {91, {{"Entity", 618}}}}},
        {"HitZone", {{200, {{"RepairZone", 90}}}, {201, {{"RepairZone", 91}}}, {202, {{"RepairZone", 90}}}}},
        {"EntityDust",
         {{300,
           {{"Entity", 617}, {"OX", 1.0f}, {"OY", 2.0f}, {"OZ", 3.0f}, {"AX", 4.0f}, {"AY", 5.0f}, {"AZ", 6.0f}}}}},
    };
}

template <class Row> std::vector<int> IdsOf(const std::vector<const Row*>& rows)
{
    std::vector<int> ids;
    for (const Row* row : rows)
        ids.push_back(row ? row->ID : -2);
    return ids;
}

class DescriptorTest : public resource_fixture::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        EntityTemplateDescriptor::ForgetAll();
        cache = TemplateCache(DescriptorTables(), kDescriptorCacheId);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), kDescriptorCacheId);
        ASSERT_EQ(store->Result, 0);
    }
    void TearDown() override
    {
        EntityTemplateDescriptor::ForgetAll();
        store.reset();
        ResourceTest::TearDown();
    }

    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
};

TEST_F(DescriptorTest, ATemplatesRowsGiveItsMountsEquipmentZonesAndDust)
{
    const EntityTemplateDescriptor* descriptor = GetTemplateDescriptor(617);
    ASSERT_NE(descriptor, nullptr);
    ASSERT_NE(descriptor->GetEntityTemplate(), nullptr);
    ASSERT_NE(descriptor->GetDefaultStyleRow(), nullptr);
    EXPECT_EQ(descriptor->GetDefaultStyleRow()->ID, 11);
    ASSERT_NE(descriptor->GetDefaultStyle(), nullptr);
    EXPECT_EQ(descriptor->GetDefaultStyle()->id, 11);

    EXPECT_EQ(descriptor->GetMountPointIds(), (std::vector<int>{70, 71, 72}));
    EXPECT_EQ(descriptor->GetMountItemIds(), (std::vector<int>{500, 501, 502})) << "501 is allowed twice, kept once";
    ASSERT_EQ(descriptor->GetSlots().size(), 3u);
    EXPECT_EQ(descriptor->GetSlots()[1].allowedItems, (std::vector<int>{501}));

    // Sort 1 before sort 3; rows of one sort by their id.
    EXPECT_EQ(IdsOf(descriptor->GetEquipment()), (std::vector<int>{31, 35, 20, 40}));
    EXPECT_EQ(IdsOf(descriptor->GetRepairZones()), (std::vector<int>{90}));
    EXPECT_EQ(IdsOf(descriptor->GetHitZones()), (std::vector<int>{200, 202}));

    ASSERT_EQ(descriptor->GetDustEmitters().size(), 1u);
    const EntityTemplateDescriptor::DustEmitter& dust = descriptor->GetDustEmitters()[0];
    ASSERT_NE(dust.row, nullptr);
    EXPECT_EQ(dust.row->ID, 300);
    EXPECT_EQ(dust.direction, qlr::Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(dust.position, qlr::Vector3(1.0f, 2.0f, 3.0f));
    for (std::int32_t value : descriptor->GetKindValues())
        EXPECT_EQ(value, -1);
    EXPECT_TRUE(descriptor->GetBones().empty()) << "617 has no bone table";
}

TEST_F(DescriptorTest, AMissingRowOrTheDummyStyleGivesEmptyListsAndIsSaidOnce)
{
    const EntityTemplateDescriptor* plain = GetTemplateDescriptor(618);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetDefaultStyleRow(), nullptr) << "the dummy style is none";
    EXPECT_EQ(plain->GetDefaultStyle(), nullptr);
    EXPECT_EQ(IdsOf(plain->GetRepairZones()), (std::vector<int>{91}));
    EXPECT_EQ(IdsOf(plain->GetHitZones()), (std::vector<int>{201}));

    resource_fixture::TakeLog();
    for (int pass = 0; pass < 2; ++pass) {
        const EntityTemplateDescriptor* missing = GetTemplateDescriptor(999);
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->GetEntityTemplate(), nullptr);
        EXPECT_TRUE(missing->GetMountPointIds().empty());
        EXPECT_TRUE(missing->GetMountItemIds().empty());
        EXPECT_TRUE(missing->GetEquipment().empty());
        EXPECT_TRUE(missing->GetHitZones().empty());
        EXPECT_TRUE(missing->GetRepairZones().empty());
        EXPECT_TRUE(missing->GetDustEmitters().empty());
        EXPECT_TRUE(missing->GetBones().empty());
        EXPECT_EQ(missing->GetDefaultArmour(), nullptr);
        EXPECT_EQ(missing->GetStyle(11), nullptr);
        for (std::int32_t value : missing->GetKindValues())
            EXPECT_EQ(value, -1);
    }
    int said = 0;
    for (const std::string& line : resource_fixture::TakeLog())
        said += line.find("No Entity row 999") != std::string::npos;
    EXPECT_EQ(said, 1) << "the descriptor is made once and kept";

    EXPECT_EQ(GetTemplateDescriptor(-1), nullptr);
    store.reset();
    EXPECT_EQ(GetTemplateDescriptor(617), nullptr) << "no store, no descriptor";
}

TEST_F(DescriptorTest, TheBoneTablesOfRoriduRizirTurretAndUav)
{
    struct Case {
        int templateId;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {1,
         {"Ror_steering_0", "Ror_steering_1", "Ror_steering_2", "Ror_steering_3", "Ror_steering_4",
          "Ror_steering_5", "Ror_suspension_0", "Ror_suspension_1", "Ror_suspension_2", "Ror_suspension_3",
          "Ror_suspension_4", "Ror_suspension_5", "Ror_gunshaft_door1", "Ror_gunshaft_door2", "Ror_pilot",
          "Ror_fix"}},
        {2,
         {"riz_cocpit", "riz_gun_l", "riz_gun_r", "riz_thurster", "riz_gcase3_l", "riz_gcase3_r", "hok_fix",
          "hok_middle", "riz_pilot"}},
        {4, {"gd_tripod_guns", "gd_tripod_rot"}},
        {5828, {"uav_rot_cw", "uav_rot_ccw", "uav_fix"}},
    };
    // Every bone but "Ror_fix" gets an index of its own, listed backwards
    // so that the registry's order is not the table's.
    std::vector<std::pair<std::string, int>> indexed;
    int next = 5;
    for (const Case& c : cases)
        for (const std::string& name : c.names)
            if (name != "Ror_fix")
                indexed.emplace_back(name, next++);
    std::string skeleton = "<skeletons><skeleton name='units'>";
    for (auto it = indexed.rbegin(); it != indexed.rend(); ++it)
        skeleton += "<bone name='" + it->first + "' index='" + std::to_string(it->second) + "'/>";
    WriteData("anm/skeletons.xml", skeleton + "</skeleton></skeletons>");
    qlr::StaticBuffer* const savedPool = qlr::g_pStatic;
    const std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::g_pStatic = pool.get();
    struct RestorePool {
        qlr::StaticBuffer* saved;
        ~RestorePool() { qlr::g_pStatic = saved; }
    } restorePool{savedPool};
    {
        qlr::AnimationSystem animation;
        animation.SetCurrent();
        ASSERT_TRUE(animation.LoadSkeletons("anm/skeletons.xml"));

        auto indexOf = [&](const std::string& name) {
            for (const auto& [bone, index] : indexed)
                if (bone == name)
                    return index;
            return -1;
        };
        for (const Case& c : cases) {
            const EntityTemplateDescriptor* descriptor = GetTemplateDescriptor(c.templateId);
            ASSERT_NE(descriptor, nullptr) << c.templateId;
            std::vector<std::int32_t> expected;
            for (const std::string& name : c.names)
                expected.push_back(indexOf(name));
            EXPECT_EQ(descriptor->GetBones(), expected) << c.templateId;
            EXPECT_EQ(descriptor->GetBone(c.names.size()), -1) << c.templateId << ": past the table";
        }
        EntityTemplateDescriptor::ForgetAll();
    }
}

} // namespace
