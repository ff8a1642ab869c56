// A widget manager with a renderer, a resource manager over a scratch data
// folder and an open scene: fonts, image sets and style files load from
// files the tests write.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "render/qlr_irenderer.h"
#include "resources/qlr_resourcemanager.h"
#include "support/image_fixtures.h"
#include "support/render_fixture.h"
#include "support/resource_fixture.h"
#include "widgets/qlr_iwidgetmanager.h"

namespace uitest {

struct UIResourceFixture : resource_fixture::ResourceTest {
    void SetUp() override
    {
        ResourceTest::SetUp();
        savedPool = qlr::g_pStatic;
        pool = qlr::CreateStaticBuffer(1 << 16, qlr::SBF_THREADSAFE);
        qlr::g_pStatic = pool;
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        resources = new qlr::IResourceManager(renderer);
        resources->SetCurrent();
        manager = new qlr::IWidgetManager(nullptr, 800, 600);
        device()->SetSnapshotCapacity(256);
        ASSERT_EQ(device()->BeginScene(), 0u);
    }
    void TearDown() override
    {
        if (renderer)
            device()->EndScene();
        delete manager;
        delete resources;
        if (renderer)
            renderer->Release();
        qlr::g_pStatic = savedPool;
        delete pool;
        ResourceTest::TearDown();
    }
    plat::gfx9::Device* device() const { return renderer->GetDXDevice(); }

    // A 32-bit TGA of that size.
    void WriteTexture(const std::string& name, uint32_t w, uint32_t h)
    {
        WriteData(name, fixtures::MakeTGA(w, h, fixtures::Bytes(size_t(w) * h * 4, 0x7F), fixtures::TGAOptions()));
    }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        WriteData(name, fixtures::Bytes(bytes.begin(), bytes.end()));
    }

    qlr::StaticBuffer* savedPool = nullptr;
    qlr::StaticBuffer* pool = nullptr;
    qlr::IRenderer* renderer = nullptr;
    qlr::IResourceManager* resources = nullptr;
    qlr::IWidgetManager* manager = nullptr;
};

} // namespace uitest
