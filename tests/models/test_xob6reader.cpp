// Reading XOB6 model files into mesh objects: levels kept and skipped,
// automatic level factors, bone and pivot mapping, the layout of the level
// buffers, the skin slots, and the rejection of damaged files (one message
// naming the model and the reason, the object left empty).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/qlr_memory.h"
#include "common/qlr_stream.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "models/xob6_fixture.h"
#include "support/alloc_sweep.h"

namespace qlr_test {

TEST_F(Xob6Test, ReadsHeaderNodesAndGeometry)
{
    xob6::Model m = Basic(1, true);
    m.cradius = 50.0f;
    m.box[3] = 3.0f; // extents 4, 2, 2
    m.flag = 7;
    m.lods[0].meshes.push_back(xob6::Quad(m, "metal"));
    m.lods[0].bones.push_back(xob6::Bone(1, 0)); // bones make the bind pose count
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    EXPECT_EQ(object->GetTypeID(), 2006u);
    EXPECT_TRUE(object->HasType(2002) && object->HasType(2001));
    EXPECT_EQ(object->GetNumLODs(), 1u);
    EXPECT_EQ(object->GetCBoundingSphere(), 50.0f);
    EXPECT_FLOAT_EQ(object->GetBoundingSphere(), 0.5f * std::sqrt(24.0f));
    EXPECT_EQ(object->GetOriginalBoundingBox().max.x, 3.0f);
    EXPECT_EQ(object->GetKeptFlag(), 7u);

    const Skeleton& s = object->GetSkeleton();
    ASSERT_EQ(s.GetNumNodes(), 2u);
    EXPECT_EQ(s.GetNodeChildren(0), 1);
    EXPECT_EQ(s.GetNodeSibling(1), -1);
    EXPECT_STREQ(s.GetNodeName(1).cstr(), "head"); // the bone registry's name
    EXPECT_EQ(s.InternNodeIndex(s.ExternNodeIndex(1)), 1);
    EXPECT_EQ(s.GetLayerNode(), -1);
    // Bind pose: node 1 sits at z = 2.
    EXPECT_FLOAT_EQ(s.GetNodeInverse(1).TransformPoint(Vector3(0, 0, 2)).z, 0.0f);
    EXPECT_EQ(object->GetLOD(0)->GetBoneNode(0), 1u);
    EXPECT_EQ(object->GetLOD(0)->GetBone(0).material, 0);

    const MeshLOD* lod = object->GetLOD(0);
    ASSERT_TRUE(lod->IsLoaded());
    ASSERT_EQ(lod->GetNumMeshes(), 2u);
    const XMesh& skinned = lod->GetMesh(0);
    const XMesh& plain = lod->GetMesh(1);
    EXPECT_EQ(skinned.kind, 1);
    EXPECT_EQ(plain.kind, 0);
    // 16-byte positions stored for the skinned mesh, 12 widened for the other.
    EXPECT_EQ(skinned.positions[2].skinInfo, 1u);
    EXPECT_EQ(plain.positions[2].x, 1.0f);
    EXPECT_EQ(plain.positions[2].y, 1.0f);
    EXPECT_EQ(plain.positions[2].skinInfo, 0u);
    EXPECT_EQ(skinned.skins[1].bones[0], 1);
    // Offsets: each layout rounds up to the mesh's own stride.
    EXPECT_EQ(skinned.PlainStride(), 28u);
    EXPECT_EQ(skinned.TangentStride(), 36u);
    EXPECT_EQ(plain.firstIndex, 6u);
    EXPECT_EQ(plain.plainOffset, 120u); // 4 skinned vertices of 28 bytes, rounded up to 20
    EXPECT_EQ(lod->m_iIndexCount, 12u);
    // Skin slots: skinned wood takes flags 4, plain metal 0.
    const VObjectSkinDef* def = object->GetDefaultSkin();
    ASSERT_TRUE(def);
    ASSERT_EQ(def->GetNumMaterials(), 2u);
    EXPECT_STREQ(def->GetMaterialName(skinned.material), "wood");
    EXPECT_EQ(def->GetMaterialFlags(skinned.material), 4u);
    EXPECT_EQ(def->GetMaterialFlags(plain.material), 0u);
    EXPECT_NE(object->GetMaterial(plain.material), nullptr);
    EXPECT_GT(object->GetSize(), 0u);
    EXPECT_TRUE(Logged(4).empty()) << LogText();
}

TEST_F(Xob6Test, LayoutRoundsEachMeshToItsStrideAndSharesEqualSlots)
{
    xob6::Model m;
    xob6::Lod lod;
    // Mesh 0: static, one set, 3 vertices and tangents (plain 20, tangent 28).
    // Mesh 1: static, two sets (plain 24, tangent 32).
    // Mesh 2: wood again with one set: shares mesh 0's slot.
    for (int i = 0; i < 3; ++i) {
        xob6::Mesh q = xob6::Quad(m, i == 1 ? "metal" : "wood", false, i == 1 ? 2 : 1);
        q.positions.pop_back();
        q.indices = {0, 1, 2};
        q.components |= xob6::C_TANGENTS;
        q.tangents = {xob6::TangentSpace{0}, xob6::TangentSpace{1}, xob6::TangentSpace{2}};
        lod.meshes.push_back(q);
    }
    m.lods.push_back(lod);
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    const MeshLOD* l = object->GetLOD(0);
    EXPECT_EQ(l->GetMesh(1).plainOffset, 72u);  // 60 rounded up to 24
    EXPECT_EQ(l->GetMesh(1).vertexOffset, 96u); // 84 rounded up to 32
    EXPECT_EQ(l->GetMesh(2).plainOffset, 160u); // 144 rounded up to 20
    EXPECT_EQ(l->GetMesh(2).vertexOffset, 196u); // 192 rounded up to 28
    EXPECT_EQ(l->m_iVertexSize, l->GetMesh(2).vertexOffset + 3 * 28);
    EXPECT_EQ(l->GetMesh(0).material, l->GetMesh(2).material);
    EXPECT_EQ(object->GetDefaultSkin()->GetMaterialFlags(l->GetMesh(1).material), 0x100u);
    EXPECT_EQ(object->GetDefaultSkin()->GetNumMaterials(), 2u);
}

TEST_F(Xob6Test, MinLoadedLevelLeavesFinerLevelsUninflated)
{
    struct Case {
        uint minLoaded;
        uint first;
    };
    for (const Case c : {Case{1, 1}, Case{5, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.minLoaded);
        MeshObject::SetMinLoadedLOD(c.minLoaded);
        const uint before = MeshObject::GetInflatedLevels();
        object->Unload();
        ASSERT_TRUE(Load(xob6::Write(Basic(3)))) << LogText();
        EXPECT_EQ(MeshObject::GetInflatedLevels() - before, 3 - c.first);
        EXPECT_EQ(object->GetMinLoadedLOD(), c.first);
        EXPECT_EQ(object->GetMaxLoadedLOD(), 2u);
        for (uint l = 0; l < 3; ++l)
            EXPECT_EQ(object->GetLOD(l)->IsLoaded(), l >= c.first) << l;
    }
}

TEST_F(Xob6Test, AutomaticLevelFactors)
{
    xob6::Model m = Basic(4);
    m.cradius = 10.0f;
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    const float expected[4] = {0.0525f, 0.02625f, 0.003375f, 0.0f};
    for (uint i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(object->GetLODFactor(i), expected[i]) << i;

    // One factor given: the file's factors stand.
    object->Unload();
    m.lods[1].factor = 0.5f;
    ASSERT_TRUE(Load(xob6::Write(m)));
    EXPECT_EQ(object->GetLODFactor(0), 0.0f);
    EXPECT_EQ(object->GetLODFactor(1), 0.5f);
}

TEST_F(Xob6Test, BonesPivotsAndNames)
{
    xob6::Model m = Basic();
    // Node 2 "spine" maps onto Spine's bone again; node 3 is the layer node.
    m.nodes[1].sibling = 2;
    m.nodes.push_back(xob6::Node{m.Name("spine")});
    m.nodes[2].sibling = 3;
    m.nodes.push_back(xob6::Node{m.Name("LAYER1")});
    m.pivots.push_back(xob6::Pivot{static_cast<uint16_t>(m.Name("Grip")), 1});
    m.pivots.push_back(xob6::Pivot{static_cast<uint16_t>(m.Name("Nowhere")), 0});
    m.occluders.resize(1);
    m.occluders[0].position[0] = 5.0f;
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();

    const std::vector<std::string> lines = Logged(4);
    ASSERT_EQ(lines.size(), 1u) << LogText();
    EXPECT_NE(lines[0].find("Bone 'spine' mapped over 'spine' in model 'models/boat.xob'"), std::string::npos)
        << lines[0];
    const Skeleton& s = object->GetSkeleton();
    EXPECT_EQ(s.InternNodeIndex(s.ExternNodeIndex(0)), 2); // the later node wins
    EXPECT_EQ(s.GetLayerNode(), 3);

    ASSERT_EQ(object->GetNumPivots(), 2u);
    EXPECT_STREQ(object->GetPivot(0).name, "Grip");
    EXPECT_EQ(object->GetPivot(0).index, 3);
    EXPECT_EQ(object->GetPivot(1).name, nullptr);
    EXPECT_EQ(object->GetPivot(1).index, -1);
    ASSERT_EQ(object->GetPivotNodeCount(), 4u);
    EXPECT_EQ(object->GetPivotNode(0), 255u);
    EXPECT_EQ(object->GetPivotNode(3), 1u);

    ASSERT_EQ(object->GetNumOccluders(), 1u);
    Matrix43 expected(true);
    expected[3] = Vector3(5, 0, 0);
    EXPECT_EQ(object->GetOccluder(0).transform, expected); // exactly the identity turn
}

TEST_F(Xob6Test, NameTableZeroBytesMakeNames)
{
    // "wood\0\0smile\0": three names, the middle one empty.
    xob6::Model m;
    const std::string table("wood\0\0smile\0", 12);
    m.nameTable = xob6::Bytes(table.begin(), table.end());
    m.materials = {0};
    m.morphNames = {1, 2};
    xob6::Lod lod;
    xob6::Mesh q;
    q.indices = {0, 1, 2};
    q.positions = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
    lod.meshes.push_back(q);
    m.lods.push_back(lod);
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    ASSERT_EQ(object->GetMorphCount(), 2u);
    EXPECT_STREQ(object->GetMorphName(0), "");
    EXPECT_STREQ(object->GetMorphName(1), "smile");

    // A fourth name would be past the table.
    object->Unload();
    m.morphNames = {3};
    EXPECT_FALSE(Load(xob6::Write(m)));
}

TEST_F(Xob6Test, PathMeshesAndSkippedChunks)
{
    xob6::Model m = Basic();
    xob6::PathMesh p;
    p.name = m.Name("road");
    p.values = {1, 2};
    p.points = {xob6::PathPoint{{0, 0, 0}, 1}, xob6::PathPoint{{4, 2, 0}, 2}};
    p.quads = {{0, 1, 1, 0}};
    p.links = {xob6::PathMesh::Link{0, 1, 9}};
    m.paths = {p, p};
    m.coll = xob6::Bytes(33, 0xAB); // no physics manager: skipped
    std::vector<xob6::Chunk> chunks = xob6::Chunks(m);
    chunks.insert(chunks.begin() + 1, xob6::Chunk{"JUNK", xob6::Bytes(7, 1)});
    ASSERT_TRUE(Load(xob6::Assemble(chunks))) << LogText();
    ASSERT_EQ(object->GetNumPathMeshes(), 2u);
    const XPathMesh* path = object->GetPathMesh(1);
    EXPECT_STREQ(path->name.cstr(), "road");
    EXPECT_EQ(path->points.Count(), 2u);
    EXPECT_EQ(path->quads.Count(), 4u);
    EXPECT_EQ(path->links[0].value, 9u);
    EXPECT_EQ(path->box.min, Vector3(-1, -1, -1));
    EXPECT_EQ(path->box.max, Vector3(5, 3, 1));
    EXPECT_TRUE(object->GetLOD(0)->IsLoaded()); // the LODS after the unknown chunk was read
    EXPECT_EQ(object->GetGeometry(), nullptr);
}

// Each damaged file fails with one level-4 message naming the model and
// the reason, and leaves the object empty.
TEST_F(Xob6Test, DamagedFilesFailWithOneMessage)
{
    using ModelEdit = void (*)(xob6::Model&);
    using ChunkEdit = void (*)(std::vector<xob6::Chunk>&);
    struct Case {
        const char* name;
        const char* reason;
        ModelEdit model;
        ChunkEdit chunks;
    };
    const Case cases[] = {
        {"97 nodes", "97 nodes", [](xob6::Model& m) { m.nodeCount = 97; }, nullptr},
        {"no level", "0 levels", [](xob6::Model& m) { m.lodCount = 0; }, nullptr},
        {"7 levels", "7 levels", [](xob6::Model& m) { m.lodCount = 7; }, nullptr},
        {"HEAD not first", "before HEAD", nullptr, [](auto& c) { std::swap(c[0], c[1]); }},
        {"HEAD twice", "second HEAD", nullptr, [](auto& c) { c.push_back(c[0]); }},
        {"no HEAD", "no HEAD", nullptr, [](auto& c) { c.clear(); }},
        {"node name", "node name index", [](xob6::Model& m) { m.nodes[1].name = 99; }, nullptr},
        {"material name", "names entry 99", [](xob6::Model& m) { m.materials[0] = 99; }, nullptr},
        {"material index", "names material 5", [](xob6::Model& m) { m.lods[0].meshes[0].material = 5; }, nullptr},
        {"node link", "links outside", [](xob6::Model& m) { m.nodes[1].sibling = 7; }, nullptr},
        {"cycle", "reached twice", [](xob6::Model& m) { m.nodes[1].child = 0; }, nullptr},
        {"unreached", "unreached", [](xob6::Model& m) { m.nodes.push_back(xob6::Node{m.Name("loose")}); },
         nullptr},
        {"palette node", "names node 9", [](xob6::Model& m) { m.lods[0].meshes[0].palette[1] = 9; }, nullptr},
        {"palette size", "palette of 97", [](xob6::Model& m) { m.lods[0].meshes[0].palette.assign(97, 0); },
         nullptr},
        {"no influence", "0 influences", [](xob6::Model& m) { m.lods[0].meshes[0].maxInfluence = 0; }, nullptr},
        {"5 influences", "5 influences", [](xob6::Model& m) { m.lods[0].meshes[0].maxInfluence = 5; }, nullptr},
        {"components", "disagree", [](xob6::Model& m) { m.lods[0].meshes[0].components &= ~xob6::C_SKIN; },
         nullptr},
        {"vertex index", "vertex index", [](xob6::Model& m) { m.lods[0].meshes[0].indices[4] = 4; }, nullptr},
        {"tangent index", "tangent-space index",
         [](xob6::Model& m) {
             xob6::Mesh& q = m.lods[0].meshes[0];
             q.components |= xob6::C_TANGENTS;
             for (uint16_t t = 0; t < 4; ++t)
                 q.tangents.push_back(xob6::TangentSpace{t});
             q.tsIndices = q.indices;
             q.tsIndices[0] = 4;
         },
         nullptr},
        {"tangent position", "tangent-space position",
         [](xob6::Model& m) {
             xob6::Mesh& q = m.lods[0].meshes[0];
             q.components |= xob6::C_TANGENTS;
             for (uint16_t t = 0; t < 4; ++t)
                 q.tangents.push_back(xob6::TangentSpace{t});
             q.tangents[3].position = 4;
         },
         nullptr},
        {"skin info index", "skin-info index", [](xob6::Model& m) { m.lods[0].meshes[0].skinIndex[3] = 2; },
         nullptr},
        {"skin palette index", "bone-palette index",
         [](xob6::Model& m) { m.lods[0].meshes[0].skins[1].bones[0] = 2; }, nullptr},
        {"morph target", "morph target 0 of 0",
         [](xob6::Model& m) { m.lods[0].meshes[0].morphs.push_back(xob6::MorphRef{0, {}}); }, nullptr},
        {"morph vertex", "morph-delta vertex",
         [](xob6::Model& m) {
             m.morphNames.push_back(m.Name("smile"));
             xob6::MorphDelta d;
             d.vertex = 4;
             m.lods[0].meshes[0].morphs.push_back(xob6::MorphRef{0, {d}});
         },
         nullptr},
        {"bone node", "on node 2 of 2", [](xob6::Model& m) { m.lods[0].bones.push_back(xob6::Bone{2, 0xFFFF}); },
         nullptr},
        {"bone slot", "material slot 1 of 1", [](xob6::Model& m) { m.lods[0].bones.push_back(xob6::Bone{1, 1}); },
         nullptr},
        {"pivot node", "pivot 0 on node 2", [](xob6::Model& m) { m.pivots.push_back(xob6::Pivot{0, 2}); },
         nullptr},
        {"path past the end", "runs past", nullptr,
         [](auto& c) {
             for (xob6::Chunk& k : c)
                 if (k.id == "PATH")
                     k.body.resize(k.body.size() - 4);
         }},
        {"damaged stream", "level 0 mesh", nullptr,
         [](auto& c) {
             for (xob6::Chunk& k : c)
                 if (k.id == "LODS")
                     k.body[k.body.size() / 2] ^= 0x55;
         }},
        {"longer body", "size differs",
         [](xob6::Model& m) {
             xob6::Bytes b = xob6::LodBody(m.lods[0]);
             b.resize(b.size() + 4);
             m.lods[0].body = b;
         },
         nullptr},
        {"shorter body", "damaged geometry",
         [](xob6::Model& m) {
             xob6::Bytes b = xob6::LodBody(m.lods[0]);
             b.resize(b.size() - 4);
             m.lods[0].body = b;
         },
         nullptr},
        {"single level unread", "LODS chunk not consumed", nullptr, [](auto& c) { c.back().body.push_back(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xob6::Model m = Basic(1, true);
        m.paths.push_back(xob6::PathMesh{m.Name("road")});
        m.paths[0].points.resize(1);
        if (c.model)
            c.model(m);
        std::vector<xob6::Chunk> chunks = xob6::Chunks(m);
        if (c.chunks)
            c.chunks(chunks);
        log.lines.clear();
        EXPECT_FALSE(Load(xob6::Assemble(chunks)));
        const std::vector<std::string> lines = Logged(4);
        ASSERT_EQ(lines.size(), 1u) << LogText();
        EXPECT_NE(lines[0].find("models/boat.xob"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_EQ(object->GetNumLODs(), 0u);
        EXPECT_EQ(object->GetNumSkins(), 0u);
        EXPECT_EQ(object->GetSkeleton().GetNumNodes(), 0u);
        EXPECT_EQ(object->GetNumPathMeshes(), 0u);
    }
}

TEST_F(Xob6Test, WrongContainerIsRefusedQuietly)
{
    xob6::Bytes bytes = xob6::Assemble(xob6::Chunks(Basic()), "XOB5");
    EXPECT_FALSE(Load(bytes));
    bytes = xob6::Write(Basic());
    bytes[0] = 'X';
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(Logged(4).empty());
}

TEST_F(Xob6Test, MissingMaterialFailsTheLoad)
{
    xob6::Model m = Basic();
    m.lods[0].meshes.push_back(xob6::Quad(m, "plastic"));
    EXPECT_FALSE(Load(xob6::Write(m)));
    const std::vector<std::string> lines = Logged(4);
    ASSERT_EQ(lines.size(), 1u) << LogText();
    EXPECT_NE(lines[0].find("Object models/boat.xob cannot create material plastic"), std::string::npos);
    EXPECT_EQ(object->GetNumLODs(), 0u);
}

// A load that memory refuses fails and leaves the model empty, or loads the
// model as the unfailed load did; either way everything it took goes back
// when the model goes.
TEST_F(Xob6Test, AllocationSweepOfLoadingAModel)
{
    xob6::Model m = Basic(2, true);
    m.lods[0].meshes.push_back(xob6::Quad(m, "metal"));
    m.lods[0].bones.push_back(xob6::Bone(1, 0));
    m.morphNames = {static_cast<uint32_t>(m.Name("smile"))};
    m.pivots.push_back(xob6::Pivot{static_cast<uint16_t>(m.Name("Grip")), 1});
    m.occluders.resize(1);
    xob6::PathMesh path(m.Name("road"));
    path.values = {1, 2};
    path.points = {xob6::PathPoint{{0, 0, 0}, 1}, xob6::PathPoint{{4, 2, 0}, 2}};
    path.quads = {{0, 1, 1, 0}};
    path.links = {xob6::PathMesh::Link{0, 1, 9}};
    m.paths = {path};
    const xob6::Bytes bytes = xob6::Write(m);
    auto load = [&]() -> SweepOutcome {
        MeshObject model;
        model.SetName("models/sweep.xob");
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        if (!model.Load(&stream)) {
            if (model.GetNumLODs() || model.GetNumSkins() || model.GetSkeleton().GetNumNodes())
                return SweepOutcome::Result("a failed load kept part of the model");
            return SweepOutcome::Failed();
        }
        std::string text = std::to_string(model.GetNumLODs()) + " levels, " +
                           std::to_string(model.GetSkeleton().GetNumNodes()) + " nodes, size " +
                           std::to_string(model.GetSize()) + ";";
        for (uint l = 0; l < model.GetNumLODs(); ++l) {
            const MeshLOD* lod = model.GetLOD(l);
            text += " level " + std::to_string(l) + (lod->IsLoaded() ? " loaded" : " not loaded");
            for (uint i = 0; lod->IsLoaded() && i < lod->GetNumMeshes(); ++i) {
                const XMesh& mesh = lod->GetMesh(i);
                text += " mesh " + std::to_string(mesh.kind) + "/" + std::to_string(mesh.material) + "/" +
                        std::to_string(mesh.firstIndex) + "/" + std::to_string(mesh.plainOffset);
            }
        }
        const VObjectSkinDef* def = model.GetDefaultSkin();
        for (uint i = 0; def && i < def->GetNumMaterials(); ++i)
            text += std::string(" ") + def->GetMaterialName(i);
        for (uint i = 0; i < model.GetMorphCount(); ++i)
            text += std::string(" morph ") + model.GetMorphName(i);
        for (uint i = 0; i < model.GetNumPivots(); ++i)
            text += " pivot " + std::to_string(model.GetPivot(i).index);
        for (uint i = 0; i < model.GetPivotNodeCount(); ++i)
            text += " " + std::to_string(model.GetPivotNode(i));
        text += " occluders " + std::to_string(model.GetNumOccluders());
        for (uint i = 0; i < model.GetNumPathMeshes(); ++i) {
            const XPathMesh* p = model.GetPathMesh(i);
            text += std::string(" path ") + p->name.cstr() + " " + std::to_string(p->values.Count()) + "/" +
                    std::to_string(p->points.Count()) + "/" + std::to_string(p->quads.Count()) + "/" +
                    std::to_string(p->links.Count());
        }
        return SweepOutcome::Result(text);
    };
    ExpectCleanSweep("XOB6 model load", load);
}

} // namespace qlr_test
