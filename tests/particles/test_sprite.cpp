// Sprites: definition files and what they leave in the sprite, the
// background load through the resource manager, the sprite instance (its
// save and its box), line traces against the quad, and the frame's one
// instanced mesh drawn by the sprite material class on the headless device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "core/qlr_timer.h"
#include "materials/class_fixture.h"
#include "materials/material_identity.h"
#include "particles/qlr_loadspriteresource.h"
#include "particles/qlr_sprite.h"
#include "resources/qlr_resourcemanager.h"
#include "script/qlr_scriptcontext.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/resource_fixture.h"
#include "support/target_reader.h"
#include "world/pipeline_fixture.h"
#include "world/qlr_entity.h"
#include "world/qlr_tracecontact.h"
#include "world/qlr_visibleentity.h"
#include "world/qlr_vspriteinstance.h"

using namespace qlr;

namespace {

struct SpriteEntityDeleter {
    void operator()(Entity* e) const
    {
        e->SetObject(nullptr, nullptr);
        delete e;
    }
};
using SpriteEntity = std::unique_ptr<Entity, SpriteEntityDeleter>;

class SpriteTest : public class_fixture::SpriteClassTest {
protected:
    void SetUp() override
    {
        class_fixture::SpriteClassTest::SetUp();
        lamp = Named("lamp", 500, 0x21);
        glow = Named("glow", 900, 0x4);
        // Entities live in the memory of a script context.
        scriptPool = CreateStaticBuffer(1 << 20, 0);
        ASSERT_NE(scriptPool, nullptr);
        script = new ScriptContext(scriptPool);
        ASSERT_TRUE(script->IsInitialized());
    }
    void TearDown() override
    {
        for (Sprite* s : sprites)
            s->Release();
        sprites.clear();
        delete script;
        delete scriptPool;
        class_fixture::SpriteClassTest::TearDown();
    }
    // A material of the sprite class known to the material system by name.
    Material* Named(const char* name, int maxDistance = 100, uint surfParms = 0)
    {
        Material* m = system->GetMaterial(CStr(name));
        EXPECT_TRUE(m->SetMaterialClass(sprite)) << name;
        m->Finalize();
        m->SetMaxDistance(maxDistance);
        m->SetSurfParms(surfParms);
        made.push_back(m);
        return m;
    }
    // A sprite read from the text; the sprite either way (empty when
    // refused), with whether it loaded.
    Sprite* Load(const std::string& text, bool* loaded = nullptr)
    {
        auto* s = new Sprite();
        s->SetName("sprites/test.spr");
        sprites.push_back(s);
        CBufferInputStream stream(text.data(), int(text.size()));
        const bool ok = s->Load(&stream);
        if (loaded)
            *loaded = ok;
        return s;
    }
    SpriteEntity Spawn(Sprite* s, const Vector3& at = Vector3(0, 0, 0))
    {
        SpriteEntity e(new Entity());
        Matrix43 m(true);
        m.m[3] = at;
        e->ISetMatrix(m);
        e->SetObject(s, "sprite");
        return e;
    }

