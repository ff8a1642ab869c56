// The material system's frame state: the global shader variables after
// construction, the camera and projection setters with their stacks, the
// frame calls and the render states they send, culling and depth bias.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "support/render_fixture.h"
#include "device_materials_fixture.h"
#include "material_identity.h"

using namespace qlr;
using material_identity::SameCounted;
namespace gfx = plat::gfx9;

namespace {

uint Bits(float f)
{
    uint b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

void ExpectRowNear(const Vector4& row, float x, float y, float z, float w)
{
    EXPECT_NEAR(row.x, x, 1e-5f);
    EXPECT_NEAR(row.y, y, 1e-5f);
    EXPECT_NEAR(row.z, z, 1e-5f);
    EXPECT_NEAR(row.w, w, 1e-5f);
}

// The first pixel of a 2D texture or of a cube's first face, as 0xAARRGGBB.
uint FirstPixel(Texture* texture)
{
    LockedRect locked{};
    uint pixel = 0;
    if (texture->IsCube()) {
        if (texture->LockCubeFace(CUBEFACE_POSITIVE_X, 0, nullptr, locked, nullptr, true)) {
            std::memcpy(&pixel, locked.pBits, sizeof pixel);
            texture->UnlockCubeFace(CUBEFACE_POSITIVE_X, 0);
        }
    } else if (texture->Lock(0, nullptr, locked, nullptr, true)) {
        std::memcpy(&pixel, locked.pBits, sizeof pixel);
        texture->Unlock(0);
    }
    return pixel;
}

uint Channel(float v)
{
    return static_cast<uint>(std::lround(v * 255.0f));
}

// A class that notes the frame calls it receives.
class FrameProbe : public MaterialClass {
public:
    FrameProbe(const char* name, std::vector<std::string>* log) : MaterialClass(nullptr), m_pName(name), m_pLog(log)
    {
    }
    const char* GetName() const override { return m_pName; }
    void BeginFrame() override { m_pLog->push_back(std::string("Begin:") + m_pName); }
    void EndFrame() override { m_pLog->push_back(std::string("End:") + m_pName); }

private:
    const char* m_pName;
    std::vector<std::string>* m_pLog;
};

// The text of an engine header.
std::string EngineHeader(const char* path)
{
    std::ifstream in(std::string(QLR_TEST_DATA_DIR) + "/../../engine/include/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The part of a text from the first `open` to the next "};" after it.
std::string Block(const std::string& text, const char* open)
{
    const size_t start = text.find(open);
    const size_t end = start == std::string::npos ? start : text.find("};", start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

TEST(FrameStateVariables, ConstructionRegistersTheThirtyOneInOrderWithTheirFirstValues)
{
    IMaterialSystem materials(nullptr);
    // The variables as the system's table declares them, and the order of
    // their indexes in its header: the two agree, and a system registers
    // each variable at its index with its type and count.
    const std::string indexes = Block(EngineHeader("materials/qlr_materialsystem.h"), "enum MaterialVariable");
    std::vector<std::string> order;
    std::istringstream enumerators(indexes);
    for (std::string line; std::getline(enumerators, line);) {
        const size_t at = line.find("MV_");
        if (at != std::string::npos && line.find(',') != std::string::npos)
            order.push_back(line.substr(at, line.find_first_of(" ,", at) - at));
    }
    ASSERT_EQ(order.size(), size_t(MV_COUNT));
    for (uint i = 0; i < uint(MV_COUNT); ++i) {
        const MaterialVariableDecl& row = kMaterialVariables[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.name, order[i]);
        EXPECT_STREQ(materials.GetVariableName(i), row.name);
        EXPECT_EQ(materials.GetVariableType(i), row.type);
        EXPECT_EQ(materials.GetVariableCount(i), row.count);
    }
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_SHADOW_MIN_DISTANCE), 3500.0f);
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_SHADOW_MAX_DISTANCE), 6200.0f);
    const Vector4& shadow = materials.GetVector(MV_SHADOWMAP_PARAMS);
    EXPECT_NEAR(shadow.x, 4096.0f / 2700.0f, 1e-5f);
    EXPECT_NEAR(shadow.y, -3500.0f / 2700.0f, 1e-5f);
    EXPECT_EQ(shadow.z, 0.0f);
    EXPECT_EQ(shadow.w, 0.0f);
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_OBJECT_LOD_SCALE), 1.0f);
    EXPECT_EQ(materials.GetScalar(MV_DEPTH_RANGE), 0.0f);
    EXPECT_EQ(materials.GetDepthBias(), -1.0f);
    EXPECT_EQ(materials.GetProjectionDepth(), 0u);
    EXPECT_EQ(materials.GetCameraDepth(), 0u);
}

