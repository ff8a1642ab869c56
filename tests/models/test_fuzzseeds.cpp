// The seeds of the animation fuzz programs and the animations of the data
// folder are made by the writers here: each committed file must equal what
// its writer makes. With QLR_WRITE_FUZZ_SEEDS set they are written instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "models/anim_writer.h"
#include "models/xob6_writer.h"
#include "support/fs_fixture.h"

namespace {

namespace aw = anim_writer;

aw::Channel Channel(const std::string& name, uint16_t frames, std::initializer_list<std::vector<uint16_t>> trans,
                    std::initializer_list<std::vector<uint16_t>> rot, uint16_t scaleKeys = 0)
{
    aw::Channel c;
    c.name = name;
    c.transBase = 1.0f;
    c.transRange = 4.0f;
    c.rotBase = -1.0f;
    c.rotRange = 2.0f;
    c.frames = frames;
    c.trans = aw::Keys(trans);
    c.rot = aw::Keys(rot);
    c.scaleKeys = scaleKeys;
    return c;
}

struct Seed {
    std::string name;
    aw::Bytes bytes;
};

std::vector<Seed> AnimSeeds()
{
    const aw::Channel moving = Channel("spine", 9, {{0, 0, 0, 0}, {4, 9, 9, 9}, {8, 65535, 0, 65535}},
                                       {{0, 32768, 32768, 32768, 65535}, {8, 32768, 32768, 32768, 0}});
    const aw::Channel single = Channel("head", 3, {{2, 1, 2, 3}}, {{2, 0, 0, 0, 65535}}, 1);
    const aw::Channel none = Channel("tail", 0, {}, {});
    return {
        {"set4.anm", aw::File({moving, single, none})},
        {"set3.anm", aw::File({moving, single}, false)},
        {"file_first.anm", aw::File({single}, true, aw::Hunk("FILE", {'x', 'y'}))},
    };
}

std::vector<Seed> DefSeeds()
{
    // The first byte picks the reader: 0 pivots, 1 skeletons, 2 bone groups,
    // 3 definitions, 4 a set.
    auto seed = [](const char* name, char kind, const std::string& text) {
        aw::Bytes b{static_cast<unsigned char>(kind)};
        b.insert(b.end(), text.begin(), text.end());
        return Seed{name, b};
    };
    return {
        seed("pivots.bin", 0, "<pivots><pivot name='Hand' index='3'/><pivot name='x' index='300'/></pivots>"),
        seed("skeletons.bin", 1,
             "<skeletons><skeleton name='A'><bone name='Spine' index='5' pivot='Hand'/><bone name='Head'/>"
             "</skeleton><skeleton name='B'><bone name='spine' index='6'/><bone name='Arm'/></skeleton></skeletons>"),
        seed("bonegroups.bin", 2,
             "<groups><bonegroup name='Upper'><bone name='spine' weight='1'/><bone name='head' weight='0.5'/>"
             "</bonegroup></groups>"),
        seed("defs.bin", 3,
             "<defs><setdef name='Base'><attributes><attribute name='speed' type='float'/></attributes>"
             "<actions><action name='Step' handler='script' param='int'/></actions><anm id='walk'>w</anm>"
             "</setdef><setdef name='Child' parent='base'><anm id='run'/></setdef></defs>"),
        seed("set.bin", 4,
             "<animset def='Base'><anims id='walk'><anim name='a.anm' fps='30'><attr name='speed' value='2'/>"
             "<hook frame='3' action='Step' param='12'/></anim></anims></animset>"),
    };
}

// The animations of the repository's data folder, which the headless run
// loads through "anm/crew.aset".
std::vector<Seed> DataAnimations()
{
    aw::Channel pelvis = Channel("pelvis", 16, {{0, 0, 0, 0}, {15, 0, 0, 200}},
                                 {{0, 32768, 32768, 32768, 65535}, {15, 32768, 32768, 33000, 65535}});
    aw::Channel spine = Channel("spine", 16, {{0, 100, 100, 100}}, {{0, 32768, 32768, 32768, 65535}});
    aw::Channel head = Channel("head", 31, {{0, 0, 0, 0}, {10, 65535, 0, 0}, {30, 0, 0, 0}},
                               {{0, 32768, 32768, 32768, 65535}, {30, 33000, 32768, 32768, 65535}});
    aw::Channel rhand = Channel("rhand", 31, {}, {{0, 32768, 32768, 32768, 65535}, {30, 32768, 40000, 32768, 60000}});
    return {
        {"crew_idle.anm", aw::File({pelvis, spine})},
        {"crew_walk.anm", aw::File({pelvis, spine, head, rhand})},
    };
}

// Models for the XOB6 reader's fuzz program: levels, path meshes and a
// collision chunk; skinning with morph targets, tangent space, bones,
// pivots and occluders.
std::vector<Seed> ModelSeeds()
{
    xob6::Model plain;
    plain.nodes.resize(1);
    plain.nodes[0].name = plain.Name("Spine");
    for (int l = 0; l < 2; ++l) {
        xob6::Lod lod;
        lod.meshes.push_back(xob6::Quad(plain, "wood"));
        plain.lods.push_back(lod);
    }
    xob6::PathMesh path(plain.Name("road"));
    path.values = {1};
    path.points.resize(2);
    path.points[1].p[0] = 3.0f;
    path.quads = {{0, 1, 1, 0}};
    path.links.resize(1);
    plain.paths = {path};
    plain.coll = xob6::Bytes{'C', 'O', 'L', 'L', 0, 1, 2};

    xob6::Model skinned;
    skinned.nodes.resize(3);
    skinned.nodes[0].name = skinned.Name("Spine");
    skinned.nodes[0].child = 1;
    skinned.nodes[1].name = skinned.Name("Head");
    skinned.nodes[1].sibling = 2;
    skinned.nodes[1].translation[2] = 2.0f;
    skinned.nodes[2].name = skinned.Name("Layer1");
    skinned.nodes[2].rotation[2] = 0.7071068f;
    skinned.nodes[2].rotation[3] = 0.7071068f;
    skinned.morphNames = {skinned.Name("smile")};
    xob6::Lod lod;
    xob6::Mesh mesh = xob6::Quad(skinned, "metal", true, 2);
    mesh.components |= xob6::C_TANGENTS;
    for (uint16_t t = 0; t < 4; ++t)
        mesh.tangents.push_back(xob6::TangentSpace(t));
    xob6::MorphDelta delta;
    delta.vertex = 2;
    delta.delta[2] = 0.5f;
    mesh.morphs.push_back(xob6::MorphRef{0, {delta}});
    lod.meshes.push_back(mesh);
    lod.bones.push_back(xob6::Bone(1, 0));
    skinned.lods.push_back(lod);
    skinned.pivots.push_back(xob6::Pivot(static_cast<uint16_t>(skinned.Name("Grip")), 1));
    skinned.occluders.resize(1);
    return {
        {"plain.xob", xob6::Write(plain)},
        {"skinned.xob", xob6::Write(skinned)},
    };
}

// The sailor the headless run animates with the crew's animation set: the
// set's skeleton (Pelvis, Spine above it, Head and RHand on the spine) and
// one skinned mesh, a column of three quads from the pelvis up through the
// spine to the head whose middle rows blend two bones, and a hand quad on
// RHand, facing -y.
xob6::Model CrewModel()
{
    xob6::Model crew;
    crew.nodes.resize(4);
    crew.nodes[0].name = crew.Name("Pelvis");
    crew.nodes[0].child = 1;
    crew.nodes[1].name = crew.Name("Spine");
    crew.nodes[1].translation[2] = 1.0f;
    crew.nodes[1].child = 2;
    crew.nodes[2].name = crew.Name("Head");
    crew.nodes[2].translation[2] = 1.0f;
    crew.nodes[2].sibling = 3;
    crew.nodes[3].name = crew.Name("RHand");
    crew.nodes[3].translation[0] = 0.75f;
    crew.nodes[3].translation[2] = 0.5f;
    const float box[6] = {-1.0f, -0.5f, 0.0f, 1.0f, 0.5f, 3.0f};
    std::copy(box, box + 6, crew.box);

    xob6::Mesh body;
    body.material = crew.Material("materials/crew/body");
    body.components |= xob6::C_SKIN | xob6::C_TANGENTS;
    std::copy(box, box + 6, body.box);
    // Rows z = 0..3 of two vertices each (skin info = row), then the hand.
    for (int row = 0; row < 4; ++row)
        for (float x : {-0.5f, 0.5f}) {
            body.positions.push_back({{x, 0.0f, static_cast<float>(row)}});
            body.skinIndex.push_back(static_cast<uint32_t>(row));
        }
    for (const auto& [x, z] : {std::pair{0.5f, 1.25f}, {1.0f, 1.25f}, {1.0f, 1.75f}, {0.5f, 1.75f}}) {
        body.positions.push_back({{x, 0.0f, z}});
        body.skinIndex.push_back(4);
    }
    for (uint16_t row = 0; row < 3; ++row) {
        const uint16_t a = static_cast<uint16_t>(2 * row);
        body.indices.insert(body.indices.end(), {a, static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 1),
                                                 static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                                                 static_cast<uint16_t>(a + 3)});
    }
    body.indices.insert(body.indices.end(), {8, 11, 9, 9, 11, 10});
    for (size_t v = 0; v < body.positions.size(); ++v) {
        body.normals.push_back(xob6::PackVector(0, -1, 0));
        body.texcoords.push_back(static_cast<int16_t>((v & 1) * 1024));
        body.texcoords.push_back(static_cast<int16_t>(body.positions[v][2] * 256.0f));
        body.tangents.push_back(xob6::TangentSpace(static_cast<uint32_t>(v)));
    }
    // Palette entry i drives node i: the pelvis, pelvis and spine, spine
    // and head, the head, the hand.
    body.palette = {0, 1, 2, 3};
    body.skins.resize(5);
    body.skins[1].bones[1] = 1;
    body.skins[1].weights[0] = body.skins[1].weights[1] = 0.5f;
    body.skins[2].bones[0] = 1;
    body.skins[2].bones[1] = 2;
    body.skins[2].weights[0] = body.skins[2].weights[1] = 0.5f;
    body.skins[3].bones[0] = 2;
    body.skins[4].bones[0] = 3;
    body.maxInfluence = 2;