    LogCapture log;
    StaticBuffer* scriptPool = nullptr;
    ScriptContext* script = nullptr;
    Material* lamp = nullptr;
    Material* glow = nullptr;
    std::vector<Sprite*> sprites;
};

// What a definition leaves in the sprite.
TEST_F(SpriteTest, DefinitionFilesAsOneTable)
{
    const float root3 = std::sqrt(3.0f);
    struct Case {
        const char* what;
        const char* text;
        bool ok;
        float halfWidth, halfHeight, box;
        Vector3 direction;
        std::vector<uint> frames;
        uint materials;
        int maxDistance;
    };
    const Vector3 up(0, 0, 1);
    const Case cases[] = {
        {"one size", "size 8\nlamp\n", true, 4, 4, 4, up, {0}, 1, 500},
        {"two sizes", "size 10 20\nlamp\n", true, 5, 10, 10, up, {0}, 1, 500},
        {"no size", "lamp\n", true, 0, 0, 0, up, {0}, 1, 500},
        {"size without numbers", "size\nlamp\n", true, 0, 0, 0, up, {0}, 1, 500},
        {"negative size", "size -4\nlamp\n", true, 0, 0, 0, up, {0}, 1, 500},
        {"short direction", "direction 1 2\nlamp\n", true, 0, 0, 0, up, {0}, 1, 500},
        {"direction", "direction 1 -2 3\nlamp\n", true, 0, 0, 0, Vector3(1, -2, 3), {0}, 1, 500},
        {"one material thrice", "lamp\nlamp 7 8\nlamp\n", true, 0, 0, 0, up, {0, 0, 0}, 1, 500},
        {"framegroup", "framegroup 1 two\nlamp\n", true, 0, 0, 0, up, {0}, 1, 500},
        {"keywords without case", "SIZE 6\nDirection 0 1 0\nlamp\nglow\nlamp\n", true, 3, 3, 3, Vector3(0, 1, 0),
         {0, 1, 0}, 2, 900},
        {"quoted name", "\"materials/glow\"\n", true, 0, 0, 0, up, {0}, 1, 900},
        {"empty file", "", false, 0, 0, 0, up, {}, 0, 0x7FFFFFFF},
        {"only sizes", "size 4\nsize 2 2\n", false, 0, 0, 0, up, {}, 0, 0x7FFFFFFF},
        {"unknown material", "lamp\nnosuch\n", false, 0, 0, 0, up, {}, 0, 0x7FFFFFFF},
        // Names compare with case; the material system finds both.
        {"names with case", "lamp\nLAMP\nlamp\n", true, 0, 0, 0, up, {0, 1, 0}, 2, 500},
    };
    Named("materials/glow", 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int lampRefs = lamp->RefCount();
        bool ok = false;
        Sprite* s = Load(c.text, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(s->GetHalfWidth(), c.halfWidth);
        EXPECT_EQ(s->GetHalfHeight(), c.halfHeight);
        EXPECT_EQ(s->GetDirection().x, c.direction.x);
        EXPECT_EQ(s->GetDirection().y, c.direction.y);
        EXPECT_EQ(s->GetDirection().z, c.direction.z);
        ASSERT_EQ(s->GetNumFrames(), c.frames.size());
        for (uint i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(s->GetFrame(i), c.frames[i]) << i;
        EXPECT_EQ(s->GetNumMaterials(), c.materials);
        EXPECT_EQ(s->GetMaxDistance(), c.maxDistance);
        const AAB& box = s->GetOriginalBoundingBox();
        EXPECT_EQ(box.min.x, -c.box);
        EXPECT_EQ(box.max.z, c.box);
        EXPECT_FLOAT_EQ(s->GetBoundingSphere(), c.box * root3);
        EXPECT_FLOAT_EQ(s->GetCBoundingSphere(), c.box * root3);
        // A refused file gives back every material it found.
        s->Unload();
        EXPECT_EQ(lamp->RefCount(), lampRefs);
    }
    EXPECT_TRUE(material_identity::SameCounted(Load("glow\nlamp\n")->GetFrameMaterial(), glow));
}

// More than 256 distinct names are refused, the sprite left empty and the
// materials given back; 256 load.
TEST_F(SpriteTest, AtMostTwoHundredFiftySixMaterials)
{
    std::string text;
    for (int i = 0; i < 257; ++i) {
        const std::string name = "m" + std::to_string(i);
        Named(name.c_str());
        text += name + "\n";
    }
    const int firstRefs = made.back()->RefCount();
    bool ok = true;
    Sprite* s = Load(text, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(s->GetNumMaterials(), 0u);
    EXPECT_EQ(s->GetNumFrames(), 0u);
    EXPECT_EQ(made.back()->RefCount(), firstRefs);

    text.erase(text.rfind("m256"));
    s = Load(text + "m0\n", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(s->GetNumMaterials(), 256u);
    EXPECT_EQ(s->GetNumFrames(), 257u);
    EXPECT_EQ(s->GetFrame(256), 0u);
}

// A refused reload leaves the sprite as Init left it; materials come back.
TEST_F(SpriteTest, RefusedLoadEmptiesTheSpriteAndUnloadGivesMaterialsBack)
{
    const int refs = lamp->RefCount();
    Sprite* s = Load("size 8\nlamp\nglow\n");
    EXPECT_EQ(lamp->RefCount(), refs + 1);
    CBufferInputStream bad("size 2\n", 7);
    EXPECT_FALSE(s->Load(&bad));
    EXPECT_EQ(s->GetNumMaterials(), 0u);
    EXPECT_EQ(s->GetNumFrames(), 0u);
    EXPECT_EQ(s->GetOriginalBoundingBox().max.x, 0.0f);
    EXPECT_EQ(s->GetMaxDistance(), 0x7FFFFFFF);
    EXPECT_EQ(lamp->RefCount(), refs);
    EXPECT_EQ(s->GetFrameMaterial(), nullptr);
    EXPECT_FALSE(s->TraceLine(nullptr, Vector3(0, 0, -1), Vector3(0, 0, 1), nullptr));

    s = Load("lamp\n");
    EXPECT_EQ(lamp->RefCount(), refs + 1);
    s->Unload();
    EXPECT_EQ(lamp->RefCount(), refs);
    EXPECT_EQ(s->GetNumMaterials(), 0u);
}

TEST_F(SpriteTest, TypesAndTheLoaderOfASprite)
{
    Sprite* s = Load("lamp\n");
    for (uint id : {2003u, 2002u, 2001u})
        EXPECT_TRUE(s->HasType(id)) << id;
    EXPECT_FALSE(s->HasType(2007));
    EXPECT_STREQ(s->GetTypeName(), "Sprite");
    EXPECT_EQ(s->GetShortName(), CStr("test.spr"));
    const int refs = s->RefCount();
    LoadResource* loader = s->CreateResourceLoader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(s->RefCount(), refs + 1);
    for (uint id : {9009u, 9006u, 9001u})
        EXPECT_TRUE(loader->HasType(id)) << id;
    EXPECT_STREQ(loader->GetTypeName(), "LoadSpriteResource");
    EXPECT_EQ(loader->GetDataSize(), 0u);
    EXPECT_EQ(loader->GetName(), s->GetName());
    ASSERT_NE(identity::SerialOf(s), 0u);
    EXPECT_EQ(identity::SerialOf(static_cast<LoadSpriteResource*>(loader)->GetObject()), identity::SerialOf(s));
    // A direct load meanwhile keeps the background request pending.
    EXPECT_TRUE(resource_fixture::IsSameLoad(s->GetPendingRequest(), loader));
    CBufferInputStream again("glow\n", 5);
    EXPECT_TRUE(s->Load(&again));
    EXPECT_TRUE(material_identity::SameCounted(s->GetFrameMaterial(), glow));
    EXPECT_TRUE(resource_fixture::IsSameLoad(s->GetPendingRequest(), loader));
    delete loader;
    EXPECT_EQ(s->GetPendingRequest(), nullptr);
    EXPECT_EQ(s->RefCount(), refs);
}

// The manager reads "spr" files on its loader thread and applies them in
// its frame; the instances of saved games come from its factories.
TEST_F(SpriteTest, ResourceManagerLoadsSpritesInTheBackground)
{
    fsfix::Write(std::string(root / "data/sprites/lamp.spr"), "size 8\nlamp\n");
    const int refs = lamp->RefCount();
    auto* manager = new IResourceManager();
    VObjectResource* object = manager->GetVObject("sprites/lamp.spr", VOBJ_ASYNC);
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->HasType(TYPEID_SPRITE));
    auto* s = static_cast<Sprite*>(object);
    ASSERT_TRUE(resource_fixture::WaitForLoaded(*manager, 1));
    // Read, not applied before the frame.
    EXPECT_EQ(s->GetNumMaterials(), 0u);
    EXPECT_EQ(lamp->RefCount(), refs + 1);
    manager->Update(Timer::GetTicks(), 1000);
    ASSERT_EQ(s->GetNumMaterials(), 1u);
    EXPECT_EQ(s->GetHalfWidth(), 4.0f);
    EXPECT_TRUE(material_identity::SameCounted(s->GetFrameMaterial(), lamp));
    EXPECT_EQ(s->RefCount(), 1); // the loader's reference is gone
    s->Unload();
    EXPECT_EQ(lamp->RefCount(), refs);

    BaseItem* item = manager->GetFactories().Create(CStr("VSpriteInstance"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetTypeID(), 1001u);
    EXPECT_TRUE(item->HasType(1002));
    static_cast<VObjectInstance*>(item)->Destroy();
    object->Release();
    delete manager;
}

// An instance save: the base values, then the extra value.
struct SpriteSave {
    static constexpr uint TYPE = MakeTypeCode('S', 'A', 'V', 'E');
    static constexpr uint KIND = MakeTypeCode('S', 'P', 'R', 'I');

    static std::vector<uchar> Write(VSpriteInstance* instance)
    {
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(TYPE, 1, 0, &stream);
        out.BeginObject(KIND, "VSpriteInstance", instance);
        instance->Serialize(out);
        out.EndObject();
        out.Close();
        return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    static bool Read(const std::vector<uchar>& save, VSpriteInstance* target)
    {
        static const bool registered =
            SerializeFactory::Register("VSpriteInstance", [](uint, const char*) -> void* { return nullptr; });
        (void)registered;
        return target_reader::ReadInto(save.data(), save.size(), TYPE, target);
    }
};

TEST_F(SpriteTest, InstancesCarrySizeDirectionAndTheirSavedValue)
{
    Sprite* s = Load("size 6 2\ndirection 0 1 0\nlamp\n");
    SpriteEntity e = Spawn(s, Vector3(10, 20, 30));
    auto* instance = dynamic_cast<VSpriteInstance*>(e->GetInstance());
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->HasType(1001));
    EXPECT_TRUE(instance->HasType(1002));
    EXPECT_EQ(instance->GetSize().x, 3.0f);
    EXPECT_EQ(instance->GetSize().y, 1.0f);
    EXPECT_EQ(instance->GetDirection().y, 1.0f);
    EXPECT_EQ(instance->GetExtraValue(), 0.0f);

    // The box: the cube of the larger half size around the position.
    instance->SetSize(2.0f, 5.0f);
    Matrix43 m(true);
    m.m[0] = Vector3(0, 3, 0); // the rotation does not count
    m.m[3] = Vector3(10, 20, 30);
    const AAB box = instance->ComputeWorldBoundBox(m, 0);
    EXPECT_EQ(box.min.x, 5.0f);
    EXPECT_EQ(box.min.y, 15.0f);
    EXPECT_EQ(box.max.z, 35.0f);

    instance->SetExtraValue(2.5f);
    instance->SetCameraMask(0x5);
    const std::vector<uchar> save = SpriteSave::Write(instance);
    VSpriteInstance restored;
    ASSERT_TRUE(SpriteSave::Read(save, &restored));
    EXPECT_EQ(restored.GetExtraValue(), 2.5f);
    EXPECT_EQ(restored.GetCameraMask(), 0x5u);
    // A save cut short reads as an error.
    std::vector<uchar> cut(save.begin(), save.end() - 3);
    VSpriteInstance partial;
    EXPECT_FALSE(SpriteSave::Read(cut, &partial));
}

TEST_F(SpriteTest, TracesAgainstTheQuad)
{
    Sprite* s = Load("size 8\nlamp\n");
    SpriteEntity e = Spawn(s);
    struct Case {
        const char* what;
        Vector3 start, end;
        bool hit;
        float fraction;
    };
    const Case cases[] = {
        {"through the centre", Vector3(0, 0, -10), Vector3(0, 0, 10), true, 0.5f},
        {"off centre", Vector3(1, 1, -10), Vector3(1, 1, 30), true, 0.25f},
        {"sideways", Vector3(-10, 2, 1), Vector3(30, 2, 1), true, 0.25f},
        {"ending in front", Vector3(0, 0, -10), Vector3(0, 0, -1), false, 0},
        {"beside the quad", Vector3(10, 0, -10), Vector3(10, 0, 10), false, 0},
        {"zero length", Vector3(0, 0, -1), Vector3(0, 0, -1), false, 0},
        {"moving away behind it", Vector3(0, 0, 1), Vector3(0, 0, 10), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TraceContact contact;
        contact.content = contact.triangle = contact.mesh = 9;
        EXPECT_EQ(s->TraceLine(e.get(), c.start, c.end, &contact), c.hit);
        if (!c.hit) {
            EXPECT_EQ(contact.fraction, 1.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(contact.fraction, c.fraction);
        const Vector3 at = c.start + (c.end - c.start) * c.fraction;
        EXPECT_NEAR(contact.position.x, at.x, 1e-5f);
        EXPECT_NEAR(contact.position.z, at.z, 1e-5f);
        // The unit normal faces the start; the plane runs through the entity.
        const Vector3 d = (c.end - c.start).Normalized();
        EXPECT_NEAR(Vector3::Dot(contact.normal, d), -1.0f, 1e-5f);
        EXPECT_NEAR(contact.planeDistance, 0.0f, 1e-5f);
        EXPECT_STREQ(contact.materialName, "lamp");
        EXPECT_STREQ(contact.originalMaterialName, "lamp");
        EXPECT_EQ(contact.surfaceParameters, 0x21u);
        EXPECT_EQ(contact.materialFlags, lamp->GetFlags());
        EXPECT_EQ(contact.content, 0);
        EXPECT_EQ(contact.triangle, 0);
        EXPECT_EQ(contact.mesh, 0);
    }
    // The plane keeps the entity's place.
    SpriteEntity moved = Spawn(s, Vector3(0, 0, 5));
    TraceContact contact;
    ASSERT_TRUE(s->TraceLine(moved.get(), Vector3(0, 0, -5), Vector3(0, 0, 15), &contact));
    EXPECT_FLOAT_EQ(contact.fraction, 0.5f);
    EXPECT_FLOAT_EQ(contact.planeDistance, -5.0f);
}

// Three entities of one sprite: one mesh of the frame and pass, three
// objects, drawn as one instanced batch by the sprite class.
TEST_F(SpriteTest, EntitiesOfOneSpriteDrawAsOneInstancedMeshAFrame)
{
    Sprite* s = Load("size 2\nlamp\n");
    DefaultPipeline pipeline(renderer, pipeline_fixture::SmallDescription(16, 16, 16));
    pipeline.SetTargetExtents(800.0f, 600.0f);
    pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    SpriteEntity parent(new Entity());
    std::vector<SpriteEntity> entities;
    for (int i = 0; i < 3; ++i)
        entities.push_back(Spawn(s, Vector3(float(i + 1), 0, 0)));
    static_cast<VSpriteInstance*>(entities[1]->GetInstance())->SetDirection(Vector3(0, 1, 0));
    ASSERT_TRUE(parent->AddChild(entities[2].get(), 0xFFFFFFFFu));

    std::vector<TVisibleEntity> visible(3);
    for (int i = 0; i < 3; ++i) {
        visible[i].entity = entities[i].get();
        visible[i].flags = VISIBLE_VIEW;
    }
    VisibleGroup group{0, 3, 0};
    ASSERT_TRUE(s->RenderGroup(visible.data(), 0, &group, &pipeline));
    ASSERT_EQ(pipeline.GetNumMeshes(), 1u);
    const MeshItem* mesh = pipeline.GetMesh(0);
    EXPECT_EQ(mesh->primitiveType, 4u);
    EXPECT_EQ(mesh->vertexBuffer, nullptr);
    EXPECT_EQ(mesh->indexBuffer, nullptr);
    EXPECT_EQ(mesh->vertexCount, 4);
    EXPECT_EQ(mesh->primitiveCount, 2);
    EXPECT_EQ(mesh->meshFlags, 1024u);
    EXPECT_EQ(mesh->instanceLimit, 1024u);
    EXPECT_TRUE(material_identity::SameCounted(mesh->material, lamp));
    const uint frame = pipeline.GetFrameCount();
    EXPECT_EQ(s->GetBatchFrame(), frame);
    ASSERT_GE(s->GetBatchSlot(), 0);
    EXPECT_EQ(pipeline.GetInstancedMeshes(uint(s->GetBatchSlot()))->frame, frame);
    EXPECT_EQ(pipeline.GetInstancedMeshes(uint(s->GetBatchSlot()))->mesh, 0u);

    PipelineSet* set = nullptr;
    for (uint g = 0; g < Pipeline::MAX_SORT_NUM; ++g)
        if (pipeline.GetAmbientSet(g).entries.Count())
            set = &pipeline.GetAmbientSet(g);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->entries.Count(), 3u);
    const float parentFlag[3] = {0, 0, 1};
    for (uint i = 0; i < 3; ++i) {
        EXPECT_TRUE(pipeline_fixture::IsSameMeshItem(set->entries[i].mesh, mesh));
        const Vector4& info = set->entries[i].object->GetInstanceInfo();
        EXPECT_EQ(info.y, i == 1 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(info.z, i == 1 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(info.w, parentFlag[i]) << i;
    }

    // The sprite class draws the three as one instanced batch.
    device()->ClearRecords();
    pipeline.DrawSet(PASS_AMBIENT, *set, nullptr);
    sprite->EndFrame();
    const auto draws = device()->GetSnapshots();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->streams[0].frequency, plat::gfx9::STREAMSOURCE_INDEXEDDATA | 3u);
    EXPECT_EQ(draws[0]->streams[1].frequency, plat::gfx9::STREAMSOURCE_INSTANCEDATA | 1u);
    std::vector<float> xs;
    for (uint i = 0; i < 3; ++i)
        xs.push_back(draws[0]->vsFloat[32 + 4 * i][3]);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3}));

    // The next frame reserves a slot of its own and opens a new mesh.
    pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    ASSERT_TRUE(s->Render(visible[0], &pipeline));
    EXPECT_EQ(s->GetBatchFrame(), frame + 1);
    EXPECT_EQ(pipeline.GetNumMeshes(), 1u);
    EXPECT_EQ(pipeline.GetInstancedMeshes(uint(s->GetBatchSlot()))->frame, frame + 1);

    // Without a material nothing is filed.
    Sprite* empty = Load("");
    EXPECT_FALSE(empty->Render(visible[0], &pipeline));
    EXPECT_EQ(pipeline.GetNumMeshes(), 1u);
    parent->RemoveChild(entities[2].get(), false);
}

} // namespace