struct FrameStateTest : DeviceMaterialsFixture<800, 600> {
    // How often each of the states was sent since the log was cleared.
    uint Sent(uint state) const
    {
        uint n = 0;
        for (const gfx::CallRecord& r : device()->GetCallLog())
            if (r.call == gfx::Call::SetRenderState && r.args[0] == state)
                ++n;
        return n;
    }
};

TEST_F(FrameStateTest, DefaultTexturesHoldTheirColoursAndTheShadowMapSharesTheBlackOne)
{
    const struct {
        uint variable;
        float r, g, b, a;
        bool cube;
    } cases[] = {
        {MV_IDENTNORMAL_TEXTURE, 0.5f, 0.5f, 1.0f, 1.0f, false},
        {MV_IDENTNORMALDXT_TEXTURE, 0.0f, 0.5f, 0.0f, 0.5f, false},
        {MV_BLACK_TEXTURE, 0.0f, 0.0f, 0.0f, 1.0f, false},
        {MV_WHITE_TEXTURE, 1.0f, 1.0f, 1.0f, 1.0f, false},
        {MV_GRAY_TEXTURE, 0.5f, 0.5f, 0.5f, 1.0f, false},
        {MV_DEFAULT_SKY_TEXTURE, 0.13f, 0.64f, 0.7f, 0.0f, true},
        {MV_WHITE_CUBE_TEXTURE, 1.0f, 1.0f, 1.0f, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(materials->GetVariableName(c.variable));
        Texture* texture = materials->GetTexture(c.variable);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->IsCube(), c.cube);
        EXPECT_EQ(texture->GetWidth(), 1u);
        const uint pixel = FirstPixel(texture);
        EXPECT_NEAR(double(pixel >> 24), double(Channel(c.a)), 1.0);
        EXPECT_NEAR(double((pixel >> 16) & 0xFF), double(Channel(c.r)), 1.0);
        EXPECT_NEAR(double((pixel >> 8) & 0xFF), double(Channel(c.g)), 1.0);
        EXPECT_NEAR(double(pixel & 0xFF), double(Channel(c.b)), 1.0);
        // The variable's reference and the cache's.
        if (c.variable != MV_BLACK_TEXTURE) {
            EXPECT_EQ(texture->RefCount(), 2);
        }
    }
    Texture* black = materials->GetTexture(MV_BLACK_TEXTURE);
    EXPECT_TRUE(SameCounted(materials->GetTexture(MV_TERRAIN_SHADOW_MAP), black));
    EXPECT_EQ(black->RefCount(), 3); // the cache, variable 12 and variable 29
    EXPECT_EQ(materials->GetNumColorTextures(), 7u);
}

