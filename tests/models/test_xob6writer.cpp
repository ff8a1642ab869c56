// The test-side model writer: the byte layout every model fixture relies on.
#include <gtest/gtest.h>

#include "models/xob6_writer.h"

namespace {

uint32_t BE32(const xob6::Bytes& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint32_t LE16(const xob6::Bytes& b, size_t at) { return b[at] | (uint32_t(b[at + 1]) << 8); }
uint32_t LE32(const xob6::Bytes& b, size_t at) { return LE16(b, at) | (LE16(b, at + 2) << 16); }

xob6::Bytes Inflate(const unsigned char* data, size_t size, size_t expected)
{
    xob6::Bytes out(expected + 1);
    uLongf got = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &got, data, static_cast<uLong>(size)), Z_OK);
    out.resize(got);
    return out;
}

TEST(Xob6Writer, ChunksAreBigEndianFieldsLittleEndianLevelsCoarsestFirst)
{
    xob6::Model m;
    m.Name("odd"); // 4 bytes with its zero: the HEAD body stays odd-sized below
    m.nodes.resize(1);
    for (int level = 0; level < 3; ++level) {
        xob6::Lod lod;
        lod.meshes.push_back(xob6::Quad(m, "mat" + std::to_string(level), level == 0));
        m.lods.push_back(lod);
    }
    m.paths.push_back(xob6::PathMesh{});
    m.paths[0].points.resize(1); // 20 + 16 bytes
    m.coll = xob6::Bytes{1, 2, 3};
    const xob6::Bytes file = xob6::Write(m);

    ASSERT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
    EXPECT_EQ(BE32(file, 4), file.size() - 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "XOB6");

    // Walk the chunks: no pad byte after an odd body.
    std::vector<std::string> ids;
    size_t at = 12, lods = 0, lodsSize = 0, head = 0;
    while (at < file.size()) {
        const std::string id(file.begin() + at, file.begin() + at + 4);
        const uint32_t len = BE32(file, at + 4);
        ids.push_back(id);
        if (id == "LODS") {
            lods = at + 8;
            lodsSize = len;
        }
        if (id == "HEAD")
            head = at + 8;
        at += 8 + len;
    }
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(ids, (std::vector<std::string>{"HEAD", "COLL", "PATH", "LODS"}));

    EXPECT_EQ(LE16(file, head + 44), 3u); // materials
    EXPECT_EQ(LE16(file, head + 46), 1u); // nodes
    EXPECT_EQ(LE16(file, head + 48), 3u); // levels
    const uint32_t names = LE32(file, head + 56);
    // LOD records follow names, the material list and the node.
    size_t lod = head + 60 + names + 2 * 3 + 36;
    std::vector<uint32_t> sizes;
    for (int level = 0; level < 3; ++level) {
        sizes.push_back(LE32(file, lod + 20));
        const uint32_t palette = file[lod + 24 + 64];
        lod += 24 + 72 + palette;
    }
    // Coarsest first, each stream exactly the stored size, inflating to the
    // level's mesh body.
    size_t stream = lods;
    for (int level = 2; level >= 0; --level) {
        const xob6::Bytes body = Inflate(&file[stream], sizes[level], 4096);
        EXPECT_EQ(body, xob6::LodBody(m.lods[level])) << level;
        stream += sizes[level];
    }
    EXPECT_EQ(stream, lods + lodsSize);
    // The skinned level stores 16-byte positions, the others 12-byte ones.
    EXPECT_EQ(xob6::LodBody(m.lods[0]).size(), 24u + 4 * 16 + 4 * 4 + 4 * 4 + 2 * 16);
    EXPECT_EQ(xob6::LodBody(m.lods[1]).size(), 24u + 4 * 12 + 4 * 4 + 4 * 4);
}

TEST(Xob6Writer, PackedVectors)
{
    EXPECT_EQ(xob6::PackVector(0, 0, 0), xob6::PACKED_ZERO);
    EXPECT_EQ(xob6::PackVector(-1, -1, -1), 0u);
    EXPECT_EQ(xob6::PackVector(5, 5, 5), (2046u << 21) | (2046u << 10) | 1022u); // clamped
}

} // namespace
