// Environment-map capture on the headless device: the six faces with their
// camera angles, the restored camera and view, the world held locked, the
// face sizes, the file saved in the world's directory (read back as a cube)
// and entered into the environment-map table, and the names refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/qlr_filestream.h"
#include "files/qlr_imageloader.h"
#include "materials/qlr_materialsystem.h"
#include "plain_world.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "support/render_fixture.h"
#include "support/resource_fixture.h"
#include "world/qlr_defaultpipeline.h"

using namespace qlr;

namespace {

// A world with a table of environment maps that records its render passes
// (the camera of each, the pass type, whether a nested Render was let in)
// and its env-map relinking.
class EnvWorld : public PlainWorld {
public:
    ~EnvWorld() override
    {
        for (MEnvMap* map : maps) {
            if (map->texture)
                map->texture->Release();
            delete map;
        }
    }
    uint GetNumEnvMaps() const override { return static_cast<uint>(maps.size()); }
    MEnvMap* GetEnvMap(uint i) override { return i < maps.size() ? maps[i] : nullptr; }
    void UnlinkEnvMap(uint i) override { log.push_back("Unlink:" + std::to_string(i)); }
    void LinkEnvMaps() override { log.push_back("Link"); }
    void RenderPass(Pipeline* pipeline, uint camera, const ViewFrustum*, RenderType type) override
    {
        cameras.push_back(GetCamera(camera).m_Camera);
        types.push_back(type);
        nested.push_back(Render(pipeline, camera));
        auto* materials = static_cast<IMaterialSystem*>(GetMaterialSystem());
        views.push_back(materials ? materials->GetProjectionDepth() : 0);
    }

    std::vector<MEnvMap*> maps;
    std::vector<std::string> log;
    std::vector<Matrix43> cameras;
    std::vector<RenderType> types;
    std::vector<bool> nested;
    std::vector<uint> views;
};

struct EnvMapCaptureTest : resource_fixture::ResourceTest {
    render_fixture::FakeEngine engine{"shadow=\"0\""};
    IRenderer* renderer = nullptr;
    IResourceManager* resources = nullptr;
    std::unique_ptr<IMaterialSystem> materials;
    std::unique_ptr<DefaultPipeline> pipeline;
    EnvWorld* world = nullptr;

    void SetUp() override
    {
        resource_fixture::ResourceTest::SetUp();
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        resources = new IResourceManager(renderer);
        resources->SetCurrent();
        materials.reset(new IMaterialSystem(renderer));
        materials->SetCurrent();
        pipeline.reset(new DefaultPipeline(renderer, pipeline_fixture_description()));
        BaseWorld::SetRenderer(renderer);
        world = new EnvWorld();
        world->Create(CStr("worlds/island.ent"), AAB(0, 0, 0, 0, 0, 0), Vector3(0, 0, 0), 0, nullptr, false);
        world->AllocCamera(0);
        world->SetCamera(0, Vector3(10, 20, 30), Vector3(1, 2, 3));
        world->SetCameraNearPlane(0, 0.5f);
        world->SetCameraFarPlane(0, 900.0f);
        // The world's file lies in the data folder; its directory does not
        // exist yet.
        std::filesystem::create_directories(root / "data/worlds");
        fsfix::Write(root / "data/worlds/island.ent", "");
    }
    void TearDown() override
    {
        if (world)
            world->Release();
        BaseWorld::SetRenderer(nullptr);
        pipeline.reset();
        materials.reset();
        delete resources;
        if (renderer)
            renderer->Release();
        resource_fixture::ResourceTest::TearDown();
    }
    static PipelineDescription pipeline_fixture_description()
    {
        PipelineDescription d;
        d.maxObjects = d.maxMeshes = d.maxMatrices = 16;
        return d;
    }
    uint64_t Calls(plat::gfx9::Call call) const { return renderer->GetDXDevice()->GetCallCount(call); }
    MEnvMap* AddMap(const char* textureName)
    {
        auto* map = new MEnvMap();
        if (textureName)
            map->texture = renderer->CreateTextureWithFormat(CStr(textureName), 4, 4, 21, 0x1440, 0);
        world->maps.push_back(map);
        return map;
    }
    std::string CubeFile() const { return root / "data/worlds/island/cube_probe.dds"; }
};

} // namespace

TEST(EnvMapSizes, SizeIndexPicksTheFaceSize)
{
    const uint expected[] = {32, 16, 32, 64, 128, 256, 512, 1024, 1024, 1024, 1024, 1024, 1024};
    for (uint i = 0; i < 13; ++i)
        EXPECT_EQ(BaseWorld::GetEnvMapFaceSize(i), expected[i]) << i;
}