TEST_F(FrameStateTest, CameraSetterPublishesViewEyeAndBillboard)
{
    // A camera turned a quarter about Z, at (1, 2, 3).
    const Matrix43 camera(0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3);
    materials->BeginFrame(camera, 0);
    ExpectRowNear(materials->GetVector(MV_EYE_POS), 1, 2, 3, 0);
    const Matrix44& billboard = materials->GetMatrix(MV_BILLBOARD_MATRIX);
    ExpectRowNear(billboard.m[0], 0, 1, 0, 0);
    ExpectRowNear(billboard.m[1], -1, 0, 0, 0);
    ExpectRowNear(billboard.m[2], 0, 0, -1, 0);
    ExpectRowNear(billboard.m[3], 0, 0, 0, 1);
    // The view: rows (-b0, -c0, a0), (-b1, -c1, a1), (b2, c2, -a2) and the
    // translation (p.b', p.c', -p.a').
    const Matrix44& view = materials->GetMatrix(MV_VIEW_MATRIX);
    ExpectRowNear(view.m[0], 1, 0, 0, 0);
    ExpectRowNear(view.m[1], 0, 0, 1, 0);
    ExpectRowNear(view.m[2], 0, 1, 0, 0);
    ExpectRowNear(view.m[3], -1, -3, -2, 1);
    // The camera position goes to the origin of the view.
    const Vector3 p = camera.m[3];
    for (int j = 0; j < 3; ++j) {
        const float v = p.x * (&view.m[0].x)[j] + p.y * (&view.m[1].x)[j] + p.z * (&view.m[2].x)[j] + (&view.m[3].x)[j];
        EXPECT_NEAR(v, 0.0f, 1e-5f);
    }
    // The transposed 3 x 4 view: its rows are the view's columns.
    const Matrix34& vt = materials->GetMatrix34(MV_VIEWTRANS_MATRIX);
    EXPECT_FLOAT_EQ(vt.m[1][2], view.m[2].y);
    EXPECT_FLOAT_EQ(vt.m[0][3], view.m[3].x);
    EXPECT_FLOAT_EQ(vt.m[2][3], view.m[3].z);
    const Matrix44& cam = materials->GetMatrix(MV_CAMERA_MATRIX);
    ExpectRowNear(cam.m[3], 1, 2, 3, 1);
    EXPECT_EQ(materials->GetMatrix(MV_INVVIEW_MATRIX).m[1], cam.m[1]);
    EXPECT_FLOAT_EQ(materials->GetMatrix(MV_INVVIEWTRANS_MATRIX).m[0].w, 1.0f);

    // An identity camera at (1, 2, 3) also maps its position to the origin.
    Matrix43 plain(true);
    plain.m[3] = Vector3(1, 2, 3);
    const Matrix43 v = IMaterialSystem::ViewFromCamera(plain);
    const Vector3 origin = v.TransformPoint(plain.m[3]);
    EXPECT_NEAR(origin.x, 0.0f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-6f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-6f);
}

TEST_F(FrameStateTest, ProjectionSetterSetsAspectViewportPlanesAndLeavesProjectViewAlone)
{
    Matrix44 a;
    a.SetIdentity();
    a.m[0].x = 2.0f;
    Matrix44 b;
    b.SetIdentity();
    b.m[1].y = 5.0f;
    ASSERT_TRUE(materials->PushProjection(10, 20, 640, 480, a, 1.0f, 100.0f));
    EXPECT_FLOAT_EQ(materials->GetScalar(MV_ASPECT), 4.0f / 3.0f);
    const gfx::Viewport& vp = device()->PeekViewport();
    EXPECT_EQ(vp.x, 10u);
    EXPECT_EQ(vp.y, 20u);
    EXPECT_EQ(vp.width, 640u);
    EXPECT_EQ(vp.height, 480u);
    EXPECT_EQ(vp.minZ, 0.0f);
    EXPECT_EQ(vp.maxZ, 1.0f);
    EXPECT_FLOAT_EQ(materials->GetScalar(MV_NEARPLANE), 1.0f);
    EXPECT_FLOAT_EQ(materials->GetScalar(MV_FARPLANE), 100.0f);
    EXPECT_FLOAT_EQ(materials->GetMatrix(MV_PROJECTTRANS_MATRIX).m[0].x, 2.0f);

    Matrix43 cameraC(true);
    cameraC.m[3] = Vector3(0, 0, 5);
    Matrix43 viewC(true);
    viewC.m[3] = Vector3(7, 0, 0);
    ASSERT_TRUE(materials->PushCamera(cameraC, viewC));
    const Matrix44 ca = Matrix44(viewC) * a;
    EXPECT_EQ(materials->GetMatrix(MV_PROJECTVIEW_MATRIX).m[3], ca.m[3]);

    // Projection B: the projection changes, the combination still uses A.
    ASSERT_TRUE(materials->PushProjection(0, 0, 0, 10, b, 2.0f, 50.0f));
    EXPECT_FLOAT_EQ(materials->GetMatrix(MV_PROJECT_MATRIX).m[1].y, 5.0f);
    EXPECT_EQ(materials->GetMatrix(MV_PROJECTVIEW_MATRIX).m[3], ca.m[3]);
    // A zero width keeps the aspect and the viewport, still sets the planes.
    EXPECT_FLOAT_EQ(materials->GetScalar(MV_ASPECT), 4.0f / 3.0f);
    EXPECT_EQ(device()->PeekViewport().width, 640u);
    EXPECT_FLOAT_EQ(materials->GetScalar(MV_FARPLANE), 50.0f);

    materials->PopProjection();
    EXPECT_FLOAT_EQ(materials->GetMatrix(MV_PROJECT_MATRIX).m[0].x, 2.0f);
    EXPECT_FLOAT_EQ(materials->GetMatrix(MV_PROJECT_MATRIX).m[1].y, 1.0f);
    materials->PopCamera();
    materials->PopProjection();
    EXPECT_EQ(materials->GetProjectionDepth(), 0u);
    EXPECT_EQ(materials->GetCameraDepth(), 0u);

    // A pop at depth 0 changes nothing.
    const Matrix44 project = materials->GetMatrix(MV_PROJECT_MATRIX);
    const Vector4 eye = materials->GetVector(MV_EYE_POS);
    const float aspect = materials->GetScalar(MV_ASPECT);
    materials->PopProjection();
    materials->PopCamera();
    EXPECT_EQ(materials->GetProjectionDepth(), 0u);
    EXPECT_EQ(materials->GetCameraDepth(), 0u);
    EXPECT_EQ(materials->GetMatrix(MV_PROJECT_MATRIX).m[0], project.m[0]);
    EXPECT_EQ(materials->GetVector(MV_EYE_POS), eye);
    EXPECT_EQ(materials->GetScalar(MV_ASPECT), aspect);
}

