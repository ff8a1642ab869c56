// Preloading a world's entity sources before the world makes them (the
// character's animation set, reload animation and models, a style's
// entity world in turn, the parts' models and animations), and the session
// handing out the models of its component preloads to the entities it
// makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Entities/Interactive/EntitySourcePreparation.h"
#include "ZeveDed/Session/EntityPreloader.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "interactive_bench.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "support/fs_fixture.h"
#include "support/identity.h"

namespace {

// The objects the test's loader makes: visual objects read from any file.
class FakeModel : public qlr::VObject {};

// Makes a fake model for each file the resource manager reads.
class CountingLoader : public qlr::ResourceLoader {
public:
    qlr::VObjectResource* CreateResource() override
    {
        ++made;
        return new FakeModel();
    }
    int made = 0;
};

class EntityPreloadTest : public interactive_test::InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        resources = new qlr::IResourceManager();
        resources->SetCurrent();
        loader = new CountingLoader();
        loader->AddRef(); // the test's own reference
        resources->RegisterResourceLoader(qlr::CStr("fake"), loader);
        for (const char* file : {"anims/soldier.fake", "anims/officer.fake", "anims/guard.fake", "anims/reload.fake",
                                 "models/soldier.fake", "models/officer.fake", "models/guard.fake",
                                 "models/mount.fake", "models/rifle.fake", "models/crate.fake", "models/wreck.fake"})
            fsfix::Write(folder.File(std::string("data/") + file), "");
        fsfix::Write(folder.File("data/worlds/officer_parts.ent"), "$ent Character {\n style \"23\"\n}\n");
        // List 108, the characters: style 21 (the default), 22 with an
        // entity world holding a character of style 23, and equipment on a
        // mount point; list 617 with style 11 of its own model.
        Store({{"Entity", {{108, {{"DefaultStyle", 21}}}, {617, {{"DefaultStyle", 11}}}}},
               {"EntityStyle",
                {{21, {{"Entity", 108}, {"IDCharacter", 7}, {"Model", 95}}},
                 {22, {{"Entity", 108}, {"IDCharacter", 8}, {"Model", 96}}},
                 {23, {{"Entity", 108}, {"IDCharacter", 9}, {"Model", 97}}},
                 {11, {{"Entity", 617}, {"Model", 99}}}}},
               {"Characters", {{7, {}}, {8, {}}, {9, {}}}},
               {"Component", {{95, {}}, {96, {}}, {97, {}}, {98, {}}, {99, {}}, {100, {}}}},
               {"MountPoint", {{70, {{"MountObject", 98}}}}},
               {"Equipment", {{92, {{"Model", 100}}}}},
               {"Item", {{610, {{"Equipment", 92}}}}},
               {"EntityEquipment", {{1, {{"EntityStyle", 22}, {"MountPoint", 70}, {"Item", 610}}}}}},
              {{"EntityStyle",
                {{21, {{"EntityWorld", ""}}},
                 {22, {{"EntityWorld", "worlds/officer_parts.ent"}}},
                 {23, {{"EntityWorld", ""}}},
                 {11, {{"EntityWorld", ""}}}}},
               {"Characters",
                {{7, {{"AnimSet", "anims/soldier.fake"}, {"ReloadAnim", "anims/reload.fake"}}},
                 {8, {{"AnimSet", "anims/officer.fake"}, {"ReloadAnim", "anims/reload.fake"}}},
                 {9, {{"AnimSet", "anims/guard.fake"}, {"ReloadAnim", ""}}}}},
               {"Component",
                {{95, {{"Object", "models/soldier.fake"}, {"Alternative", "models/wreck.fake"}}},
                 {96, {{"Object", "models/officer.fake"}, {"Alternative", ""}}},
                 {97, {{"Object", "models/guard.fake"}, {"Alternative", ""}}},
                 {98, {{"Object", "models/mount.fake"}, {"Alternative", ""}}},
                 {99, {{"Object", "models/crate.fake"}, {"Alternative", ""}}},
                 {100, {{"Object", "models/rifle.fake"}, {"Alternative", ""}}}}}});
        GetSessionTables().PreloadSession(store.get());
    }
    void TearDown() override
    {
        GetSessionTables().FreeSessionPreloads();
        delete resources;
        resources = nullptr;
        loader->Release();
        InteractiveTest::TearDown();
    }
    // Whether the resource manager holds the object of the name already,
    // read without reading its file again.
    bool Held(const char* name)
    {
        const int before = loader->made;
        qlr::VObjectResource* object = resources->GetVObject(qlr::CStr(name), qlr::VOBJ_QUIET);
        const bool held = object && loader->made == before;
        if (object)
            object->Release();
        return held;
    }
    // The component row of the store.
    const CComponentTemplate* Component(int id) const { return store->GetComponentList()->Get(id); }

    qlr::IResourceManager* resources = nullptr;
    CountingLoader* loader = nullptr;
};

