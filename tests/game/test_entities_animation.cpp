// The root's animation services on the three-node model of the slot tests:
// an animation played in slot 0 from its first frame, and a phase of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Entities/BoneFollower.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/DbexWriter.h"
#include "models/anim_writer.h"
#include "models/slots_fixture.h"
#include "support/identity.h"
#include "support/log_capture.h"

namespace {

// A template cache whose only rows are Animation rows of these object names
// (an empty name: the row's Preload flag is set and its object "row").
bool WriteAnimationRows(const std::map<int, std::string>& objects, std::vector<uint8_t>& cache)
{
    DbexWriter writer;
    for (const TableInfo* table : TemplateListSet::Tables) {
        writer.BeginTable(*table);
        std::map<int, std::string> rows = {{-1, "row"}};
        if (std::string(table->Name) == "Animation")
            rows.insert(objects.begin(), objects.end());
        for (const auto& [id, object] : rows) {
            writer.WriteInt(id);
            for (int column = 1; column < table->ColumnCount; ++column) {
                const std::string name = table->ColumnNames[column];
                switch (table->CacheTypes[column]) {
                case DBEX_STRING:
                    writer.WriteString(name == "Object" && !object.empty() ? object.c_str() : "row");
                    break;
                case DBEX_FLOAT:
                    writer.WriteFloat(0.0f);
                    break;
                case DBEX_BOOLEAN:
                    writer.WriteBool(name == "Preload" && id != -1 && object.empty());
                    break;
                default:
                    writer.WriteInt(0);
                    break;
                }
            }
        }
    }
    return writer.Finish("anims", cache);
}

class EntityAnimation : public qlr_test::SlotsTest {
protected:
    void SetUp() override
    {
        SlotsTest::SetUp();
        root = new GameEntityClass(context, "GameEntity", GameEntityClass::NATIVE_SIZE, nullptr);
        entity = static_cast<game::GameEntity*>(static_cast<qlr::Entity*>(root->New(nullptr)));
        ASSERT_NE(entity, nullptr);
    }
    void TearDown() override
    {
        if (entity) {
            entity->SetObject(nullptr, nullptr);
            root->Delete(entity);
        }
        delete root;
        SlotsTest::TearDown();
    }
    GameEntityClass* root = nullptr;
    game::GameEntity* entity = nullptr;
};

TEST_F(EntityAnimation, PlaysInSlotZeroFromItsFirstFrameAndTakesAPhase)
{
    qlr::Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {10, At(1, 0, 0)}}}});
    EXPECT_EQ(entity->PlayAnimation(walk), nullptr) << "no animated instance yet";
    entity->SetAnimPhase(walk, 0.5f); // nothing to set
    ASSERT_TRUE(entity->SetObject(object, ""));
    auto* shown = qlr::MeshObjectAnimatedInstance::SafeCast(entity->GetInstance());
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(identity::SerialOf(walk), 0u);
    EXPECT_EQ(identity::SerialOf(entity->PlayAnimation(walk)), identity::SerialOf(walk));
    const qlr::AnimSlot* slot = shown->FindAnimSlot(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(identity::SerialOf(slot->animation), identity::SerialOf(walk));
    EXPECT_EQ(slot->fps, 30.0f);
    EXPECT_EQ(shown->GetAnimSlotFrame(0), 0.0f);
    entity->SetAnimPhase(walk, 0.5f);
    EXPECT_FLOAT_EQ(shown->GetAnimSlotFrame(0), static_cast<float>(walk->GetNumFrames() - 1) * 0.5f);
    entity->SetAnimPhase(walk, 1.0f);
    EXPECT_FLOAT_EQ(shown->GetAnimSlotFrame(0), static_cast<float>(walk->GetNumFrames() - 1));
}

// A cutscene plays a unit's mesh animation once in slot 0 at its rate,
// advances it by the time given and sets it to a frame.
TEST_F(EntityAnimation, AUnitsCutsceneAnimationPlaysOnceAdvancesAndTakesAFrame)
{
    qlr::Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {10, At(1, 0, 0)}}}});
    auto unit = std::make_unique<game::Unit>(nullptr, nullptr);
    const game::Unit::PlacementTrack track;
    EXPECT_FALSE(unit->PlayAnimation(track, walk, 10.0f, 0.0f, 0.0f)) << "no animated mesh";
    EXPECT_EQ(unit->AdvanceAnimation(track, walk, 0.0f, 0.1f), -1.0f);
    unit->SetAnimationTime(track, walk, 2.0f); // nothing to set

    ASSERT_TRUE(unit->SetObject(object, ""));
    auto* shown = qlr::MeshObjectAnimatedInstance::SafeCast(unit->GetInstance());
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->IsFlagSet(game::Unit::AnimatedByCutscene));
    EXPECT_TRUE(unit->PlayAnimation(track, walk, 10.0f, 0.0f, 0.0f));
    const qlr::AnimSlot* slot = shown->FindAnimSlot(0);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(identity::SerialOf(walk), 0u);
    EXPECT_EQ(identity::SerialOf(slot->animation), identity::SerialOf(walk));
    EXPECT_EQ(slot->fps, 10.0f);
    EXPECT_EQ(slot->flags & (qlr::AF_ONCE | qlr::AF_RESET | qlr::AF_BLENDOUT), qlr::AF_ONCE | qlr::AF_RESET);
    EXPECT_TRUE(shown->IsFlagSet(game::Unit::AnimatedByCutscene));
    EXPECT_NE(unit->AdvanceAnimation(track, walk, 0.0f, 0.5f), -1.0f);
    EXPECT_FLOAT_EQ(shown->GetAnimSlotFrame(0), 5.0f);
    unit->SetAnimationTime(track, walk, 2.0f);
    EXPECT_FLOAT_EQ(shown->GetAnimSlotFrame(0), 2.0f);
    // With a blend-out time the slot empties itself at its end.
    EXPECT_TRUE(unit->PlayAnimation(track, walk, 10.0f, 0.1f, 0.25f));
    slot = shown->FindAnimSlot(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->flags & (qlr::AF_ONCE | qlr::AF_RESET | qlr::AF_BLENDOUT),
              qlr::AF_ONCE | qlr::AF_RESET | qlr::AF_BLENDOUT);
    unit->SetObject(nullptr, nullptr);
}

