// The resource manager's texture cache over the renderer's device textures:
// sharing by name, placeholders while loading in the background, reloads on
// a detail change, the tables, names from data, and leaks at shutdown.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "files/qlr_xml.h"
#include "render/qlr_colortextures.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendtexturecache.h"
#include "render/qlr_texture.h"
#include "support/render_fixture.h"
#include "support/resource_fixture.h"
#include "support/texture_fixture.h"

using namespace qlr;
using namespace resource_fixture;

namespace {

using render_fixture::IdOf;

fixtures::Bytes ColourDDS(uint side, uint levels, uint8_t value)
{
    const fixtures::DDSFormat argb = {"A8R8G8B8",      0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000,
                                      TEXFMT_A8R8G8B8, 32};
    fixtures::Bytes file = fixtures::DDSHeader(side, side, levels, argb, false);
    uint w = side;
    for (uint l = 0; l<levels; ++l, w = w> 1 ? w / 2 : 1)
        file.insert(file.end(), size_t(w) * w * 4, value);
    return file;
}

// The top-left pixel of level 0 (face +X of a cube), read by a lock.
uint Pixel(Texture* texture)
{
    LockedRect locked;
    uint value = 0xDEADBEEF;
    if (texture->IsCube()) {
        if (texture->LockCubeFace(CUBEFACE_POSITIVE_X, 0, nullptr, locked, nullptr, true)) {
            std::memcpy(&value, locked.pBits, 4);
            texture->UnlockCubeFace(CUBEFACE_POSITIVE_X, 0);
        }
    } else if (texture->Lock(0, nullptr, locked, nullptr, true)) {
        std::memcpy(&value, locked.pBits, 4);
        texture->Unlock(0);
    }
    return value;
}

using TextureTest = TextureResourceTest;

} // namespace