TEST_F(EntityPreloadTest, EveryCharacterSourceHasItsTemplatesResourcesLoadedBeforeTheWorldIsMade)
{
    qlr::EntityData* data = LoadEntities("$ent Character {\n style \"22\"\n}\n"
                                         "$ent InteractiveEntity {\n style \"11\"\n}\n"
                                         "$ent Character {\n}\n");
    ASSERT_NE(data, nullptr) << LogText();
    EntityPreloader preloader;
    EXPECT_EQ(preloader.Preload(*data), 3u) << "the interactive entity goes to its own kind";
    EXPECT_EQ(preloader.GetCharacterCount(), 3u) << "with the character of style 22's entity world";
    // Style 22: its row's animations, its model, its mount point's object
    // and its item's model; style 21 (the default) and 23 (the entity
    // world's): their animations and models. Each file is read once.
    for (const char* name : {"anims/officer.fake", "anims/reload.fake", "models/officer.fake", "models/mount.fake",
                             "models/rifle.fake", "anims/soldier.fake", "models/soldier.fake", "anims/guard.fake",
                             "models/guard.fake"})
        EXPECT_TRUE(Held(name)) << name;
    EXPECT_EQ(loader->made, 9);
    // The preloads keep nothing themselves, and the other entity's model
    // and the wreck's model are not read.
    EXPECT_FALSE(GetSessionTables().FindPreloadInfo(95)->IsLoaded());
    EXPECT_FALSE(Held("models/crate.fake"));
    EXPECT_FALSE(Held("models/wreck.fake"));

    // A second walk reads no file again, and the entity world is not walked
    // a second time by the same preloader.
    const int made = loader->made;
    EXPECT_EQ(preloader.Preload(*data), 3u);
    EXPECT_EQ(preloader.GetCharacterCount(), 5u);
    EXPECT_EQ(loader->made, made);
}

TEST_F(EntityPreloadTest, ACharactersPreloadTakesTheDefaultStyleForAnUnknownOneAndNeedsItsList)
{
    qlr::EntityData* data = LoadEntities("$ent Character {\n style \"77\"\n}\n");
    ASSERT_NE(data, nullptr) << LogText();
    const game::EntityStyleInfo* style = game::Character::Preload(data->GetEntity(0), nullptr);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->id, 21);
    EXPECT_TRUE(Held("anims/soldier.fake"));
    EXPECT_TRUE(Held("models/soldier.fake"));

    // Without the characters' list there is no style and nothing to load.
    Store({{"Entity", {{617, {{"DefaultStyle", 11}}}}}, {"EntityStyle", {{11, {{"Entity", 617}}}}}});
    const int made = loader->made;
    EXPECT_EQ(game::Character::Preload(data->GetEntity(0), nullptr), nullptr);
    EXPECT_EQ(loader->made, made);
}

