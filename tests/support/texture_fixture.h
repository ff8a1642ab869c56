// The resource manager of the resource tests (resource_fixture.h) made over
// a headless renderer, so that it reads texture files from the scratch
// folder's "data" mount. Shared by the tests of textures and of what loads
// them.
#pragma once
#include <gtest/gtest.h>

#include "render/qlr_irenderer.h"
#include "resources/qlr_resourcemanager.h"
#include "support/render_fixture.h"
#include "support/resource_fixture.h"

namespace resource_fixture {

struct TextureResourceTest : ResourceTest {
    qlr::IRenderer* renderer = nullptr;
    qlr::IResourceManager* manager = nullptr;
    void SetUp() override
    {
        ResourceTest::SetUp();
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_TRUE(renderer);
        manager = new qlr::IResourceManager(renderer);
        manager->SetCurrent();
    }
    void TearDown() override
    {
        delete manager;
        if (renderer)
            renderer->Release();
        ResourceTest::TearDown();
    }
};

} // namespace resource_fixture
