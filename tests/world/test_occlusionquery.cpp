// Occlusion queries on the headless device: the per-view slot cycle (asked,
// issued, read a frame or more later), the batch's shaders, constants and
// states, the square kept in the pipeline's static vertex cache, device
// queries that cannot be made or were reset, destruction and the world's
// teardown, and the saved form with its reading rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "materials/material_identity.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matenginecommon.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendquery.h"
#include "render/qlr_rendstate.h"
#include "support/render_fixture.h"
#include "support/identity.h"
#include "support/shader_root.h"
#include "world/qlr_occlusionquery.h"
#include "world/qlr_pipeline.h"
#include "plain_world.h"

using namespace qlr;
namespace gfx = plat::gfx9;

namespace {

class OcclusionQueryTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        Make();
        ASSERT_NE(renderer, nullptr);
        Source("vs_shapes.hlsl", "float4 main(float3 p : POSITION) : POSITION { return float4(p, 1); }\n");
        Source("vs_occlusion.hlsl", "float4 main(float3 p : POSITION) : POSITION { return float4(p, 1); }\n");
        Source("ps_color.hlsl", "float4 c : register(c2);\nfloat4 main() : COLOR0 { return c; }\n");
        renderer->SetCurrent();
        materials = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(materials, nullptr);
        ASSERT_TRUE(materials->AddMaterialClass(new MatEngineCommon(materials)));
        PipelineDescription description;
        description.staticVertexBytes = 4096;
        description.staticIndexCount = 64;
        description.dynamicVertexBytes = 4096;
        description.dynamicIndexCount = 64;
        pipeline = new Pipeline(renderer, description);
        world = new PlainWorld();
        device = renderer->GetDXDevice();
        device->SetSnapshotCapacity(64);
    }
    void TearDown() override
    {
        delete world;
        delete pipeline;
        delete materials;
        Free();
    }
    // One frame's batch for the view; the draws it made.
    std::vector<const gfx::DrawSnapshot*> Render(uint view = 0)
    {
        device->ClearRecords();
        EXPECT_EQ(renderer->BeginScene(), 0u);
        world->RenderOcclusionQueries(pipeline, view);
        renderer->EndScene();
        return device->GetSnapshots();
    }
    // The vertex constant register of a draw as four floats.
    static std::vector<float> VS(const gfx::DrawSnapshot* draw, uint reg)
    {
        return std::vector<float>(draw->vsFloat[reg], draw->vsFloat[reg] + 4);
    }
    static std::vector<float> PS(const gfx::DrawSnapshot* draw, uint reg)
    {
        return std::vector<float>(draw->psFloat[reg], draw->psFloat[reg] + 4);
    }

    MaterialSystem* materials = nullptr;
    Pipeline* pipeline = nullptr;
    PlainWorld* world = nullptr;
    gfx::Device* device = nullptr;
};

TEST_F(OcclusionQueryTest, TheCountArrivesFramesAfterTheFirstAskAndTheQueryRunsOn)
{
    OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(10, 0, 0), 1.0f);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(world->GetNumOcclusionQueries(), 1u);
    // Not asked yet: a render issues nothing.
    EXPECT_TRUE(Render().empty());

    device->ScriptOcclusionResult(120, 1); // ready at the second poll
    device->ScriptOcclusionResult(75, 0);
    EXPECT_EQ(query->GetResult(0), -1);
    EXPECT_TRUE(query->NeedUpdate(0));
    EXPECT_EQ(Render().size(), 1u);
    EXPECT_EQ(query->GetSlot(0).state, OcclusionQuery::STATE_ISSUED);

    // Not ready: the last count known (none yet), and nothing issued again.
    EXPECT_EQ(query->GetResult(0), -1);
    EXPECT_TRUE(Render().empty());
    // Ready: the count, and the slot is asked again.
    EXPECT_EQ(query->GetResult(0), 120);
    EXPECT_TRUE(query->NeedUpdate(0));
    EXPECT_EQ(Render().size(), 1u);
    EXPECT_EQ(query->GetResult(0), 75);
}