TEST_F(FrameStateTest, DepthParamsDivideByTheDepthRangeOnceTheRangeIsKnown)
{
    Matrix44 p;
    p.SetIdentity();
    const struct {
        float range, nearPlane, farPlane;
        float x, y;
    } cases[] = {
        // No range yet: the divisor is 1.
        {0.0f, 1.0f, 100.0f, -99.0f, 100.0f},
        // g = (far / range) * near = 2.
        {400.0f, 8.0f, 100.0f, -46.0f, 50.0f},
        // A zero near plane makes g zero: the divisor is 1.
        {400.0f, 0.0f, 100.0f, -100.0f, 100.0f},
        // A product that overflows: the divisor is 1.
        {1e-30f, 1e30f, 1e30f, 0.0f, 1e30f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        materials->SetScalar(MV_DEPTH_RANGE, c.range);
        ASSERT_TRUE(materials->PushProjection(0, 0, 4, 4, p, c.nearPlane, c.farPlane));
        const Vector4& d = materials->GetVector(MV_DEPTH_PARAMS);
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
        EXPECT_FLOAT_EQ(d.x, c.x);
        EXPECT_FLOAT_EQ(d.y, c.y);
        materials->PopProjection();
    }
}

TEST_F(FrameStateTest, BeginFrameSendsTheStatesOfItsRenderTypeOnce)
{
    struct Case {
        uint type;
        bool reverse;
        uint fill;
        uint cull;       // 0: not sent
        uint depthState; // the renderer's depth-stencil state afterwards
    } cases[] = {
        {0, false, gfx::FILL_SOLID, 0, 2},
        {3, true, gfx::FILL_SOLID, 0, 2},
        {101, false, gfx::FILL_WIREFRAME, gfx::CULL_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Start each case from a known, different state.
        renderer->SetRenderState(gfx::RS_FILLMODE, gfx::FILL_POINT);
        renderer->SetRenderState(gfx::RS_COLORWRITEENABLE, 0);
        renderer->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
        renderer->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_CW);
        renderer->SetRenderState(gfx::RS_DEPTHBIAS, Bits(0.5f));
        renderer->SetBlendState(0, BlendState(BlendState::OPAQUE));
        materials->SetDepthBias(5.0f);
        device()->SetCallLogCapacity(4096);
        device()->ClearRecords();
        materials->BeginFrame(Matrix43(true), c.type);
        EXPECT_EQ(materials->GetReverseCulling(), c.reverse);
        EXPECT_EQ(device()->PeekRenderState(gfx::RS_FILLMODE), c.fill);
        EXPECT_EQ(Sent(gfx::RS_FILLMODE), 1u);
        EXPECT_EQ(Sent(gfx::RS_COLORWRITEENABLE), 1u);
        EXPECT_EQ(device()->PeekRenderState(gfx::RS_COLORWRITEENABLE), 0xFu);
        EXPECT_EQ(Sent(gfx::RS_DEPTHBIAS), 1u);
        EXPECT_EQ(device()->PeekRenderState(gfx::RS_DEPTHBIAS), 0u);
        EXPECT_EQ(renderer->GetDepthStencilState(), c.depthState);
        if (c.type == 101) {
            EXPECT_EQ(Sent(gfx::RS_ALPHABLENDENABLE), 1u);
            EXPECT_EQ(device()->PeekRenderState(gfx::RS_ALPHABLENDENABLE), 0u);
            EXPECT_EQ(renderer->GetBlendState(0).m_iValue, BlendState::OFF);
            EXPECT_EQ(Sent(gfx::RS_ALPHATESTENABLE), 1u);
            EXPECT_EQ(device()->PeekRenderState(gfx::RS_ALPHATESTENABLE), 0u);
            EXPECT_EQ(Sent(gfx::RS_CULLMODE), 1u);
            EXPECT_EQ(device()->PeekRenderState(gfx::RS_CULLMODE), c.cull);
            // The next blend state goes to the device.
            device()->ClearRecords();
            renderer->SetBlendState(0, BlendState(BlendState::OPAQUE));
            EXPECT_EQ(Sent(gfx::RS_ALPHABLENDENABLE), 1u);
        } else {
            EXPECT_EQ(Sent(gfx::RS_ALPHATESTENABLE), 0u);
            EXPECT_EQ(Sent(gfx::RS_CULLMODE), 0u);
        }
        materials->EndFrame();
    }
}

TEST_F(FrameStateTest, FrameCallsReachEveryClassInRegistrationOrderWithTheClockTime)
{
    std::vector<std::string> log;
    ASSERT_TRUE(materials->RegisterMaterialClass(new FrameProbe("B", &log)));
    ASSERT_TRUE(materials->RegisterMaterialClass(new FrameProbe("A", &log)));
    uint64 now = 12345;
    materials->SetFrameClock([&now] { return now; });
    const uint frame = materials->GetFrameNumber();
    materials->BeginFrame(Matrix43(true), 1);
    materials->EndFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"Begin:B", "Begin:A", "End:B", "End:A"}));
    EXPECT_EQ(materials->GetFrameTime(), 12345u);
    EXPECT_EQ(materials->GetFrameNumber(), frame + 1);
    now = 2500;
    materials->OnBeginFrame();
    EXPECT_FLOAT_EQ(materials->GetScalar(MV_TIME), 2.5f);
}

