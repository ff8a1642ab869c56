// Per-quad terrain materials: "BMAT" hunks with their "QTRE" maps as a
// writer here spells them out byte by byte, read through the terrain's data
// file, looked up quad by quad and written back the same; maps built from
// grids; and malformed hunks, each refused on its own.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "materials/qlr_material.h"
#include "support/log_capture.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

using QmBytes = std::vector<uint8_t>;
constexpr uint32_t QM_CONST = 0x80000000u;
constexpr uint32_t QM_LEAF = 0x40000000u;

void QmBig(QmBytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}
void QmLittle(QmBytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void QmHunk(QmBytes& out, const char* id, const QmBytes& data)
{
    out.insert(out.end(), id, id + 4);
    QmBig(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// A "QTRE" body: header, nodes, leaves.
struct QtreWriter {
    uint32_t root = QM_CONST;
    std::vector<std::vector<uint32_t>> nodes;
    struct Leaf {
        int x0, y0, x1, y1;
        uint32_t values;
        std::vector<uint32_t> cells;
        int words = -1; // -1: as the rectangle asks
    };
    std::vector<Leaf> leaves;
    int x1 = 31, y1 = 31;
    int nodeCount = -1; // -1: the nodes given
    bool writeLeaves = true;

    static int Bits(uint32_t v)
    {
        int b = 0;
        while (v >> b)
            ++b;
        return b;
    }
    QmBytes Body() const
    {
        QmBytes d;
        QmLittle(d, static_cast<uint32_t>(nodeCount < 0 ? static_cast<int>(nodes.size()) : nodeCount));
        QmLittle(d, root);
        QmLittle(d, 7);
        for (int v : {0, 0, x1, y1})
            QmLittle(d, static_cast<uint32_t>(v));
        for (const auto& n : nodes)
            for (uint32_t c : n)
                QmLittle(d, c);
        if (!(root & QM_CONST) && writeLeaves) {
            QmLittle(d, static_cast<uint32_t>(leaves.size()));
            for (const Leaf& l : leaves) {
                for (int v : {l.x0, l.y0, l.x1, l.y1})
                    QmLittle(d, static_cast<uint32_t>(v));
                const int b = Bits(l.values);
                const size_t count = l.cells.size();
                const size_t words = count * b / 32 + 1;
                std::vector<uint32_t> packed(words, 0);
                for (size_t i = 0; i < count; ++i) {
                    const size_t bit = i * b;
                    packed[bit / 32] |= l.cells[i] << (bit % 32);
                    if (bit % 32 + b > 32)
                        packed[bit / 32 + 1] |= l.cells[i] >> (32 - bit % 32);
                }
                QmLittle(d, l.values);
                QmLittle(d, static_cast<uint32_t>(count));
                QmLittle(d, static_cast<uint32_t>(l.words < 0 ? static_cast<int>(words) : l.words));
                for (uint32_t w : packed)
                    QmLittle(d, w);
            }
        }
        return d;
    }
};

// A "BMAT" body: block, count, names, then an optional "QTRE".
QmBytes Bmat(int bx, int by, int count, const std::vector<std::string>& names, const QmBytes* qtre = nullptr)
{
    QmBytes d;
    QmLittle(d, static_cast<uint32_t>(bx));
    QmLittle(d, static_cast<uint32_t>(by));
    QmLittle(d, static_cast<uint32_t>(count));
    for (const std::string& name : names) {
        QmLittle(d, static_cast<uint32_t>(name.size() + 1));
        d.insert(d.end(), name.begin(), name.end());
        d.push_back(0);
    }
    if (qtre)
        QmHunk(d, "QTRE", *qtre);
    return d;
}

// A data file of a 64 x 64 terrain at raw height 32768 with the "TMAT"
// hunk of the given "BMAT" bodies.
QmBytes DataFile(const std::vector<QmBytes>& bmats)
{
    QmBytes hunks;
    QmBytes head;
    for (uint32_t v : {65u, 65u, 33u, 33u})
        QmBig(head, v);
    QmHunk(hunks, "HEAD", head);
    QmBytes heights;
    for (int i = 0; i < 65 * 65; ++i) {
        heights.push_back(0);
        heights.push_back(0x80);
    }
    QmHunk(hunks, "HGHT", heights);
    QmBytes records;
    for (const QmBytes& b : bmats)
        QmHunk(records, "BMAT", b);
    QmHunk(hunks, "TMAT", records);
    QmBytes out = {'F', 'O', 'R', 'M'};
    QmBig(out, static_cast<uint32_t>(hunks.size() + 4));
    out.insert(out.end(), {'T', 'H', 'G', 'T'});
    out.insert(out.end(), hunks.begin(), hunks.end());
    return out;
}

class QuadMaterialTest : public ::testing::Test {
protected:
    QuadMaterialTest()
    {
        for (const char* name : {"terrain/m2", "terrain/m3", "terrain/m4"})
            materials.system->GetMaterial(CStr(name));
        terrain.reset(Terrain::Create(&world, TERRAIN_MODE_GAME));
        terrain->SetName("isle");
        terrain->SetSize(64, 64, 0);
        Materials::LoadInto(terrain.get());
        EXPECT_TRUE(Load(DataFile({})));
    }
    ~QuadMaterialTest() override { terrain.reset(); }
    bool Load(const QmBytes& file)
    {
        CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
        return terrain->LoadTerrainData(&stream, nullptr, nullptr);
    }
    QmBytes SaveBmats()
    {
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        EXPECT_TRUE(terrain->SaveTerrainData(&stream));
        return QmBytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    // The system's material of the name, without a reference of the test's.
    Material* Named(const char* name)
    {
        Material* material = materials.system->FindMaterial(CStr(name));
        if (material)
            material->Release();
        return material;
    }
    TerrainQuadMaterial* Quads(int bx, int by) { return terrain->GetBlockQuadMaterial(bx, by); }
    static bool Contains(const QmBytes& hay, const QmBytes& needle)
    {
        return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
    }

    Materials materials;
    RecordingWorld world;
    qlr_test::TerrainPtr terrain;
};

const std::vector<std::string> kNames = {"terrain/default_material", "terrain/rock", "terrain/sand", "terrain/m2",
                                         "terrain/m3"};

// A leaf over the whole block of the pattern's values.
QtreWriter WholeLeaf(uint32_t count, const std::function<uint32_t(int, int)>& pattern)
{
    QtreWriter q;
    q.root = QM_LEAF;
    QtreWriter::Leaf leaf{0, 0, 31, 31, count, {}, -1};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            leaf.cells.push_back(pattern(x, y));
    q.leaves.push_back(leaf);
    return q;
}

} // namespace

TEST_F(QuadMaterialTest, OneTwoThreeAndFiveMaterialsRoundTrip)
{
    struct Case {
        int count;
        QtreWriter tree;
        std::function<uint32_t(int, int)> pattern;
        size_t qtreBytes;
    };
    const auto checker = [](int n) { return [n](int x, int y) { return static_cast<uint32_t>((x + y) % n); }; };
    // One set quad in a block of material 0: a chain of nodes down to it.
    QtreWriter single;
    single.root = 0;
    const uint32_t c0 = QM_CONST;
    single.nodes = {{1, c0, c0, c0}, {2, c0, c0, c0}, {3, c0, c0, c0}, {4, c0, c0, c0}, {QM_CONST | 1, c0, c0, c0}};
    const Case cases[] = {
        {2, WholeLeaf(2, checker(2)), checker(2), 28 + 4 + 28 + 65 * 4},
        {3, WholeLeaf(3, checker(3)), checker(3), 28 + 4 + 28 + 65 * 4},
        // Five materials take three bits a cell.
        {5, WholeLeaf(5, checker(5)), checker(5), 28 + 4 + 28 + 97 * 4},
        {2, single, [](int x, int y) { return x == 0 && y == 0 ? 1u : 0u; }, 28 + 5 * 16 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QmBytes qtre = c.tree.Body();
        EXPECT_EQ(qtre.size(), c.qtreBytes);
        const std::vector<std::string> names(kNames.begin(), kNames.begin() + c.count);
        const QmBytes bmat = Bmat(1, 0, c.count, names, &qtre);
        ASSERT_TRUE(Load(DataFile({bmat})));
        TerrainQuadMaterial* quads = Quads(1, 0);
        ASSERT_EQ(quads->GetMaterialCount(), c.count);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(NameOf(quads->GetMaterial(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)),
                          NameOf(Named(kNames[c.pattern(x, y)].c_str())))
                    << x << ", " << y;
        // The far edge is the last quad's.
        EXPECT_EQ(NameOf(quads->GetMaterial(32.0f, 32.0f)), NameOf(Named(kNames[c.pattern(31, 31)].c_str())));
        EXPECT_EQ(quads->GetMaterialIndex(Named(kNames[1].c_str())), 1);
        EXPECT_EQ(quads->GetMaterialIndex(nullptr), -1);
        // Written back byte for byte.
        QmBytes hunk;
        QmHunk(hunk, "BMAT", bmat);
        EXPECT_TRUE(Contains(SaveBmats(), hunk));

        // The same map built from a grid makes the same tree.
        TerrainQuadMaterial* other = Quads(0, 1);
        other->Release();
        for (int i = 0; i < c.count; ++i)
            other->InsertMaterial(Named(kNames[static_cast<size_t>(i)].c_str()));
        Array2D<unsigned char> grid(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                grid.GetItem(x, y) = static_cast<unsigned char>(c.pattern(x, y));
        ASSERT_TRUE(other->SetData(grid));
        QmBytes built;
        QmHunk(built, "BMAT", Bmat(0, 1, c.count, names, &qtre));
        EXPECT_TRUE(Contains(SaveBmats(), built));
        other->Release();
    }

    // One material: no map, the same everywhere.
    ASSERT_TRUE(Load(DataFile({Bmat(1, 0, 1, {"terrain/rock"})})));
    EXPECT_TRUE(Quads(1, 0)->JustOneMaterial());
    EXPECT_EQ(Quads(1, 0)->GetData(), nullptr);
    EXPECT_EQ(NameOf(Quads(1, 0)->GetMaterial(17.0f, 3.0f)), NameOf(Named("terrain/rock")));
}

TEST_F(QuadMaterialTest, AUniformMapIsAConstantRootOf28Bytes)
{
    TerrainQuadMaterial* quads = Quads(1, 1);
    quads->InsertMaterial(Named("terrain/rock"));
    quads->InsertMaterial(Named("terrain/sand"));
    Array2D<unsigned char> grid(32, 32);
    for (uint i = 0; i < grid.GetItemsCount(); ++i)
        grid.GetItem(static_cast<int>(i)) = 1;
    ASSERT_TRUE(quads->SetData(grid));
    EXPECT_EQ(quads->GetData()->GetRoot(), QM_CONST | 1);
    EXPECT_EQ(quads->GetData()->GetNodeCount(), 0u);
    EXPECT_EQ(quads->GetData()->GetLeafCount(), 0u);
    QtreWriter constant;
    constant.root = QM_CONST | 1;
    const QmBytes qtre = constant.Body();
    EXPECT_EQ(qtre.size(), 28u);
    QmBytes hunk;
    QmHunk(hunk, "BMAT", Bmat(1, 1, 2, {"terrain/rock", "terrain/sand"}, &qtre));
    EXPECT_TRUE(Contains(SaveBmats(), hunk));
    EXPECT_EQ(NameOf(quads->GetMaterial(3.0f, 30.0f)), NameOf(Named("terrain/sand")));
    // Values beyond the materials are refused.
    grid.GetItem(3, 3) = 2;
    EXPECT_FALSE(quads->SetData(grid));
}

TEST_F(QuadMaterialTest, MissingNamesFallBackToTheDefaultOrFail)
{
    // One missing name of one: an empty slot, no material anywhere.
    LogCapture log;
    ASSERT_TRUE(Load(DataFile({Bmat(0, 0, 1, {"terrain/none"}),
                               Bmat(1, 0, 2, {"terrain/none", "terrain/rock"}, nullptr)})));
    EXPECT_TRUE(Quads(0, 0)->JustOneMaterial());
    EXPECT_EQ(Quads(0, 0)->GetMaterial(1, 1), nullptr);
    EXPECT_EQ(Quads(0, 0)->GetPhysMaterial(1, 1), 0u);
    EXPECT_EQ(NameOf(Quads(1, 0)->GetMaterials()[0]), NameOf(Named("terrain/default_material")));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 TerrainQuadMaterial::Load : Cannot find defined material "
                                                   "(terrain/none)"}));

    // Without the default the block has no material.
    Material* fallback = Named("terrain/default_material");
    materials.system->RemoveMaterial(fallback);
    fallback->Release(); // the system's reference; the terrain's layers hold theirs
    log.lines.clear();
    ASSERT_TRUE(Load(DataFile({Bmat(1, 0, 2, {"terrain/none", "terrain/rock"}, nullptr)})));
    EXPECT_TRUE(Quads(1, 0)->IsDefaultMaterial());
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "0 TerrainQuadMaterial::Load : Cannot find defined material (terrain/none)",
                  "0 TerrainQuadMaterial::Load : Cannot find neither defined material (terrain/none) or default "
                  "(terrain/default_material) !",
                  "4 LoadQuadMaterials:: Error reading terrain data -> block 1, 0 bad data"}));
}

