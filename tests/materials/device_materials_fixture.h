// A material system over a headless renderer of the given size, made for
// each test and released after it.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "materials/qlr_materialsystem.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "support/render_fixture.h"

template <qlr::uint Width = 1280, qlr::uint Height = 720>
struct DeviceMaterialsFixture : ::testing::Test {
    render_fixture::FakeEngine engine;
    qlr::IRenderer* renderer = render_fixture::NewRenderer(Width, Height);
    std::unique_ptr<qlr::IMaterialSystem> materials;
    void SetUp() override
    {
        ASSERT_NE(renderer, nullptr);
        materials.reset(new qlr::IMaterialSystem(renderer));
    }
    void TearDown() override
    {
        materials.reset();
        if (renderer)
            renderer->Release();
    }
    plat::gfx9::Device* device() const { return renderer->GetDXDevice(); }
};