TEST_F(FrameStateTest, CullingFollowsTheMaterialFlagAndReverseCulling)
{
    Material* culled = materials->GetMaterial(CStr("culled"));
    Material* open = materials->GetMaterial(CStr("open"));
    culled->SetFlags(MF_CULLING);
    open->ClearFlags(MF_CULLING);
    const struct {
        bool reverse;
        uint culledMode, openMode, defaultMode;
    } cases[] = {
        {false, gfx::CULL_CCW, gfx::CULL_NONE, gfx::CULL_CCW},
        {true, gfx::CULL_CW, gfx::CULL_NONE, gfx::CULL_CW},
    };
    for (const auto& c : cases) {
        materials->SetReverseCulling(c.reverse);
        materials->SetMaterialCulling(culled);
        EXPECT_EQ(device()->PeekRenderState(gfx::RS_CULLMODE), c.culledMode);
        materials->SetMaterialCulling(open);
        EXPECT_EQ(device()->PeekRenderState(gfx::RS_CULLMODE), c.openMode);
        materials->SetDefaultCulling();
        EXPECT_EQ(device()->PeekRenderState(gfx::RS_CULLMODE), c.defaultMode);
    }
    EXPECT_TRUE(materials->ToggleReverseCulling() == false);
    culled->Release();
    open->Release();
}

TEST_F(FrameStateTest, DepthBiasIsSentOnlyOnAChange)
{
    device()->SetCallLogCapacity(256);
    device()->ClearRecords();
    materials->SetDepthBias(2.0f);
    materials->SetDepthBias(2.0f);
    EXPECT_EQ(Sent(gfx::RS_DEPTHBIAS), 1u);
    EXPECT_EQ(Sent(gfx::RS_SLOPESCALEDEPTHBIAS), 1u);
    EXPECT_EQ(device()->PeekRenderState(gfx::RS_DEPTHBIAS), Bits(2.0f * 0.000001f));
    EXPECT_EQ(device()->PeekRenderState(gfx::RS_SLOPESCALEDEPTHBIAS), Bits(1.0f));
    materials->SetDepthBias(0.0f);
    EXPECT_EQ(device()->PeekRenderState(gfx::RS_DEPTHBIAS), 0u);
    EXPECT_EQ(device()->PeekRenderState(gfx::RS_SLOPESCALEDEPTHBIAS), 0u);
}