TEST_F(OcclusionQueryTest, ViewsKeepTheirOwnRequestsAndCounts)
{
    OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(0, 0, 0), 1.0f);
    ASSERT_NE(query, nullptr);
    device->ScriptOcclusionResult(11, 0);
    device->ScriptOcclusionResult(22, 0);
    EXPECT_EQ(query->GetResult(0), -1);
    EXPECT_EQ(query->GetResult(1), -1);
    EXPECT_EQ(query->GetSlot(2).state, OcclusionQuery::STATE_IDLE);
    EXPECT_EQ(Render(1).size(), 1u); // view 1 ends first: it gets 11
    EXPECT_EQ(query->GetSlot(0).state, OcclusionQuery::STATE_REQUESTED);
    EXPECT_EQ(Render(0).size(), 1u);
    EXPECT_EQ(query->GetResult(0), 22);
    EXPECT_EQ(query->GetResult(1), 11);
    // Views outside 0 to 31 are nobody's.
    for (uint view : {32u, 0xFFFFFFFFu}) {
        EXPECT_EQ(query->GetResult(view), -1) << view;
        EXPECT_FALSE(query->NeedUpdate(view)) << view;
    }
    EXPECT_TRUE(Render(32).empty());
}

TEST_F(OcclusionQueryTest, TheBatchDrawsTheSquareWithItsShadersConstantsAndStates)
{
    Matrix44 view;
    view.SetIdentity();
    view[0] = Vector4(0, 0, 1, 0);
    view[1] = Vector4(1, 0, 0, 0);
    view[2] = Vector4(0, 1, 0, 0);
    view[3] = Vector4(2, 3, 4, 1);
    materials->SetMatrix(MV_VIEW_MATRIX, view);
    materials->SetVector(MV_EYE_POS, Vector4(1, 1, 1, 0));
    materials->SetScalar(MV_ASPECT, 2.0f);
    Matrix44 viewProjection;
    viewProjection.SetIdentity();
    viewProjection[3] = Vector4(7, 8, 9, 1);
    materials->SetMatrix(MV_PROJECTVIEW_MATRIX, viewProjection);
    materials->SetMatrix34(MV_VIEWTRANS_MATRIX, Matrix34(Matrix43(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)));
    materials->SetDepthBias(-1.0f);
    renderer->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE + 1);

    OcclusionQuery* large = world->CreateOcclusionQuery(Vector3(4, 5, 6), 5.0f);
    OcclusionQuery* small = world->CreateOcclusionQuery(Vector3(4, 5, 6), 0.5f);
    ASSERT_TRUE(large && small);
    large->GetResult(3);
    small->GetResult(3);
    auto draws = Render(3);
    ASSERT_EQ(draws.size(), 2u);
    for (const gfx::DrawSnapshot* draw : draws) {
        EXPECT_EQ(draw->vertexShaderLabel.rfind("vs_occlusion", 0), 0u) << draw->vertexShaderLabel;
        EXPECT_EQ(draw->pixelShaderLabel.rfind("ps_color", 0), 0u) << draw->pixelShaderLabel;
        EXPECT_EQ(draw->call, gfx::Call::DrawPrimitive);
        EXPECT_EQ(draw->args[0], uint(gfx::PT_TRIANGLESTRIP));
        EXPECT_EQ(draw->args[1], 0u);
        EXPECT_EQ(draw->args[2], 2u);
        EXPECT_EQ(draw->streams[0].stride, 12u);
        EXPECT_EQ(PS(draw, 2), (std::vector<float>{1, 0, 0, 1}));
        EXPECT_EQ(VS(draw, 19), (std::vector<float>{7, 8, 9, 1}));
        // The view's rotation rows without their translation.
        EXPECT_EQ(VS(draw, 20), (std::vector<float>{1, 4, 7, 0}));
        EXPECT_EQ(VS(draw, 22), (std::vector<float>{3, 6, 9, 0}));
        // The view's columns, then the offset from the camera.
        EXPECT_EQ(VS(draw, 32), (std::vector<float>{0, 1, 0, 3}));
        EXPECT_EQ(VS(draw, 33), (std::vector<float>{0, 0, 1, 4}));
        EXPECT_EQ(VS(draw, 34), (std::vector<float>{1, 0, 0, 5}));
        EXPECT_EQ(draw->renderStates[gfx::RS_COLORWRITEENABLE], 0u);
        EXPECT_EQ(draw->renderStates[gfx::RS_CULLMODE], uint(gfx::CULL_NONE));
        EXPECT_EQ(draw->renderStates[gfx::RS_FILLMODE], uint(gfx::FILL_SOLID));
        EXPECT_EQ(draw->renderStates[gfx::RS_ALPHABLENDENABLE], 0u);
        EXPECT_EQ(draw->renderStates[gfx::RS_ALPHATESTENABLE], 0u);
        EXPECT_EQ(draw->renderStates[gfx::RS_POINTSPRITEENABLE], 0u);
    }
    // Size 5 is drawn as 2; 0.5 as it is.
    std::vector<std::vector<float>> sizes = {VS(draws[0], 35), VS(draws[1], 35)};
    const std::vector<float> clamped{2.0f, 4.0f, 0, 0};
    const std::vector<float> kept{0.5f, 1.0f, 0, 0};
    EXPECT_TRUE((sizes[0] == clamped && sizes[1] == kept) || (sizes[0] == kept && sizes[1] == clamped));
    EXPECT_EQ(large->GetSize(), 5.0f);
    EXPECT_EQ(renderer->GetDepthStencilState(), uint(DEPTHSTENCIL_TEST));
    EXPECT_EQ(materials->GetDepthBias(), 0.0f);
    EXPECT_EQ(device->PeekRenderState(gfx::RS_COLORWRITEENABLE), 0xFu);
}