// Any game entity a cutscene moves plays the cutscene's animation as a
// unit does; no animation clears the slot and the cutscene's mark.
TEST_F(EntityAnimation, AnEntitysCutsceneAnimationIsClearedByNone)
{
    qlr::Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {10, At(1, 0, 0)}}}});
    const game::GameEntity::PlacementTrack track;
    ASSERT_TRUE(entity->SetObject(object, ""));
    auto* shown = qlr::MeshObjectAnimatedInstance::SafeCast(entity->GetInstance());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(entity->PlayAnimation(track, walk, 10.0f, 0.0f, 0.0f));
    ASSERT_NE(shown->FindAnimSlot(0), nullptr);
    ASSERT_NE(identity::SerialOf(walk), 0u);
    EXPECT_EQ(identity::SerialOf(shown->FindAnimSlot(0)->animation), identity::SerialOf(walk));
    EXPECT_TRUE(shown->IsFlagSet(game::GameEntity::AnimatedByCutscene));
    EXPECT_NE(entity->AdvanceAnimation(track, walk, 0.3f, 0.4f), -1.0f);
    EXPECT_FLOAT_EQ(shown->GetAnimSlotFrame(0), 4.0f);

    EXPECT_TRUE(entity->PlayAnimation(track, nullptr, 30.0f, 0.0f, 0.0f));
    const qlr::AnimSlot* slot = shown->FindAnimSlot(0);
    EXPECT_TRUE(!slot || !slot->animation);
    EXPECT_FALSE(shown->IsFlagSet(game::GameEntity::AnimatedByCutscene));
}

TEST_F(EntityAnimation, PlaysTheAnimationResourceOfAName)
{
    anim_writer::Channel spine;
    spine.name = "Spine";
    spine.transBase = 1.0f;
    spine.transRange = 4.0f;
    spine.rotBase = -1.0f;
    spine.rotRange = 2.0f;
    spine.frames = 12;
    spine.trans = anim_writer::Keys({{0, 0, 0, 0}, {11, 65535, 0, 65535}});
    spine.rot = anim_writer::Keys({{0, 32768, 32768, 32768, 65535}, {11, 32768, 32768, 32768, 65535}});
    WriteBytes("anm/walk.anm", anim_writer::File({spine}));
    Manager();
    EXPECT_EQ(entity->SetAnimation("anm/walk.anm"), nullptr) << "no animated instance yet";
    ASSERT_TRUE(entity->SetObject(object, ""));
    EXPECT_EQ(entity->SetAnimation(nullptr), nullptr);
    EXPECT_EQ(entity->SetAnimation("anm/none.anm"), nullptr);
    qlr::Animation* walk = entity->SetAnimation("anm/walk.anm");
    ASSERT_NE(walk, nullptr) << LogText();
    EXPECT_EQ(walk->GetNumFrames(), 12u);
    auto* shown = qlr::MeshObjectAnimatedInstance::SafeCast(entity->GetInstance());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(identity::SerialOf(shown->FindAnimSlot(0)->animation), identity::SerialOf(walk));
    EXPECT_EQ(shown->GetAnimSlotFrame(0), 0.0f);
}