TEST_F(EnvMapCaptureTest, TheFileFormSavesACubeInTheWorldsDirectoryAndRegistersIt)
{
    AddMap("other");
    MEnvMap* target = AddMap("Worlds/Island/Cube_Probe");
    const CameraParams before = world->GetCamera(0);
    const uint64_t stretches = Calls(plat::gfx9::Call::StretchRect);

    ASSERT_TRUE(world->CaptureEnvMap(pipeline.get(), Vector3(7, 8, 9), 3, CStr("probe")));

    // Six faces in order, each seen with its angles from the position.
    ASSERT_EQ(world->cameras.size(), 6u);
    const Vector3 angles[6] = {Vector3(0, 180, -90), Vector3(0, 0, 90),   Vector3(0, 90, 180),
                               Vector3(0, 270, 0),   Vector3(90, -90, 0), Vector3(-90, 90, 0)};
    for (uint face = 0; face < 6; ++face) {
        world->AllocCamera(5);
        world->SetCamera(5, angles[face], Vector3(7, 8, 9));
        EXPECT_EQ(world->cameras[face], world->GetCamera(5).m_Camera) << face;
        EXPECT_EQ(world->types[face], static_cast<RenderType>(5));
        EXPECT_FALSE(world->nested[face]); // the world is held locked
        EXPECT_EQ(world->views[face], 1u); // the 90-degree view of the face size
    }
    EXPECT_EQ(Calls(plat::gfx9::Call::StretchRect) - stretches, 6u);

    // Camera and view as before.
    EXPECT_EQ(world->GetCamera(0).m_Camera, before.m_Camera);
    EXPECT_EQ(world->GetCamera(0).m_fNearPlane, before.m_fNearPlane);
    EXPECT_EQ(world->GetCamera(0).m_fFarPlane, before.m_fFarPlane);
    EXPECT_EQ(materials->GetProjectionDepth(), 0u);
    EXPECT_FALSE(world->IsLocked());

    // The file: a 64 x 64 cube in the directory made for it.
    ASSERT_TRUE(std::filesystem::is_regular_file(CubeFile()));
    CFileInputStream in(CubeFile().c_str());
    uchar header[124];
    ASSERT_EQ(ReadDDSHeader(in, header), 0u);
    ImageInfo info{};
    ASSERT_EQ(ParseDDSHeader(header, info), 0u);
    EXPECT_EQ(info.Width, 64u);
    EXPECT_EQ(info.Height, 64u);
    EXPECT_NE(info.Cube, 0);

    // The entry whose texture has that resource name takes the new cube.
    ASSERT_NE(target->texture, nullptr);
    EXPECT_STREQ(target->texture->GetName(), "worlds/island/cube_probe");
    EXPECT_EQ(target->position, Vector3(7, 8, 9));
    EXPECT_EQ(world->log, (std::vector<std::string>{"Unlink:1", "Link"}));
    EXPECT_STREQ(world->maps[0]->texture->GetName(), "other");
}

TEST_F(EnvMapCaptureTest, AnEntryWithoutTextureTakesTheCubeAndNoEntryMeansNoRegistration)
{
    ASSERT_TRUE(world->CaptureEnvMap(pipeline.get(), Vector3(1, 1, 1), 1, CStr("probe")));
    EXPECT_TRUE(world->log.empty()); // no table entries
    CFileInputStream in(CubeFile().c_str());
    uchar header[124];
    ImageInfo info{};
    ASSERT_EQ(ReadDDSHeader(in, header), 0u);
    ASSERT_EQ(ParseDDSHeader(header, info), 0u);
    EXPECT_EQ(info.Width, 16u);

    MEnvMap* empty = AddMap(nullptr);
    ASSERT_TRUE(world->CaptureEnvMap(pipeline.get(), Vector3(2, 2, 2), 1, CStr("probe")));
    ASSERT_NE(empty->texture, nullptr);
    EXPECT_EQ(empty->position, Vector3(2, 2, 2));
    EXPECT_EQ(world->log, (std::vector<std::string>{"Unlink:0", "Link"}));
}

TEST_F(EnvMapCaptureTest, WithoutTheWorldsFileOrDirectoryNothingIsWritten)
{
    std::filesystem::remove(root / "data/worlds/island.ent");
    resource_fixture::TakeLog();
    EXPECT_FALSE(world->CaptureEnvMap(pipeline.get(), Vector3(0, 0, 0), 3, CStr("probe")));
    EXPECT_FALSE(std::filesystem::exists(CubeFile()));
    EXPECT_FALSE(std::filesystem::exists("cube_probe.dds")); // never the working directory
    EXPECT_FALSE(resource_fixture::TakeLog().empty());
    EXPECT_FALSE(world->IsLocked());
}