TEST_F(OcclusionQueryTest, ARenderWithNothingAskedStillSetsUpAndRestoresTheStates)
{
    OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(0, 0, 0), 1.0f);
    ASSERT_NE(query, nullptr);
    query->GetResult(0);
    renderer->SetRenderState(gfx::RS_COLORWRITEENABLE, 0x7);
    const uint64_t colourSets = device->GetRenderStateSetCount(gfx::RS_COLORWRITEENABLE);
    EXPECT_TRUE(Render(5).empty());
    // Off, then on with all four channels.
    EXPECT_EQ(device->GetRenderStateSetCount(gfx::RS_COLORWRITEENABLE), colourSets + 2);
    EXPECT_EQ(device->PeekRenderState(gfx::RS_COLORWRITEENABLE), 0xFu);
    const float* red = device->PeekPixelConstant(2);
    EXPECT_EQ(std::vector<float>(red, red + 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_TRUE(query->NeedUpdate(0));

    // A world without queries touches nothing.
    PlainWorld empty;
    device->ClearRecords();
    const uint64_t before = device->GetRenderStateSetCount(gfx::RS_COLORWRITEENABLE);
    empty.RenderOcclusionQueries(pipeline, 0);
    EXPECT_EQ(device->GetRenderStateSetCount(gfx::RS_COLORWRITEENABLE), before);
}

TEST_F(OcclusionQueryTest, TheSquareIsWrittenOnceAndAgainOnlyWhenTheCacheLostIt)
{
    OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(0, 0, 0), 1.0f);
    ASSERT_NE(query, nullptr);
    VCache* cache = pipeline->GetStaticCache();
    ASSERT_NE(cache->GetVertexBuffer(), nullptr);
    auto frame = [&]() {
        query->GetResult(0);
        auto draws = Render(0);
        EXPECT_EQ(draws.size(), 1u);
        query->GetResult(0);
        return draws.empty() ? gfx::StreamSnapshot{} : draws[0]->streams[0];
    };
    const gfx::StreamSnapshot first = frame();
    const uint written = cache->GetWritePos(0);
    EXPECT_GE(written, 48u);
    for (int i = 0; i < 3; ++i) {
        const gfx::StreamSnapshot again = frame();
        EXPECT_EQ(again.buffer, first.buffer);
        EXPECT_EQ(again.offset, first.offset);
    }
    EXPECT_EQ(cache->GetWritePos(0), written);

    // Others fill the cache until it wraps over the square: written again.
    VCacheEntry other;
    const uint id = cache->GetVertexBuffer()->GetID();
    while (cache->GetVertexBuffer()->GetID() == id) {
        ASSERT_NE(cache->Alloc(0, 100, 16, &other), nullptr);
        cache->EndAlloc();
    }
    const uint before = cache->GetWritePos(0);
    ASSERT_LT(first.offset, before);
    const gfx::StreamSnapshot moved = frame();
    const uint at = (before + 11) / 12 * 12;
    EXPECT_EQ(moved.offset, at);
    EXPECT_EQ(cache->GetWritePos(0), at + 48);
    frame();
    EXPECT_EQ(cache->GetWritePos(0), at + 48);
}