TEST_F(EntityAnimation, PlaysTheAnimationOfASessionPreloadEntry)
{
    anim_writer::Channel spine;
    spine.name = "Spine";
    spine.transRange = 1.0f;
    spine.rotBase = -1.0f;
    spine.rotRange = 2.0f;
    spine.frames = 8;
    spine.trans = anim_writer::Keys({{0, 0, 0, 0}, {7, 65535, 0, 0}});
    spine.rot = anim_writer::Keys({{0, 32768, 32768, 32768, 65535}, {7, 32768, 32768, 32768, 65535}});
    WriteBytes("anm/gear.anm", anim_writer::File({spine}));
    Manager();
    PreloadInfo gearEntry(7, "anm/gear.anm");
    gearEntry.Load(false);
    EXPECT_TRUE(gearEntry.IsLoaded()) << "loaded in the background and kept";
    ASSERT_TRUE(FinishLoads(1));
    std::vector<uint8_t> cache;
    // Row 1 is to be loaded with the session but names no loadable object;
    // row 2 is loaded on use only.
    ASSERT_TRUE(WriteAnimationRows({{1, ""}, {2, "anm/gear.anm"}}, cache));
    DataTemplateStore store("", cache.data(), cache.size(), "anims");
    SessionTables& tables = GetSessionTables();
    LogCapture seam;
    tables.PreloadSession(&store);
    tables.PreloadSession(&store);
    EXPECT_EQ(tables.GetAnimationPreloadCount(), 2u) << "a second session keeps one entry a row";
    ASSERT_NE(tables.FindAnimationPreload(1), nullptr);
    ASSERT_NE(tables.FindAnimationPreload(2), nullptr);
    EXPECT_EQ(tables.FindAnimationPreload(3), nullptr);
    EXPECT_FALSE(tables.FindAnimationPreload(1)->IsLoaded()) << "its fetch failed: tried again on use";
    EXPECT_NE(std::find(seam.lines.begin(), seam.lines.end(), "3 !!! PreloadInfo Object failed: \"row\""),
              seam.lines.end());
    EXPECT_FALSE(tables.FindAnimationPreload(2)->IsLoaded());

    EXPECT_EQ(entity->SetAnimationFromPreload(2), nullptr) << "no animated instance yet";
    ASSERT_TRUE(entity->SetObject(object, ""));
    EXPECT_EQ(entity->SetAnimationFromPreload(3), nullptr) << "no such row";
    auto* shown = qlr::MeshObjectAnimatedInstance::SafeCast(entity->GetInstance());
    ASSERT_NE(shown, nullptr);
    qlr::Animation* gear = entity->SetAnimationFromPreload(2);
    ASSERT_NE(gear, nullptr) << LogText();
    EXPECT_EQ(gear->GetNumFrames(), 8u);
    EXPECT_EQ(identity::SerialOf(shown->FindAnimSlot(0)->animation), identity::SerialOf(gear));
    EXPECT_FALSE(tables.FindAnimationPreload(2)->IsLoaded()) << "fetched on use, not kept";
    entity->SetAnimPhase(gear, 0.5f);
    EXPECT_FLOAT_EQ(shown->GetAnimSlotFrame(0), 3.5f);
    EXPECT_EQ(entity->SetAnimationFromPreload(1), nullptr) << "nothing to play";
    qlr::Animation* kept = gearEntry.GetAnimation();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetNumFrames(), 8u);
    kept->Release();
    entity->SetObject(nullptr, nullptr);
    tables.FreeSessionPreloads();
    EXPECT_EQ(tables.GetAnimationPreloadCount(), 0u);
    EXPECT_EQ(tables.FindAnimationPreload(1), nullptr);
}

TEST_F(EntityAnimation, AMaterialRemapShowsACopyOfTheDefaultSkin)
{
    entity->RemapMaterial("wood", "metal"); // no instance: nothing
    ASSERT_TRUE(entity->SetObject(object, ""));
    const qlr::VObjectSkinDef* original = object->GetDefaultSkin();
    ASSERT_TRUE(original && original->GetNumMaterials() > 0);
    const std::string first = original->GetMaterialName(0);
    const std::string other = first == "glass" ? "metal" : "glass";
    entity->RemapMaterial(first.c_str(), other.c_str());
    const qlr::VObjectSkin* shown = object->GetSkin(entity->GetInstance()->GetSkinIndex());
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->GetDef().GetMaterialName(0), other.c_str());
    EXPECT_EQ(object->GetDefaultSkin()->GetMaterialName(0), first) << "the default skin stays";
}

TEST_F(EntityAnimation, APlacementFollowsItsBone)
{
    ASSERT_TRUE(entity->SetObject(object, ""));
    auto* shown = qlr::MeshObjectAnimatedInstance::SafeCast(entity->GetInstance());
    ASSERT_NE(shown, nullptr);
    shown->Update(entity);
    qlr::Matrix43 placement(true);
    placement.m[3] = qlr::Vector3(5.0f, 0.0f, 2.0f);
    const BoneFollower follower(shown);
    auto near = [](const qlr::Vector3& a, const qlr::Vector3& b) {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    };
    // In the bind pose the placement stays where it is.
    EXPECT_TRUE(near(follower.Transform(1, placement).m[3], placement.m[3]));
    // The bone moved by (0, 3, 0): the placement moves with it.
    shown->GetNodeTransform(1).m[3] += qlr::Vector3(0.0f, 3.0f, 0.0f);
    EXPECT_TRUE(near(follower.Transform(1, placement).m[3], qlr::Vector3(5.0f, 3.0f, 2.0f)));
    // No such node, or no instance: unchanged.
    EXPECT_TRUE(near(follower.Transform(500, placement).m[3], placement.m[3]));
    EXPECT_TRUE(near(BoneFollower().Transform(1, placement).m[3], placement.m[3]));
}

} // namespace