TEST_F(EntityPreloadTest, TheSessionHandsOutTheModelsOfItsComponentPreloads)
{
    CGame session;
    for (const bool alternative : {false, true}) {
        qlr::VObject* model = session.GetPreloadedModel(Component(95), alternative);
        ASSERT_NE(model, nullptr) << alternative;
        EXPECT_STREQ(model->GetName().cstr(), alternative ? "models/wreck.fake" : "models/soldier.fake");
        model->Release();
    }
    EXPECT_EQ(session.GetPreloadedModel(Component(96), true), nullptr) << "no alternative named";
    EXPECT_EQ(session.GetPreloadedModel(nullptr, false), nullptr);
    EXPECT_EQ(session.GetPreloadedModel(Component(-1), false), nullptr) << "the dummy row has no preload";
    const std::unique_ptr<CComponentTemplate> unknown = std::make_unique<CComponentTemplate>();
    unknown->ID = 4242;
    EXPECT_EQ(session.GetPreloadedModel(unknown.get(), false), nullptr);

    // A row marked Preload is loaded with the session and its entry keeps
    // the object: the same object is handed out every time.
    Store({{"Component", {{95, {{"Preload", 1.0f}}}}}},
          {{"Component", {{95, {{"Object", "models/soldier.fake"}, {"Alternative", "models/wreck.fake"}}}}}});
    GetSessionTables().PreloadSession(store.get());
    ASSERT_TRUE(GetSessionTables().FindPreloadInfo(95)->IsLoaded());
    ASSERT_TRUE(GetSessionTables().FindPreloadInfo(95)->IsAltLoaded());
    qlr::VObject* first = session.GetPreloadedModel(Component(95), false);
    qlr::VObject* second = session.GetPreloadedModel(Component(95), false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(identity::SerialOf(first), 0u);
    EXPECT_EQ(identity::SerialOf(second), identity::SerialOf(first));
    first->Release();
    second->Release();

    // The session's end frees its preloads: nothing more is handed out.
    session.ResetSession();
    EXPECT_EQ(GetSessionTables().GetComponentPreloadCount(), 0u);
    EXPECT_EQ(session.GetPreloadedModel(Component(95), false), nullptr);
}

TEST_F(EntityPreloadTest, AnEntityTheGameMakesShowsItsStylesPreloadedModel)
{
    CGame session;
    SetGame(&session);
    auto crate = FromKeys(" style \"11\"\n");
    auto soldier = FromKeys(" style \"11\"\n", 108);
    SetGame(&game);
    ASSERT_NE(crate->GetVObject(), nullptr);
    EXPECT_STREQ(crate->GetVObject()->GetName().cstr(), "models/crate.fake");
    ASSERT_NE(soldier->GetVObject(), nullptr) << "style 11 is not of list 108: its default style's model";
    EXPECT_STREQ(soldier->GetVObject()->GetName().cstr(), "models/soldier.fake");
    crate->SetObject(nullptr, nullptr);
    soldier->SetObject(nullptr, nullptr);
    // Nothing holds the two models once the entities let go of them: both
    // wait in the manager's cache.
    qlr::ResourceInfo info{};
    resources->GetInfo(info);
    EXPECT_EQ(info.objects, 0u);
    EXPECT_EQ(info.cached, 2u);
}

// The game's preparation of a world's parts: a part's Component row, a
// door's and an animated part's model and animation, a hangar's door models
// and animations of its content, each loaded before the world is made.
TEST_F(EntityPreloadTest, APartsSourceHasItsModelsAndAnimationsLoadedBeforeTheWorldIsMade)
{
    // Content 5 holds one door whose Doors row shows component 96 and plays
    // the animation of row 4.
    Store({{"Component", {{96, {}}, {99, {}}}},
           {"Animation", {{4, {}}}},
           {"Doors", {{3, {{"Component", 96}, {"Animation", 4}}}}},
           {"EntityDoor", {{1, {{"Content", 5}, {"Doors", 3}}}}}},
          {{"Component",
            {{96, {{"Object", "models/officer.fake"}, {"Alternative", ""}}},
             {99, {{"Object", "models/crate.fake"}, {"Alternative", ""}}}}},
           {"Animation", {{4, {{"Object", "anims/officer.fake"}}}}}});
    GetSessionTables().PreloadSession(store.get());
    Definitions("<entdef class=\"GameEntity\"/>\n<entdef class=\"NonInteractiveEntity\" extends=\"GameEntity\"/>\n"
                "<entdef class=\"CPart\" extends=\"NonInteractiveEntity\"><key name=\"component\" type=\"int\"/>"
                "</entdef>\n"
                "<entdef class=\"Door2\" extends=\"CPart\"><key name=\"model\" type=\"string\"/>"
                "<key name=\"animation\" type=\"string\"/></entdef>\n"
                "<entdef class=\"Animated\" extends=\"CPart\"><key name=\"model\" type=\"string\"/>"
                "<key name=\"animation\" type=\"string\"/></entdef>\n"
                "<entdef class=\"Hangar\" extends=\"CPart\"><key name=\"content\" type=\"int\"/></entdef>");
    qlr::EntityData* data = LoadEntities("$ent CPart {\n component \"99\"\n}\n"
                                         "$ent Door2 {\n model \"models/mount.fake\"\n animation \"anims/guard.fake\"\n}\n"
                                         "$ent Animated {\n model \"models/rifle.fake\"\n"
                                         " animation \"anims/reload.fake\"\n}\n"
                                         "$ent Hangar {\n content \"5\"\n}\n");
    ASSERT_NE(data, nullptr) << LogText();
    const int before = loader->made;
    EXPECT_EQ(CGame::PrepareEntitySources(*data), 4u);
    EXPECT_EQ(loader->made, before + 7) << "each file read once";
    for (const char* name : {"models/crate.fake", "models/mount.fake", "anims/guard.fake", "models/rifle.fake",
                             "anims/reload.fake", "models/officer.fake", "anims/officer.fake"})
        EXPECT_TRUE(Held(name)) << name;
    // Nothing else: the other models of the store stay unread.
    EXPECT_FALSE(Held("models/soldier.fake"));
}

// Notes each source it is handed as "class:kind", and whether the resource
// manager's loading was held meanwhile.
class RecordingPreparation : public game::EntitySourcePreparation {
public:
    void Prepare(const char* kind, const qlr::EntitySource* source, game::EntityWorldPreloader*) override
    {
        prepared.push_back(std::string(source->GetDefinition()->GetClass().cstr()) + ":" + kind);
        heldEveryTime = heldEveryTime && resources && resources->IsPaused();
    }
    const qlr::IResourceManager* resources = nullptr;
    std::vector<std::string> prepared;
    bool heldEveryTime = true;
};

TEST_F(EntityPreloadTest, EachSourceGoesToTheFirstKindItsDefinitionInheritsWithinOneLoadingBatch)
{
    Definitions("<entdef class=\"GameEntity\"/>\n<entdef class=\"NonInteractiveEntity\" extends=\"GameEntity\"/>\n"
                "<entdef class=\"CPart\" extends=\"NonInteractiveEntity\"/>\n<entdef class=\"Door2\" extends=\"CPart\"/>\n"
                "<entdef class=\"Hangar\" extends=\"CPart\"/>\n<entdef class=\"Animated\" extends=\"CPart\"/>\n"
                "<entdef class=\"SModel\" extends=\"NonInteractiveEntity\"/>\n"
                "<entdef class=\"TreeModel\" extends=\"SModel\"/>\n"
                "<entdef class=\"ParticleAncestor\" extends=\"NonInteractiveEntity\"/>\n"
                "<entdef class=\"ParticleEffect\" extends=\"ParticleAncestor\"/>\n"
                "<entdef class=\"HitEffect\" extends=\"ParticleAncestor\"/>\n"
                "<entdef class=\"ParticleAmbient\" extends=\"NonInteractiveEntity\"/>\n"
                "<entdef class=\"InteractiveEntity\" extends=\"GameEntity\"/>\n"
                "<entdef class=\"Character\" extends=\"InteractiveEntity\"/>\n"
                "<entdef class=\"WayPoint\" extends=\"GameEntity\"/>");
    std::string text;
    for (const char* cls : {"Door2", "TreeModel", "HitEffect", "Hangar", "Animated", "CPart", "ParticleEffect",
                            "ParticleAmbient", "WayPoint", "Character", "InteractiveEntity"})
        text += std::string("$ent ") + cls + " {\n}\n";
    qlr::EntityData* data = LoadEntities(text);
    ASSERT_NE(data, nullptr) << LogText();

    RecordingPreparation recording;
    recording.resources = resources;
    game::EntitySourcePreparation::Install(&recording);
    const unsigned prepared = CGame::PrepareEntitySources(*data);
    game::EntitySourcePreparation::Install(nullptr);
    // A door is a part and a character an interactive entity too: the
    // earlier kind takes them. The hit effect and the way point are of no
    // kind.
    EXPECT_EQ(recording.prepared,
              (std::vector<std::string>{"Door2:Door2", "TreeModel:SModel", "Hangar:Hangar", "Animated:Animated",
                                        "CPart:CPart", "ParticleEffect:ParticleEffect",
                                        "ParticleAmbient:ParticleAmbient", "Character:Character",
                                        "InteractiveEntity:InteractiveEntity"}));
    EXPECT_EQ(prepared, 9u);
    EXPECT_TRUE(recording.heldEveryTime) << "the loader waits until every source has been prepared";
    EXPECT_FALSE(resources->IsPaused());
}

} // namespace