TEST_F(OcclusionQueryTest, ADeviceThatRefusesQueriesGetsTheSquareDrawnWhileAsked)
{
    device->FailCreate(gfx::CreateKind::Query, 1, gfx::ERR_OUTOFVIDEOMEMORY);
    OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(0, 0, 0), 1.0f);
    ASSERT_NE(query, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(query->GetResult(0), -1) << frame;
        EXPECT_EQ(Render(0).size(), 1u) << frame;
        EXPECT_EQ(query->GetSlot(0).state, OcclusionQuery::STATE_ISSUED) << frame;
    }
    ASSERT_NE(query->GetSlot(0).query, nullptr);
    EXPECT_EQ(query->GetSlot(0).query->GetD3DQuery(), nullptr);
}

TEST_F(OcclusionQueryTest, AResetQueryIsAskedAgainAndKeepsItsLastCount)
{
    OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(0, 0, 0), 1.0f);
    ASSERT_NE(query, nullptr);
    device->ScriptOcclusionResult(40, 0);
    query->GetResult(0);
    Render(0);
    EXPECT_EQ(query->GetResult(0), 40);
    Render(0);
    ASSERT_EQ(query->GetSlot(0).state, OcclusionQuery::STATE_ISSUED);
    RenderSetup setup = renderer->GetSetup();
    ASSERT_EQ(renderer->Reset(&setup), 0u);
    EXPECT_EQ(query->GetResult(0), -1);
    EXPECT_TRUE(query->NeedUpdate(0));
    EXPECT_EQ(query->GetSlot(0).result, 40);
    EXPECT_EQ(Render(0).size(), 1u);
}

TEST_F(OcclusionQueryTest, DestroyedQueriesLeaveTheWorldAndAnswerNothing)
{
    OcclusionQuery* a = world->CreateOcclusionQuery(Vector3(1, 1, 1), 1.0f);
    OcclusionQuery* b = world->CreateOcclusionQuery(Vector3(2, 2, 2), 1.0f);
    ASSERT_TRUE(a && b);
    ASSERT_NE(identity::SerialOf(a), 0u);
    EXPECT_EQ(identity::SerialOf(OcclusionQuery::FromInstance(a)), identity::SerialOf(a));
    a->GetResult(0);
    b->GetResult(0);
    Render(0);
    const uint32_t objects = device->GetLiveObjectCount();
    a->Destroy();
    EXPECT_EQ(device->GetLiveObjectCount(), objects - 1); // its device query
    EXPECT_EQ(world->GetNumOcclusionQueries(), 1u);
    EXPECT_EQ(OcclusionQuery::FromInstance(a), nullptr);
    // Still readable for whoever holds it, and inert.
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_EQ(a->GetResult(0), -1);
    EXPECT_FALSE(a->NeedUpdate(0));
    a->SetPosition(Vector3(9, 9, 9));
    EXPECT_EQ(a->GetPosition(), Vector3(1, 1, 1));
    a->Destroy();
    a->Delete();
    EXPECT_EQ(world->GetNumOcclusionQueries(), 1u);

    // The world's teardown destroys what it holds.
    world->Cleanup();
    EXPECT_EQ(world->GetNumOcclusionQueries(), 0u);
    EXPECT_EQ(OcclusionQuery::FromInstance(b), nullptr);
    EXPECT_EQ(device->GetLiveObjectCount(), objects - 2);
    EXPECT_EQ(OcclusionQuery::FromInstance(nullptr), nullptr);
}