TEST_F(TextureTest, OneTextureForEverySpelling)
{
    WriteData("tex/foo.dds", ColourDDS(4, 1, 0x11));
    Texture* a = Texture::From(manager->CreateTextureFromFile("Tex/Foo.DDS", 0, 0, 0));
    ASSERT_TRUE(a);
    const uint32_t made = IdOf(a->GetD3DTexture());
    ASSERT_NE(made, 0u);
    const uint resources = renderer->GetNumResources();
    Texture* b = Texture::From(manager->CreateTextureFromFile("tex/foo", 0, 0, 0));
    ASSERT_TRUE(b);
    EXPECT_EQ(renderer->GetNumResources(), resources); // nothing new made
    EXPECT_EQ(IdOf(b->GetD3DTexture()), made);
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(b->RefCount(), 2);
    EXPECT_EQ(CStr(a->GetName()), CStr("tex/foo"));
    EXPECT_EQ(Pixel(a), 0x11111111u);
    EXPECT_EQ(Texture::From(manager->GetTexture("tex/foo.dds")), nullptr);
    Texture* c = Texture::From(manager->GetTexture("TEX/FOO"));
    ASSERT_TRUE(c);
    EXPECT_EQ(CStr(c->GetName()), CStr("tex/foo"));
    EXPECT_EQ(IdOf(c->GetD3DTexture()), made);
    EXPECT_EQ(a->RefCount(), 3);
    c->Release();
    b->Release();
    a->Release(); // cached, still in the tables
    Texture* cached = Texture::From(manager->GetTexture("tex/foo"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(IdOf(cached->GetD3DTexture()), made);
    EXPECT_EQ(cached->RefCount(), 1);
    EXPECT_EQ(renderer->GetNumResources(), resources);
    cached->Release();
    EXPECT_GT(manager->FlushCache(), 0u);
    EXPECT_EQ(Texture::From(manager->GetTexture("tex/foo")), nullptr);
}

TEST_F(TextureTest, DDSIsPreferredAndMissingFilesGiveNull)
{
    WriteData("both.dds", ColourDDS(2, 1, 0x22));
    fixtures::TGAOptions o;
    WriteData("both.tga", fixtures::MakeTGA(2, 2, fixtures::Bytes(16, 0x33), o));
    WriteData("only.tga", fixtures::MakeTGA(2, 2, fixtures::Bytes(16, 0x44), o));
    Texture* both = Texture::From(manager->CreateTextureFromFile("both", 0, 0, 0));
    Texture* only = Texture::From(manager->CreateTextureFromFile("only", 0, 0, 0));
    ASSERT_TRUE(both && only);
    EXPECT_EQ(Pixel(both), 0x22222222u);
    EXPECT_EQ(Pixel(only), 0x44444444u);
    EXPECT_EQ(Texture::From(manager->CreateTextureFromFile("none", 0, 0, 0)), nullptr);
    both->Release();
    only->Release();
}

TEST_F(TextureTest, OtherThreadsSeeThePlaceholderUntilTheFrameApplies)
{
    WriteData("bump.dds", ColourDDS(8, 4, 0x55));
    Texture* texture = nullptr;
    std::thread([&] { texture = Texture::From(manager->CreateTextureFromFile("bump", 0, 2, 0)); }).join();
    ASSERT_TRUE(texture);
    EXPECT_EQ(Pixel(texture), 0xFF7F7FFFu);
    EXPECT_TRUE(texture->IsLoading());
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    EXPECT_EQ(Pixel(texture), 0xFF7F7FFFu);
    // Loading textures count while the manager waits for them.
    EXPECT_EQ(manager->GetNumLoadingResources(), 1u);
    EXPECT_EQ(manager->GetNumRecentLoadingTextures(), 1u);
    EXPECT_EQ(manager->GetNumLoadingObjects(), 0u);
    EXPECT_TRUE(manager->WaitForTextures(false));
    EXPECT_EQ(manager->GetNumLoadingResources(), 0u);
    EXPECT_EQ(manager->GetNumRecentLoadingTextures(), 0u);
    manager->WaitForTextures(true);
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(Pixel(texture), 0x55555555u);
    EXPECT_EQ(texture->GetWidth(), 8u);
    EXPECT_FALSE(texture->IsLoading());
    EXPECT_TRUE(texture->GetFlags() & TEXFLAG_LOADED);
    texture->Release();

    // Placeholders by usage.
    struct {
        TextureUsage usage;
        uint colour;
    } placeholders[] = {{0, 0x007F7F7F}, {2, 0xFF7F7FFF}, {3, 0x7F007F00}, {9, 0}, {5, 0}};
    for (const auto& p : placeholders) {
        Texture* t = Texture::From(manager->CreatePlaceholderTexture("p", 0, p.usage));
        ASSERT_TRUE(t);
        EXPECT_EQ(Pixel(t), p.colour) << p.usage;
        t->Release();
    }
    Texture* cube = Texture::From(manager->CreatePlaceholderTexture("c", TEXFLAG_CUBE, 2));
    ASSERT_TRUE(cube);
    EXPECT_EQ(Pixel(cube), 0xFFFF8080u);
    cube->Release();
}

TEST_F(TextureTest, DetailChangeReloadsAllButExemptTextures)
{
    WriteData("big.dds", ColourDDS(64, 7, 0x66));
    WriteData("ui.dds", ColourDDS(64, 7, 0x77));
    Texture* big = Texture::From(manager->CreateTextureFromFile("big", 0, 0, 0));
    Texture* ui = Texture::From(manager->CreateTextureFromFile("ui", TEXFLAG_NOMIPMAPS, 0, 0));
    ASSERT_TRUE(big && ui);
    EXPECT_EQ(big->GetWidth(), 64u);
    TiXmlElement config("config");
    config.FindOrCreateChildElement("video")->SetAttribute("texturedetail", "1");
    manager->OnChangeSettings(&config);
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(big->GetWidth(), 32u);
    EXPECT_EQ(Pixel(big), 0x66666666u);
    EXPECT_EQ(ui->GetWidth(), 64u);

    // A texture that carries the background flag reloads in the background:
    // its placeholder first, then the image at the new detail.
    WriteData("sea.dds", ColourDDS(64, 7, 0x88));
    Texture* sea = Texture::From(manager->CreateTextureFromFile("sea", TEXFLAG_ONDEMAND, 3, 0));
    ASSERT_TRUE(sea);
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(sea->GetWidth(), 32u);
    // The loaded texture keeps the background flag of its request.
    EXPECT_TRUE(sea->GetFlags() & TEXFLAG_ONDEMAND);
    config.FirstChildElement("video")->SetAttribute("texturedetail", "2");
    manager->OnChangeSettings(&config);
    manager->Update(Timer::GetTicks(), 15);
    // The reload shows the placeholder of the texture's own usage: textures
    // keep usage 9 whatever they were asked with, so it is the black one.
    EXPECT_EQ(sea->GetUsage(), 9u);
    EXPECT_EQ(Pixel(sea), 0u);
    EXPECT_TRUE(sea->GetFlags() & TEXFLAG_BORROWED);
    EXPECT_EQ(big->GetWidth(), 16u); // loaded at once: reloaded at once
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(sea->GetWidth(), 16u);
    EXPECT_EQ(Pixel(sea), 0x88888888u);
    sea->Release();
    big->Release();
    ui->Release();
}

TEST_F(TextureTest, AnyTextureAndDirectLoadsStayOutOfTheTables)
{
    WriteData("Loose.dds", ColourDDS(2, 1, 0x99));
    Texture* loose = Texture::From(manager->LoadAnyTexture("Loose.png", 0, 0, 0));
    ASSERT_TRUE(loose);
    EXPECT_EQ(CStr(loose->GetName()), CStr("Loose"));
    EXPECT_EQ(Texture::From(manager->GetTexture("loose")), nullptr);
    EXPECT_EQ(Texture::From(manager->LoadAnyTexture("", 0, 0, 0)), nullptr);
    loose->Release(); // no manager: flushed at once

    // A background load outside the tables takes part in memory release
    // until it is flushed; afterwards the release must not reach it.
    Texture* later = Texture::From(manager->LoadAnyTexture("Loose", TEXFLAG_ONDEMAND, 0, 0));
    ASSERT_TRUE(later);
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(Pixel(later), 0x99999999u);
    later->Release();
    for (int i = 0; i < 3; ++i)
        manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(manager->FreeManagedMemory(1 << 20), 0u);

    WriteData("direct.tga", fixtures::MakeTGA(1, 1, fixtures::Bytes(4, 0xAB), fixtures::TGAOptions{}));
    Texture* direct = LoadTexture(renderer, "Direct.TGA", 0, 0);
    ASSERT_TRUE(direct);
    EXPECT_EQ(Pixel(direct), 0xABABABABu);
    EXPECT_EQ(LoadTexture(renderer, "direct", 0, 0), nullptr); // no extension search
    direct->Release();

    // A texture belongs to one manager at a time.
    Texture* mine = Texture::From(manager->CreatePlaceholderTexture("mine", 0, 0));
    EXPECT_TRUE(manager->AddTexture(mine));
    EXPECT_FALSE(manager->AddTexture(mine));
    const int refs = mine->RefCount();
    Texture* found = Texture::From(manager->GetTexture("MINE"));
    ASSERT_TRUE(found);
    EXPECT_EQ(CStr(found->GetName()), CStr("mine"));
    EXPECT_EQ(mine->RefCount(), refs + 1); // the reference went onto this one
    EXPECT_TRUE(manager->RemoveTexture(mine));
    EXPECT_EQ(Texture::From(manager->GetTexture("mine")), nullptr);
    mine->SetManager(nullptr);
    EXPECT_FALSE(manager->RemoveTexture(mine));
    mine->Release();
    mine->Release();
}

// Two managers over one renderer: a background load outside the tables is
// listed by the manager that queued it, leaves that list when it is
// flushed, and may outlive that manager.
TEST_F(TextureTest, ABackgroundTextureLeavesTheListOfTheManagerThatQueuedIt)
{
    WriteData("Loose.dds", ColourDDS(2, 1, 0x77));
    auto* second = new IResourceManager(renderer);
    Texture* later = Texture::From(second->LoadAnyTexture("Loose", TEXFLAG_ONDEMAND, 0, 0));
    ASSERT_TRUE(later);
    ASSERT_TRUE(WaitForLoaded(*second, 1));
    second->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(Pixel(later), 0x77777777u);
    later->Release(); // no owner: flushed at once
    for (int i = 0; i < 3; ++i)
        second->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(second->FreeManagedMemory(1 << 20), 0u);
    EXPECT_EQ(manager->FreeManagedMemory(1 << 20), 0u);

    // Held past the end of the manager that listed it.
    Texture* kept = Texture::From(second->LoadAnyTexture("Loose", TEXFLAG_ONDEMAND, 0, 0));
    ASSERT_TRUE(kept);
    ASSERT_TRUE(WaitForLoaded(*second, 1));
    second->Update(Timer::GetTicks(), 15);
    delete second;
    EXPECT_EQ(Pixel(kept), 0x77777777u);
    kept->Release();
    EXPECT_EQ(manager->FreeManagedMemory(1 << 20), 0u);
}

// Texture names come from data (materials, models, scripts, saves): they
// open only by checked names, never outside the mounts.
TEST_F(TextureTest, NamesFromDataStayInsideTheMounts)
{
    std::filesystem::create_directories(root / "data/sub");
    fsfix::WriteBytes(root / "outside/x.dds", ColourDDS(4, 1, 0x12));
    WriteData("tex/ok.dds", ColourDDS(4, 1, 0x34));
    const std::string climbing = "sub/../../outside/x";
    const std::string absolute = root / "outside/x";

    for (const std::string& name : {climbing, absolute}) {
        for (uint flags : {0u, uint(TEXFLAG_ONDEMAND)}) {
            EXPECT_EQ(Texture::From(manager->CreateTextureFromFile(name.c_str(), flags, 0, 0)), nullptr) << name;
            EXPECT_EQ(Texture::From(manager->LoadAnyTexture((name + ".dds").c_str(), flags, 0, 0)), nullptr) << name;
        }
        EXPECT_EQ(LoadTexture(renderer, (name + ".dds").c_str(), 0, 0), nullptr) << name;
        char physical[256];
        EXPECT_FALSE(ResourceManager::GetPhysicalTextureName(name.c_str(), physical)) << name;
        // A reload request named by such a name reads nothing.
        Texture* target = Texture::From(manager->CreatePlaceholderTexture("target", 0, 0));
        ASSERT_TRUE(target);
        auto* request = new LoadTextureResource(target, 0, 0, 0, 0);
        request->SetName((name + ".dds").c_str());
        EXPECT_FALSE(request->DoLoad()) << name;
        delete request;
        target->Release();
    }
    EXPECT_EQ(manager->GetNumLoadingResources(), 0u);

    // Names inside the mounts load as before.
    Texture* ok = Texture::From(manager->CreateTextureFromFile("tex/ok", 0, 0, 0));
    ASSERT_TRUE(ok);
    EXPECT_EQ(Pixel(ok), 0x34343434u);
    ok->Release();
}

namespace {

// Notes, for each texture request queued, whether its texture belonged to
// this manager at that moment: the loader thread may take the request at
// once and reads it.
struct WatchingManager : IResourceManager {
    using IResourceManager::IResourceManager;
    std::vector<bool> owned;
    void AddLoadResource(LoadResource* request) override
    {
        if (request->HasType(TYPEID_LOADTEXTURERESOURCE))
            owned.push_back(static_cast<LoadTextureResource*>(request)->GetTexture()->GetManager() ==
                            static_cast<ResourceManager*>(this));
        IResourceManager::AddLoadResource(request);
    }
};

} // namespace

TEST_F(TextureTest, ABackgroundTextureBelongsToItsManagerBeforeItsRequestIsQueued)
{
    WriteData("later.dds", ColourDDS(4, 1, 0x5A));
    delete manager;
    auto* watching = new WatchingManager(renderer);
    manager = watching;
    manager->SetCurrent();
    Texture* texture = Texture::From(manager->CreateTextureFromFile("later", TEXFLAG_ONDEMAND, 0, 0));
    ASSERT_TRUE(texture);
    EXPECT_EQ(watching->owned, std::vector<bool>{true});
    // The texture's manager is the one that holds it by its name.
    ResourceManager* owner = texture->GetManager();
    ASSERT_NE(owner, nullptr);
    const int refs = texture->RefCount();
    Texture* found = Texture::From(owner->GetTexture("later"));
    ASSERT_TRUE(found);
    EXPECT_EQ(CStr(found->GetName()), CStr("later"));
    EXPECT_EQ(texture->RefCount(), refs + 1);
    texture->Release(); // the one GetTexture added
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(Pixel(texture), 0x5A5A5A5Au);
    texture->Release();
}

TEST_F(TextureTest, TexturesStillHeldAtShutdownAreReported)
{
    WriteData("kept.dds", ColourDDS(2, 1, 1));
    Texture* kept = Texture::From(manager->CreateTextureFromFile("kept", 0, 0, 0));
    ASSERT_TRUE(kept);
    kept->AddRef();
    TakeLog();
    delete manager;
    manager = nullptr;
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"4 ==== Resource leaks ====", "4 kept   2"}));
}