TEST_F(EnvMapCaptureTest, ALockedWorldCapturesNothingToFile)
{
    AddMap(nullptr);
    world->Lock();
    EXPECT_FALSE(world->CaptureEnvMap(pipeline.get(), Vector3(0, 0, 0), 3, CStr("probe")));
    world->Unlock();
    EXPECT_TRUE(world->cameras.empty());
    EXPECT_FALSE(std::filesystem::exists(CubeFile()));
    EXPECT_EQ(world->maps[0]->texture, nullptr);
}

TEST_F(EnvMapCaptureTest, AFailedSaveRegistersNothing)
{
    MEnvMap* empty = AddMap(nullptr);
    // A directory where the file should go: the save cannot open it.
    std::filesystem::create_directories(CubeFile());
    resource_fixture::TakeLog();
    EXPECT_FALSE(world->CaptureEnvMap(pipeline.get(), Vector3(0, 0, 0), 3, CStr("probe")));
    EXPECT_EQ(world->cameras.size(), 6u);
    EXPECT_EQ(empty->texture, nullptr);
    EXPECT_TRUE(world->log.empty());
    EXPECT_FALSE(resource_fixture::TakeLog().empty());
}

TEST_F(EnvMapCaptureTest, NamesMustBeOnePathComponent)
{
    AddMap(nullptr);
    for (const char* name : {"../x", "a/b", "a\\b", "..", "", "$profile:x"}) {
        resource_fixture::TakeLog();
        EXPECT_FALSE(world->CaptureEnvMap(pipeline.get(), Vector3(0, 0, 0), 3, CStr(name))) << name;
        const std::vector<std::string> log = resource_fixture::TakeLog();
        ASSERT_EQ(log.size(), 1u) << name;
        EXPECT_NE(log[0].find("invalid environment map name"), std::string::npos) << log[0];
    }
    EXPECT_TRUE(world->cameras.empty());
    EXPECT_FALSE(std::filesystem::exists(root / "data/x.dds"));
    EXPECT_FALSE(std::filesystem::exists(root / "data/worlds/x.dds"));
    EXPECT_FALSE(std::filesystem::exists(root / "data/worlds/island"));
    EXPECT_EQ(world->maps[0]->texture, nullptr);
}

TEST_F(EnvMapCaptureTest, TheMemoryFormRendersIntoTheCubeEvenWhileLocked)
{
    Texture* cube = renderer->CreateTextureWithFormat(CStr("cube"), 32, 32, 21, 0x1440, 0);
    ASSERT_NE(cube, nullptr);
    const uint64_t stretches = Calls(plat::gfx9::Call::StretchRect);
    world->Lock();
    world->CaptureEnvMap(pipeline.get(), Vector3(4, 5, 6), cube);
    EXPECT_TRUE(world->IsLocked());
    world->Unlock();
    EXPECT_FALSE(world->IsLocked());
    ASSERT_EQ(world->types.size(), 6u);
    for (RenderType type : world->types)
        EXPECT_EQ(type, RENDER_ENVMAP);
    EXPECT_EQ(Calls(plat::gfx9::Call::StretchRect) - stretches, 6u);
    EXPECT_EQ(world->GetCamera(0).m_Camera.m[3], Vector3(1, 2, 3));
    cube->Release();
}

// Render captures an environment map again whenever its cube has a device
// texture it was not captured into: at its first frame, and after a device
// reset gave the cube a new one; a frame in between captures nothing.
TEST_F(EnvMapCaptureTest, RenderCapturesAMapAgainWhenItsCubeChanges)
{
    MEnvMap* map = AddMap("probe");
    ASSERT_NE(map->texture, nullptr);
    map->position = Vector3(7, 8, 9);
    auto captures = [&] {
        world->types.clear();
        EXPECT_TRUE(world->Render(pipeline.get(), 0));
        uint faces = 0;
        for (RenderType type : world->types)
            faces += type == RENDER_ENVMAP;
        return faces;
    };
    EXPECT_EQ(captures(), 6u);
    EXPECT_EQ(map->version, map->texture->GetID());
    EXPECT_EQ(world->GetCamera(0).m_Camera.m[3], Vector3(1, 2, 3));
    EXPECT_EQ(captures(), 0u);
    map->texture->BeforeReset();
    ASSERT_EQ(map->texture->AfterReset(), 0u);
    EXPECT_EQ(captures(), 6u);
    EXPECT_EQ(captures(), 0u);
    // A map without a cube is passed over.
    AddMap(nullptr);
    EXPECT_EQ(captures(), 0u);
}