    xob6::Lod lod;
    lod.meshes.push_back(body);
    crew.lods.push_back(lod);
    return crew;
}

// The models of the repository's data folder, which the headless run loads
// in the background: the buoy it shows with its material remapped, the
// sailor it animates.
std::vector<Seed> DataModels()
{
    xob6::Model buoy;
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(buoy, "materials/harbour/pier"));
    lod.meshes.back().box[5] = 2.0f;
    buoy.lods.push_back(lod);
    return {{"buoy.xob", xob6::Write(buoy)}, {"crew.xob", xob6::Write(CrewModel())}};
}

// The sea of the strategic map: one flat quad in the map's sea material,
// 16000 units a side, which the game shows six times as large under the
// map's grid.
std::vector<Seed> MapModels()
{
    constexpr float half = 8000.0f;
    xob6::Model sea;
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(sea, "gui/strategic/sea"));
    xob6::Mesh& mesh = lod.meshes.back();
    for (auto& p : mesh.positions) {
        p[0] *= half;
        p[1] *= half;
    }
    const float box[6] = {-half, -half, 0.0f, half, half, 0.0f};
    std::copy(box, box + 6, mesh.box);
    std::copy(box, box + 6, sea.box);
    sea.cradius = half * std::sqrt(2.0f);
    sea.lods.push_back(lod);
    return {{"mapsea.xob", xob6::Write(sea)}};
}

