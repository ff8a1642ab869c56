// The scripts' custom game objects with their owners, and the framework's
// script singletons (campaign, tele-control) and multiplayer lists.
#include <gtest/gtest.h>

#include "ZeveDed/Bridge/CustomGameObject.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/VHCampaign.h"
#include "ZeveDed/Shell/VHCampaignClass.h"
#include "bridge_fixture.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

using namespace bridge_test;

namespace {

constexpr qlr::uint SAVE = qlr::MakeTypeCode('S', 'A', 'V', 'E');
constexpr qlr::uint INST = qlr::MakeTypeCode('I', 'N', 'S', 'T');

// Makes the stored instances again in the module and reads them back.
class Reader : public qlr::SerializeInputAdapter {
public:
    Reader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, qlr::ScriptModule* module)
        : qlr::SerializeInputAdapter(SAVE, 1, 0, stream, pool), m_module(module)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        qlr::Instance* instance = type == INST && className ? m_module->New(className, false, nullptr) : nullptr;
        if (instance)
            made.push_back(instance);
        return instance;
    }
    void RestoreObject(void* object, qlr::uint, const char*) override
    {
        if (object)
            static_cast<qlr::Instance*>(object)->Serialize(*this);
    }
    std::vector<qlr::Instance*> made;

private:
    qlr::ScriptModule* m_module;
};

class CustomObjects : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        Framework::DeclareGameModuleClasses(context);
        ASSERT_TRUE(LoadAndBind("class VHCampaign\n{\n}\n"
                                "class Campaign extends VHCampaign\n{\n    int first;\n}\n"
                                "class Chapter extends Campaign\n{\n    int page;\n}\nCampaign campaign;\n"
                                "Campaign InitCampaign(int first)\n{\n    campaign = new Campaign;\n"
                                "    campaign.first = first;\n    return campaign;\n}\n"
                                "Campaign none;\nCampaign InitTeleControl()\n{\n    return none;\n}\n"
                                "int lobbies;\nvoid InitMultiPlayerLobby()\n{\n    lobbies = lobbies + 1;\n}\n"
                                "int gone;\nclass Crate extends CustomGameObject\n{\n    int weight;\n"
                                "    void ~Crate()\n    {\n        gone = gone + 1;\n    }\n}\n"
                                "int owner;\nvoid Attach(Crate c, int kind)\n{\n    c.SetOwner(kind);\n"
                                "    owner = c.GetOwner();\n}\n"))
            << LogText();
        SetGame(&game);
        framework.m_gameModule = context;
    }
    CustomGameObject* NewCrate() { return dynamic_cast<CustomGameObject*>(context->New("Crate", true, nullptr)); }
    void Attach(CustomGameObject* crate, int kind)
    {
        ASSERT_NE(context->CallFunction("Attach", static_cast<qlr::Instance*>(crate), kind), nullptr);
    }

    StateGame game;
    Framework framework{nullptr};
};

TEST_F(CustomObjects, OwnerIsSetOnceAndLeftOnDestruction)
{
    CustomGameObject* world = NewCrate();
    CustomGameObject* none = NewCrate();
    CustomGameObject* orphan = NewCrate();
    ASSERT_TRUE(world && none && orphan);
    EXPECT_EQ(world->GetOwner(), 0);
    Attach(world, 1);
    EXPECT_EQ(IntOf("owner"), 1);
    EXPECT_TRUE(game.worldObjects.Contains(world));
    // A second SetOwner is ignored.
    Attach(world, 2);
    EXPECT_EQ(IntOf("owner"), 1);
    // Kind 2 without a campaign object: kept, nothing attached, and a later
    // kind 1 is ignored.
    Attach(orphan, 2);
    Attach(orphan, 1);
    EXPECT_EQ(orphan->GetOwner(), 2);
    EXPECT_EQ(game.worldObjects.Count(), 1u);
    // Destroying one never attached touches no set; an attached one leaves.
    none->Delete();
    EXPECT_EQ(game.worldObjects.Count(), 1u);
    orphan->Delete();
    world->Delete();
    EXPECT_EQ(game.worldObjects.Count(), 0u);
}

TEST_F(CustomObjects, CampaignOwnerNeedsTheCampaignObject)
{
    ASSERT_TRUE(framework.InitCampaign());
    ASSERT_NE(GetCampaign(), nullptr);
    // No game manager: the second campaign is not set.
    EXPECT_EQ(GetCampaign()->GetIVariable("first")->GetInt(), 1);
    CustomGameObject* crate = NewCrate();
    Attach(crate, 2);
    EXPECT_TRUE(framework.GetCampaignCustomObjects()->Contains(crate));
    crate->Delete();
    EXPECT_EQ(framework.GetCampaignCustomObjects()->Count(), 0u);
    framework.ReleaseCampaign();
    EXPECT_EQ(GetCampaign(), nullptr);
    EXPECT_EQ(framework.GetCampaignCustomObjects(), nullptr);
}