TEST_F(OcclusionQueryTest, ACopyHoldsItsOwnReferenceToTheDeviceQueries)
{
    OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(0, 0, 0), 1.0f);
    ASSERT_NE(query, nullptr);
    query->GetResult(7);
    Render(7);
    RenderQuery* deviceQuery = query->GetSlot(7).query;
    ASSERT_NE(deviceQuery, nullptr);
    {
        OcclusionQuery copy(*query);
        EXPECT_TRUE(material_identity::SameCounted(deviceQuery, copy.GetSlot(7).query));
        EXPECT_EQ(copy.GetSlot(7).state, OcclusionQuery::STATE_ISSUED);
        OcclusionQuery assigned(*query);
        assigned = copy;
    }
    // The copies are gone; the query's device query is still whole.
    EXPECT_TRUE(material_identity::SameCounted(deviceQuery, query->GetSlot(7).query));
    EXPECT_EQ(deviceQuery->GetType(), uint(RENDERQUERY_OCCLUSION));
    query->Destroy();
}

// ---------------------------------------------------------------------------
// The saved form

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kQuery = MakeTypeCode('O', 'C', 'C', 'Q');

// One object whose data are the given bytes, in a whole save.
std::vector<uchar> SaveOf(const std::vector<uchar>& data)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(kSave, 1, 0, &stream);
    static const int marker = 0;
    out.BeginObject(kQuery, "OcclusionQuery", &marker);
    if (!data.empty())
        out.WriteData(data.data(), static_cast<uint>(data.size()));
    out.EndObject();
    out.Close();
    return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

class QueryReader : public SerializeInputAdapter {
public:
    QueryReader(CInputStream* stream, StaticBuffer* pool, OcclusionQuery* target)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_pTarget(target)
    {
    }
    void* CreateObject(uint, uint, const char*) override { return m_pTarget; }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (object)
            static_cast<OcclusionQuery*>(object)->Serialize(static_cast<SerializeInputAdapter&>(*this));
    }

private:
    OcclusionQuery* m_pTarget;
};

// Reads the save into the query; whether the reader stayed without errors.
bool Load(const std::vector<uchar>& save, OcclusionQuery* query)
{
    static const bool registered =
        SerializeFactory::Register("OcclusionQuery", [](uint, const char*) -> void* { return nullptr; });
    (void)registered;
    MemoryBuffer buffer;
    buffer.Write(save.data(), static_cast<uint>(save.size()));
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    IStaticBuffer pool(1 << 16, false);
    QueryReader reader(&stream, &pool, query);
    return reader.IsValid() && reader.CreateAllObjects() && reader.RestoreAllObjects() && !reader.HasReadError();
}

// The form written by hand: every slot's result and state as given.
std::vector<uchar> Form(const Vector3& position, float size, int result, uint state)
{
    std::vector<uchar> bytes;
    auto put = [&](uchar tag, const void* value) {
        bytes.push_back(tag);
        const auto* b = static_cast<const uchar*>(value);
        bytes.insert(bytes.end(), b, b + 4);
    };
    bytes.push_back(ST_VECTOR3);
    for (float f : {position.x, position.y, position.z}) {
        const auto* b = reinterpret_cast<const uchar*>(&f);
        bytes.insert(bytes.end(), b, b + 4);
    }
    put(ST_FLOAT, &size);
    for (uint i = 0; i < OcclusionQuery::NUM_VIEWS; ++i) {
        put(ST_INT32, &result);
        put(ST_UINT32, &state);
    }
    return bytes;
}