// The time warp's tunnel: an open tube of twelve faces round the y axis,
// 40 units in radius and 640 long from the origin on, its faces turned
// inwards (wound clockwise seen from the axis, the side they show), the
// texture wrapped once round it and four times along it.
std::vector<Seed> TunnelModels()
{
    constexpr int sides = 12;
    constexpr float radius = 40.0f;
    constexpr float length = 640.0f;
    constexpr float pi = 3.14159265358979f;
    xob6::Model tube;
    xob6::Mesh mesh;
    mesh.material = tube.Material("materials/misc/tunel");
    for (int i = 0; i <= sides; ++i) {
        const float a = 2.0f * pi * static_cast<float>(i % sides) / sides;
        const float c = std::cos(a), s = std::sin(a);
        for (int j = 0; j < 2; ++j) {
            mesh.positions.push_back({radius * c, j * length, radius * s});
            mesh.normals.push_back(xob6::PackVector(-c, 0.0f, -s));
            mesh.texcoords.push_back(static_cast<int16_t>(i * 1024 / sides));
            mesh.texcoords.push_back(static_cast<int16_t>(j * 4096));
        }
    }
    for (int i = 0; i < sides; ++i) {
        const auto p00 = static_cast<uint16_t>(2 * i), p01 = static_cast<uint16_t>(2 * i + 1);
        const auto p10 = static_cast<uint16_t>(2 * i + 2), p11 = static_cast<uint16_t>(2 * i + 3);
        for (uint16_t k : {p00, p11, p10, p00, p01, p11})
            mesh.indices.push_back(k);
    }
    const float box[6] = {-radius, 0.0f, -radius, radius, length, radius};
    std::copy(box, box + 6, mesh.box);
    std::copy(box, box + 6, tube.box);
    tube.cradius = std::sqrt(radius * radius + length * length);
    xob6::Lod lod;
    lod.meshes.push_back(mesh);
    tube.lods.push_back(lod);
    return {{"tunel.xob", xob6::Write(tube)}};
}

