// The sky tests' scaffolding: the current renderer on the headless device,
// inside a scene, and the bytes of device buffers.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "support/shader_root.h"

namespace sky_fixture {

class SkyRenderTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        ShaderRoot::Make();
        renderer->SetCurrent();
        ASSERT_EQ(renderer->BeginScene(), 0u);
    }
    void TearDown() override
    {
        if (renderer)
            renderer->EndScene();
        Free();
    }
    plat::gfx9::Device* device() const { return renderer->GetDXDevice(); }
};

template <class T> T BufferValue(const qlr::VertexBuffer* buffer, size_t byteOffset)
{
    T value;
    std::memcpy(&value, buffer->GetD3DBuffer()->Bits() + byteOffset, sizeof value);
    return value;
}

inline const qlr::ushort* Indices(const qlr::IndexBuffer* buffer)
{
    return reinterpret_cast<const qlr::ushort*>(buffer->GetD3DBuffer()->Bits());
}

} // namespace sky_fixture