TEST_F(FrameStateTest, OverManyFramesDepthBiasAndCullingAreSentOncePerChange)
{
    Material* culled = materials->GetMaterial(CStr("culled"));
    culled->SetFlags(MF_CULLING);
    // Each frame draws one culled material with a depth bias, as a pass would;
    // the device must hear a state only when its value changes.
    const struct {
        uint type;
        float bias;
        uint biasSends, cullSends;
    } frames[] = {
        {1, 0.0f, 0, 0},   // counter-clockwise culling and a bias of 0 are the device's own
        {1, 0.0f, 0, 0},
        {3, 0.0f, 0, 1},   // mirrored: clockwise
        {3, 0.0f, 0, 0},
        {1, 4.0f, 1, 1},   // back to counter-clockwise, a bias
        {1, 4.0f, 2, 0},   // the frame's start resets the bias, the draw sets it again
        {101, 0.0f, 1, 2}, // wireframe culls nothing, the draw culls again
        {1, 0.0f, 0, 0},
    };
    const uint begun = materials->GetFrameNumber();
    const uint ended = materials->GetEndedFrames();
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        const uint64_t bias = device()->GetRenderStateSetCount(gfx::RS_DEPTHBIAS);
        const uint64_t cull = device()->GetRenderStateSetCount(gfx::RS_CULLMODE);
        materials->BeginFrame(Matrix43(true), frames[i].type);
        materials->SetMaterialCulling(culled);
        materials->SetDepthBias(frames[i].bias);
        materials->EndFrame();
        EXPECT_EQ(device()->GetRenderStateSetCount(gfx::RS_DEPTHBIAS) - bias, frames[i].biasSends);
        EXPECT_EQ(device()->GetRenderStateSetCount(gfx::RS_CULLMODE) - cull, frames[i].cullSends);
    }
    EXPECT_EQ(materials->GetFrameNumber() - begun, std::size(frames));
    EXPECT_EQ(materials->GetEndedFrames() - ended, std::size(frames));
    culled->Release();
}

// A device with the given raster caps.
struct RasterCapsTest : ::testing::TestWithParam<uint> {
    void SetUp() override
    {
        gfx::AdapterConfig adapter = gfx::DefaultAdapter();
        adapter.caps.rasterCaps = GetParam();
        gfx::SetAdapterTable({adapter});
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        materials.reset(new IMaterialSystem(renderer));
        renderer->GetDXDevice()->SetCallLogCapacity(256);
        renderer->GetDXDevice()->ClearRecords();
    }
    void TearDown() override
    {
        materials.reset();
        if (renderer)
            renderer->Release();
        gfx::SetAdapterTable({});
    }
    uint Sent(uint state) const
    {
        uint n = 0;
        for (const gfx::CallRecord& r : renderer->GetDXDevice()->GetCallLog())
            if (r.call == gfx::Call::SetRenderState && r.args[0] == state)
                ++n;
        return n;
    }
    render_fixture::FakeEngine engine;
    IRenderer* renderer = nullptr;
    std::unique_ptr<IMaterialSystem> materials;
};

TEST_P(RasterCapsTest, WithoutSlopeScaledBiasOnlyAZeroBiasIsSent)
{
    const bool depthBias = (GetParam() & gfx::PRASTERCAPS_DEPTHBIAS) != 0;
    renderer->SetRenderState(gfx::RS_DEPTHBIAS, Bits(1.0f));
    renderer->GetDXDevice()->ClearRecords();
    materials->SetDepthBias(2.0f);
    EXPECT_EQ(Sent(gfx::RS_DEPTHBIAS), 0u);
    EXPECT_EQ(Sent(gfx::RS_SLOPESCALEDEPTHBIAS), 0u);
    materials->SetDepthBias(0.0f);
    EXPECT_EQ(Sent(gfx::RS_DEPTHBIAS), depthBias ? 1u : 0u);
    EXPECT_EQ(Sent(gfx::RS_SLOPESCALEDEPTHBIAS), 0u);
}

INSTANTIATE_TEST_SUITE_P(NoSlopeScale, RasterCapsTest, ::testing::Values(0u, uint(gfx::PRASTERCAPS_DEPTHBIAS)));

} // namespace