// A box of one mesh: six faces of four corners each, with the faces'
// normals and tangent frames, every triangle wound clockwise seen from
// outside (the side it shows).
xob6::Model BoxModel(const std::string& material, const std::array<float, 3>& half)
{
    xob6::Model model;
    const float box[6] = {-half[0], -half[1], -half[2], half[0], half[1], half[2]};
    std::copy(box, box + 6, model.box);
    model.cradius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    xob6::Mesh mesh;
    mesh.material = model.Material(material);
    mesh.components |= xob6::C_TANGENTS;
    std::copy(box, box + 6, mesh.box);
    // The face's normal axis and side; its tangent and binormal axes turn
    // like x, y to z.
    struct Face {
        int n;
        float side;
        int u, v;
    };
    const Face faces[6] = {{0, 1, 1, 2}, {0, -1, 1, 2}, {1, 1, 2, 0}, {1, -1, 2, 0}, {2, 1, 0, 1}, {2, -1, 0, 1}};
    for (const Face& f : faces) {
        const auto first = static_cast<uint16_t>(mesh.positions.size());
        std::array<float, 3> n{0, 0, 0}, t{0, 0, 0}, b{0, 0, 0};
        n[f.n] = f.side;
        t[f.u] = 1.0f;
        b[f.v] = 1.0f;
        const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            std::array<float, 3> p{0, 0, 0};
            p[f.n] = f.side * half[f.n];
            p[f.u] = c[0] ? half[f.u] : -half[f.u];
            p[f.v] = c[1] ? half[f.v] : -half[f.v];
            xob6::TangentSpace frame(mesh.positions.size());
            frame.tangent = xob6::PackVector(t[0], t[1], t[2]);
            frame.binormal = xob6::PackVector(b[0], b[1], b[2]);
            mesh.tangents.push_back(frame);
            mesh.positions.push_back(p);
            mesh.normals.push_back(xob6::PackVector(n[0], n[1], n[2]));
            mesh.texcoords.push_back(static_cast<int16_t>(c[0] * 1024));
            mesh.texcoords.push_back(static_cast<int16_t>(c[1] * 1024));
        }
        // Corners 0, 1, 2 turn counter-clockwise about the axis: the
        // outward face on the positive side takes them the other way round.
        const uint16_t order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
        for (uint16_t i : order[f.side > 0 ? 0 : 1])
            mesh.indices.push_back(static_cast<uint16_t>(first + i));
    }
    xob6::Lod lod;
    lod.meshes.push_back(mesh);
    model.lods.push_back(lod);
    return model;
}

// A flat deck of 125 x 80 whose path mesh (type 0, for small agents)
// covers it: two area polygons side by side, (0..100, 0..50) with its top
// edge split at x = 20 and (100..125, 0..50), and a connection polygon, a
// door (0..20, 50..80), on the first one's left end, all moved by (-62.5,
// -40) to the deck's centre; the first two vertices are corners. Loops run
// counter-clockwise seen from above.
xob6::Model DeckModel()
{
    xob6::Model model = BoxModel("materials/quay/paint", {62.5f, 40, 2});
    xob6::PathMesh p(model.Name("deck"));
    const float v[9][2] = {{0, 0}, {100, 0}, {100, 50}, {20, 50}, {0, 50}, {125, 0}, {125, 50}, {20, 80}, {0, 80}};
    for (int i = 0; i < 9; ++i)
        p.points.push_back(xob6::PathPoint{{v[i][0] - 62.5f, v[i][1] - 40.0f, 0.0f}, i < 2 ? 4u : 0u});
    p.quads = {{0, 1, 0, 0xFFFF}, {1, 2, 0, 1},      {2, 3, 0, 0xFFFF}, {3, 4, 0, 2},
               {4, 0, 0, 0xFFFF}, {1, 5, 1, 0xFFFF}, {5, 6, 1, 0xFFFF}, {6, 2, 1, 0xFFFF},
               {3, 7, 2, 0xFFFF}, {7, 8, 2, 0xFFFF}, {8, 4, 2, 0xFFFF}};
    p.values = {0, 1, 2, 3, 4, 5, 6, 7, 1, 3, 8, 9, 10};
    p.links = {{0, 5, 4}, {5, 4, 4}, {9, 4, 1}};
    model.paths.push_back(p);
    return model;
}