TEST_F(QuadMaterialTest, MalformedHunksFailAloneAndTheOtherBlocksStillLoad)
{
    const std::vector<std::string> two = {"terrain/rock", "terrain/sand"};
    const std::vector<std::string> three = {"terrain/rock", "terrain/sand", "terrain/m2"};
    struct Case {
        const char* name;
        QmBytes bmat;
        const char* line; // the block's own line
    };
    const auto withTree = [](int count, const std::vector<std::string>& names, const QtreWriter& tree) {
        const QmBytes body = tree.Body();
        return Bmat(0, 0, count, names, &body);
    };
    const uint32_t c0 = QM_CONST;
    QtreWriter oneNode;
    oneNode.root = 0;
    oneNode.nodes = {{c0, c0 | 1, c0, c0}};
    std::vector<Case> cases;
    cases.push_back({"count above five", Bmat(0, 0, 6, two), "Bad material count (6)"});
    cases.push_back({"negative count", Bmat(0, 0, -1, two), "Bad material count (-1)"});
    {
        QmBytes cut = Bmat(0, 0, 3, two);
        cases.push_back({"names cut short", cut, "Material names cut short"});
        QmBytes longName = Bmat(0, 0, 2, two);
        longName[12] = 0x40; // the first name claims 64 bytes more than there are
        cases.push_back({"a name past the hunk", longName, "Material names cut short"});
    }
    {
        QtreWriter t = oneNode;
        t.nodes[0][0] = 5; // no node 5
        cases.push_back({"node out of range", withTree(2, two, t), "Bad material map (node out of range or not forward)"});
        QtreWriter cycle;
        cycle.root = 0;
        cycle.nodes = {{1, c0, c0, c0}, {0, c0, c0, c0}};
        cases.push_back({"node pointing back", withTree(2, two, cycle),
                         "Bad material map (node out of range or not forward)"});
        QtreWriter value = oneNode;
        value.nodes[0][1] = c0 | 2;
        cases.push_back({"constant beyond the materials", withTree(2, two, value), "Bad material map (value out of range)"});
        QtreWriter empty = oneNode;
        empty.nodes[0][3] = 0x3fffffffu;
        cases.push_back({"empty quadrant with cells", withTree(2, two, empty),
                         "Bad material map (empty quadrant with cells)"});
        QtreWriter rect = oneNode;
        rect.x1 = 63;
        cases.push_back({"rectangle of another size", withTree(2, two, rect),
                         "Bad material map (rectangle does not match the block)"});
        QtreWriter cut = oneNode;
        cut.nodeCount = 1000;
        cases.push_back({"nodes cut short", withTree(2, two, cut), "Bad material map (nodes cut short)"});
        QtreWriter noLeaf = oneNode;
        noLeaf.nodes[0][2] = QM_LEAF | 0;
        cases.push_back({"leaf out of range", withTree(2, two, noLeaf), "Bad material map (leaf out of range)"});
    }
    {
        QtreWriter outside = WholeLeaf(2, [](int, int) { return 0u; });
        outside.leaves[0].x1 = 40;
        outside.leaves[0].cells.resize(41 * 32);
        cases.push_back({"leaf outside the tree", withTree(2, two, outside), "Bad material map (leaf outside the tree)"});
        QtreWriter part = WholeLeaf(2, [](int, int) { return 0u; });
        part.leaves[0].x1 = 15;
        part.leaves[0].cells.resize(16 * 32);
        cases.push_back({"leaf short of its quadrant", withTree(2, two, part),
                         "Bad material map (leaf does not cover its quadrant)"});
        QtreWriter words = WholeLeaf(2, [](int, int) { return 0u; });
        words.leaves[0].words = 3;
        cases.push_back({"leaf word count", withTree(2, two, words),
                         "Bad material map (leaf size does not match its rectangle)"});
        QtreWriter big = WholeLeaf(3, [](int x, int) { return x == 7 ? 3u : 0u; });
        cases.push_back({"cell beyond the materials", withTree(3, three, big), "Bad material map (value out of range)"});
    }
    const QmBytes good = Bmat(1, 1, 1, {"terrain/rock"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ASSERT_TRUE(Load(DataFile({c.bmat, good})));
        EXPECT_TRUE(Quads(0, 0)->IsDefaultMaterial());
        EXPECT_EQ(Quads(0, 0)->GetData(), nullptr);
        EXPECT_EQ(NameOf(Quads(1, 1)->GetMaterial(4, 4)), NameOf(Named("terrain/rock")));
        ASSERT_GE(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[log.lines.size() - 2], std::string("0 TerrainQuadMaterial::Load : ") + c.line);
        EXPECT_EQ(log.lines.back(), "4 LoadQuadMaterials:: Error reading terrain data -> block 0, 0 bad data");
    }
}

} // namespace terrain_test