TEST_F(OcclusionQueryTest, ASaveIs338BytesAndAnIssuedQueryLoadsRequested)
{
    device->ScriptOcclusionResult(33, 0);
    OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(1, 2, 3), 4.0f);
    ASSERT_NE(query, nullptr);
    query->GetResult(0);
    Render(0);
    EXPECT_EQ(query->GetResult(0), 33);
    Render(0); // issued again
    query->GetResult(4); // requested

    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(kSave, 1, 0, &stream);
    out.BeginObject(kQuery, "OcclusionQuery", query);
    const uint start = buffer.GetSize();
    query->Serialize(out);
    EXPECT_EQ(buffer.GetSize() - start, OcclusionQuery::SAVED_SIZE);
    out.EndObject();
    ASSERT_TRUE(out.Close());
    const std::vector<uchar> save(buffer.GetData(), buffer.GetData() + buffer.GetSize());

    OcclusionQuery* loaded = OcclusionQuery::CreateForLoad();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetWorld(), nullptr);
    ASSERT_TRUE(Load(save, loaded));
    EXPECT_EQ(loaded->GetPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(loaded->GetSize(), 4.0f);
    EXPECT_EQ(loaded->GetSlot(0).result, 33);
    EXPECT_EQ(loaded->GetSlot(0).state, OcclusionQuery::STATE_REQUESTED);
    EXPECT_EQ(loaded->GetSlot(0).query, nullptr);
    EXPECT_EQ(loaded->GetSlot(4).state, OcclusionQuery::STATE_REQUESTED);
    EXPECT_EQ(loaded->GetSlot(4).result, -1);
    EXPECT_EQ(loaded->GetSlot(5).state, OcclusionQuery::STATE_IDLE);
    loaded->Destroy();

    // Loaded into a query of the world: asked, so the next render issues it.
    OcclusionQuery* again = world->CreateOcclusionQuery(Vector3(0, 0, 0), 1.0f);
    ASSERT_TRUE(Load(save, again));
    EXPECT_EQ(Render(0).size(), 1u); // the original's slot is issued, not asked
    EXPECT_EQ(again->GetSlot(0).state, OcclusionQuery::STATE_ISSUED);
}

TEST_F(OcclusionQueryTest, ReadingNormalisesStatesAndAShortReadChangesNothing)
{
    struct Case {
        uint savedState;
        int wantState;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 0}, Case{0xFFFFFFFFu, 0}, Case{77, 0}}) {
        OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(0, 0, 0), 1.0f);
        ASSERT_TRUE(Load(SaveOf(Form(Vector3(5, 6, 7), 3.0f, 9, c.savedState)), query)) << c.savedState;
        for (uint v : {0u, 31u}) {
            EXPECT_EQ(query->GetSlot(v).state, c.wantState) << c.savedState << " view " << v;
            EXPECT_EQ(query->GetSlot(v).result, 9);
        }
        query->Destroy();
    }

    // Cut so that the stream ends inside the form (the save's tables follow
    // the object's data, so a cut near the end reads them instead): the
    // adapter fails and the query is as it was.
    const std::vector<uchar> whole = Form(Vector3(5, 6, 7), 3.0f, 9, 1);
    ASSERT_EQ(whole.size(), OcclusionQuery::SAVED_SIZE);
    for (size_t cut : {size_t(0), size_t(5), size_t(13), size_t(18), size_t(100), size_t(200)}) {
        OcclusionQuery* query = world->CreateOcclusionQuery(Vector3(1, 1, 1), 2.0f);
        query->GetResult(3);
        const std::vector<uchar> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_FALSE(Load(SaveOf(part), query)) << cut;
        EXPECT_EQ(query->GetPosition(), Vector3(1, 1, 1)) << cut;
        EXPECT_EQ(query->GetSize(), 2.0f) << cut;
        EXPECT_EQ(query->GetSlot(3).state, OcclusionQuery::STATE_REQUESTED) << cut;
        EXPECT_EQ(query->GetSlot(0).state, OcclusionQuery::STATE_IDLE) << cut;
        EXPECT_EQ(query->GetSlot(0).result, -1) << cut;
        query->Destroy();
    }
}

} // namespace