TEST_F(CustomObjects, EveryClassUnderTheCampaignBuildsTheCampaignsNativePart)
{
    // The class objects the compiler made for a class derived once and one
    // derived twice are the campaign's kind, with its native size.
    for (const char* name : {"VHCampaign", "Campaign", "Chapter"}) {
        qlr::Class* cls = context->FindClass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_NE(dynamic_cast<VHCampaignClass*>(cls), nullptr) << name;
        EXPECT_EQ(cls->GetNativeSize(), sizeof(VHCampaign)) << name;
    }
    qlr::Instance* chapter = context->New("Chapter", true, nullptr);
    auto* native = dynamic_cast<VHCampaign*>(chapter);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetObjectCount(), 0u);
    EXPECT_TRUE(native->DeleteObjects()) << "nothing to delete";
    // The script's members lie past the native part, untouched by it.
    chapter->GetIVariable("first")->SetInt(4);
    chapter->GetIVariable("page")->SetInt(7);
    EXPECT_EQ(chapter->GetIVariable("first")->GetInt(), 4);
    EXPECT_EQ(chapter->GetIVariable("page")->GetInt(), 7);
    chapter->Delete();
}

TEST_F(CustomObjects, DeletingTheCampaignDeletesItsObjects)
{
    ASSERT_TRUE(framework.InitCampaign());
    auto* campaign = dynamic_cast<VHCampaign*>(GetCampaign());
    ASSERT_NE(campaign, nullptr);
    CustomGameObject* first = NewCrate();
    CustomGameObject* second = NewCrate();
    CustomGameObject* world = NewCrate();
    Attach(first, 2);
    Attach(second, 2);
    Attach(world, 1);
    ASSERT_EQ(campaign->GetObjectCount(), 2u);
    EXPECT_EQ(campaign->GetObject(0), first);
    EXPECT_EQ(campaign->GetObject(1), second);
    // Let go of by the framework first: the objects' own leaving reaches
    // no set then, and the campaign still empties.
    framework.ReleaseCampaign();
    qlr::Instance* gone = GetCampaign();
    EXPECT_EQ(gone, nullptr);
    campaign->Delete();
    EXPECT_EQ(IntOf("gone"), 2) << "both campaign objects, not the world's";
    EXPECT_TRUE(game.worldObjects.Contains(world));
    world->Delete();
}

TEST_F(CustomObjects, LoadingAttachesAgainOnce)
{
    CustomGameObject* crate = NewCrate();
    crate->GetIVariable("weight")->SetInt(9);
    Attach(crate, 1);
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(SAVE, 1, 0, &stream);
        out.BeginObject(INST, "Crate", crate);
        crate->Serialize(out);
        out.EndObject();
        ASSERT_TRUE(out.Close());
    }
    crate->Delete();
    ASSERT_EQ(game.worldObjects.Count(), 0u);
    buffer.Seek(0);
    qlr::SerializeFactory::Register("Crate", [](qlr::uint, const char*) -> void* { return nullptr; });
    qlr::ScriptContext::m_pDeserializeModule = context;
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> readPool(qlr::CreateStaticBuffer(1 << 16, 0));
    Reader reader(&input, readPool.get(), context);
    ASSERT_TRUE(reader.IsValid());
    reader.CreateAllObjects();
    reader.RestoreAllObjects();
    qlr::SerializeFactory::Clear();
    qlr::ScriptContext::m_pDeserializeModule = nullptr;
    ASSERT_EQ(reader.made.size(), 1u);
    auto* loaded = dynamic_cast<CustomGameObject*>(reader.made[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetOwner(), 1);
    EXPECT_EQ(loaded->GetIVariable("weight")->GetInt(), 9);
    EXPECT_EQ(game.worldObjects.Count(), 1u);
    EXPECT_TRUE(game.worldObjects.Contains(loaded));
    loaded->Delete();
}

TEST_F(CustomObjects, SingletonsAndLobby)
{
    // A function that answers null, and one that is missing: no object.
    EXPECT_FALSE(framework.InitTeleControl());
    EXPECT_EQ(GetTeleControl(), nullptr);
    framework.AddMode("Skirmish");
    framework.AddArena("Reef", "worlds/reef.ent");
    EXPECT_TRUE(framework.InitMultiplayerLobby());
    EXPECT_TRUE(framework.GetModes().empty());
    EXPECT_TRUE(framework.GetArenas().empty());
    EXPECT_EQ(IntOf("lobbies"), 1);
    framework.m_gameModule = nullptr;
    EXPECT_FALSE(framework.InitCampaign());
    EXPECT_FALSE(framework.InitMultiplayerLobby());
}

} // namespace