// The props of the quay world the headless run draws: crates and a
// bollard in the quay's painted material; and the deck of the game's test
// world, whose path mesh the AI walks.
std::vector<Seed> QuayModels()
{
    return {
        {"crate.xob", xob6::Write(BoxModel("materials/quay/paint", {16, 16, 16}))},
        {"bollard.xob", xob6::Write(BoxModel("materials/quay/paint", {6, 6, 20}))},
        {"deck.xob", xob6::Write(DeckModel())},
    };
}

// A box in the quay's paint whose collision geometry is one box of the same
// size, of the carrier's metal, under the hull's name. A collision element
// is its header (kind 3 a box, flags, a pad, the placement's rotation and
// position, a reserved float, the name and material indices of the model's
// name table) and the box's half extents.
xob6::Model BoxWithHull(const std::array<float, 3>& half, const char* hullName)
{
    xob6::Model model = BoxModel("materials/quay/paint", half);
    const uint32_t hull = model.Name(hullName);
    const uint32_t metal = model.Name("material/carriermetal");
    xob6::Bytes coll;
    xob6::Put8(coll, 3);
    xob6::Put8(coll, 0);
    xob6::Put16(coll, 0);
    const float placement[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    xob6::PutFs(coll, placement, 13);
    xob6::Put16(coll, hull);
    xob6::Put16(coll, metal);
    xob6::PutFs(coll, half.data(), 3);
    model.coll = coll;
    return model;
}

// The flagship of the game's test world, its hull named "ShipHull".
std::vector<Seed> ShipModels()
{
    return {{"carrier.xob", xob6::Write(BoxWithHull({144, 72, 40}, "ShipHull"))}};
}

// The units of the game's test world with bodies of their own, each a flat
// box in the quay's paint whose collision geometry is one box of the same
// size of the carrier's metal, laid out as the flagship's: the carrier's
// Roridu ("RoriduHull"), the piloted Rizir ("RizirHull") and drone
// ("DroneHull"), and the walking soldier ("SoldierBody", whose box gives
// its capsule).
std::vector<Seed> UnitModels()
{
    return {{"roridu.xob", xob6::Write(BoxWithHull({80, 40, 6}, "RoriduHull"))},
            {"rizir.xob", xob6::Write(BoxWithHull({60, 40, 16}, "RizirHull"))},
            {"drone.xob", xob6::Write(BoxWithHull({16, 16, 8}, "DroneHull"))},
            {"soldier.xob", xob6::Write(BoxWithHull({10, 10, 36}, "SoldierBody"))}};
}

void CheckSeeds(const std::string& folder, const std::vector<Seed>& seeds)
{
    const std::string dir = std::string(QLR_TEST_DATA_DIR) + "/../" + folder;
    const bool write = std::getenv("QLR_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& s : seeds) {
        const std::string path = dir + "/" + s.name;
        if (write) {
            std::filesystem::create_directories(dir);
            fsfix::WriteBytes(path, s.bytes);
        }
        const std::string text = fsfix::ReadFileText(path);
        EXPECT_EQ(aw::Bytes(text.begin(), text.end()), s.bytes) << path;
    }
}

} // namespace

TEST(FuzzSeeds, AnimationSeedsAreTheWritersFiles)
{
    CheckSeeds("fuzz/anim", AnimSeeds());
}

TEST(FuzzSeeds, DefinitionSeedsAreTheWritersFiles)
{
    CheckSeeds("fuzz/animdefs", DefSeeds());
}

TEST(FuzzSeeds, ModelSeedsAreTheWritersFiles)
{
    CheckSeeds("fuzz/xob6", ModelSeeds());
}

TEST(FuzzSeeds, DataAnimationsAreTheWritersFiles)
{
    CheckSeeds("../data/anm", DataAnimations());
}

TEST(FuzzSeeds, DataModelsAreTheWritersFiles)
{
    CheckSeeds("../data/models", DataModels());
}

TEST(FuzzSeeds, MapModelsAreTheWritersFiles)
{
    CheckSeeds("../data/models", MapModels());
}

TEST(FuzzSeeds, TunnelModelIsTheWritersFile)
{
    CheckSeeds("../data/obj/misc/tunel", TunnelModels());
}

TEST(FuzzSeeds, ShipModelsAreTheWritersFiles)
{
    CheckSeeds("../data/models", ShipModels());
}

TEST(FuzzSeeds, UnitModelsAreTheWritersFiles)
{
    CheckSeeds("../data/models", UnitModels());
}

TEST(FuzzSeeds, QuayModelsAreTheWritersFiles)
{
    CheckSeeds("../data/models/quay", QuayModels());
}
