// Writes XOB6 model files for the tests and the fuzz seeds: a "FORM" of type
// "XOB6" holding "HEAD", optional "COLL" and "PATH", and "LODS" with one zlib
// stream per level, coarsest level first. Chunk lengths are big-endian, the
// fields inside the bodies little-endian, and no pad byte follows an odd
// body. Every count is taken from the data unless an override bends it, so
// damaged files are made from sound ones.
#pragma once
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xob6 {

using Bytes = std::vector<unsigned char>;

inline void Put8(Bytes& b, uint32_t v) { b.push_back(static_cast<unsigned char>(v)); }
inline void Put16(Bytes& b, uint32_t v)
{
    Put8(b, v);
    Put8(b, v >> 8);
}
inline void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        Put8(b, v >> (8 * i));
}
inline void PutBE32(Bytes& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        Put8(b, v >> (8 * i));
}
inline void PutF(Bytes& b, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, v);
}
inline void PutFs(Bytes& b, const float* f, int n)
{
    for (int i = 0; i < n; ++i)
        PutF(b, f[i]);
}
inline void Pad(Bytes& b, int n) { b.insert(b.end(), static_cast<size_t>(n), 0); }
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// 11:11:10 packing of a vector with components in [-1, 1].
inline uint32_t PackVector(float x, float y, float z)
{
    auto clamp = [](float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); };
    const uint32_t px = static_cast<uint32_t>((clamp(x) + 1.0f) * 1023.0f);
    const uint32_t py = static_cast<uint32_t>((clamp(y) + 1.0f) * 1023.0f);
    const uint32_t pz = static_cast<uint32_t>((clamp(z) + 1.0f) * 511.0f);
    return (px << 21) | (py << 10) | pz;
}
constexpr uint32_t PACKED_ZERO = 0x7FEFFDFFu;

struct Node {
    Node() = default;
    explicit Node(uint32_t n) : name(n) {}
    uint32_t name = 0;
    float translation[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    uint16_t sibling = 0xFFFF;
    uint16_t child = 0xFFFF;
};

struct TangentSpace {
    TangentSpace() = default;
    explicit TangentSpace(uint32_t p) : position(p) {}
    uint32_t position = 0;
    uint32_t tangent = PACKED_ZERO;
    uint32_t binormal = PACKED_ZERO;
};

struct SkinInfo {
    uint8_t bones[4] = {0, 0, 0, 0};
    float weights[3] = {1, 0, 0};
};

struct MorphDelta {
    uint32_t vertex = 0;
    float delta[3] = {0, 0, 0};
    uint32_t normal = PACKED_ZERO;
};

struct MorphRef {
    uint32_t target = 0;
    std::vector<MorphDelta> deltas;
};

enum Components : uint8_t {
    C_POSITIONS = 1,
    C_NORMALS = 2,
    C_TEXCOORDS = 4,
    C_TANGENTS = 8,
    C_SKIN = 16,
};

struct Mesh {
    uint16_t flags = 0;
    uint8_t components = C_POSITIONS | C_NORMALS | C_TEXCOORDS;
    float box[6] = {-1, -1, -1, 1, 1, 1};
    float plane[4] = {0, 0, 1, 0};
    std::vector<uint16_t> indices;   // 3 per face
    std::vector<uint16_t> tsIndices; // 3 per face; empty: a copy of indices
    std::vector<std::array<float, 3>> positions;
    std::vector<uint32_t> skinIndex; // one per position when skinned (0 when short)
    std::vector<uint32_t> normals;   // one per position; short: packed zero
    uint8_t sets = 1;
    std::vector<int16_t> texcoords; // 2 per position per set; short: zeros
    std::vector<TangentSpace> tangents;
    std::vector<SkinInfo> skins;
    uint16_t kept = 0xFFFF;
    uint16_t material = 0;
    std::vector<uint8_t> palette;
    uint8_t maxInfluence = 0;
    std::vector<MorphRef> morphs;
    // Header overrides for damaged files.
    std::optional<uint16_t> faces, vertices, tangentCount, skinCount;

    uint16_t Faces() const { return faces ? *faces : static_cast<uint16_t>(indices.size() / 3); }
    uint16_t Vertices() const { return vertices ? *vertices : static_cast<uint16_t>(positions.size()); }
    uint16_t TangentCount() const { return tangentCount ? *tangentCount : static_cast<uint16_t>(tangents.size()); }
    uint16_t SkinCount() const { return skinCount ? *skinCount : static_cast<uint16_t>(skins.size()); }
};

struct Bone {
    Bone() = default;
    Bone(uint16_t n, uint16_t m) : node(n), material(m) {}
    uint16_t node = 0;
    uint16_t material = 0xFFFF;
    float box[6] = {-1, -1, -1, 1, 1, 1};
};

struct Lod {
    float factor = 0.0f;
    uint32_t kept = 0;
    uint16_t skipA = 0, skipB = 0;
    std::vector<Mesh> meshes;
    std::vector<Bone> bones;
    std::optional<Bytes> body;           // the decompressed body, in place of the meshes'
    std::optional<Bytes> compressed;     // the stream as stored, in place of the compressed body
    std::optional<uint32_t> storedSize;  // LOD header offset 20, in place of the stream's size
};

struct Occluder {
    float values[6] = {0, 0, 0, 0, 0, 0};
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
};

struct Pivot {
    Pivot() = default;
    Pivot(uint16_t n, uint8_t on) : name(n), node(on) {}
    uint16_t name = 0;
    uint8_t node = 0;
};

struct PathPoint {
    float p[3] = {0, 0, 0};
    uint32_t value = 0;
};

struct PathMesh {
    PathMesh() = default;
    explicit PathMesh(uint32_t n) : name(n) {}
    uint32_t name = 0;
    uint32_t value1 = 0, value2 = 0;
    std::vector<uint16_t> values;
    std::vector<PathPoint> points;
    std::vector<std::array<uint16_t, 4>> quads;
    struct Link {
        uint16_t a = 0, b = 0;
        uint32_t value = 0;
    };
    std::vector<Link> links;
};

struct Chunk {
    std::string id;
    Bytes body;
};

struct Model {
    std::vector<std::string> names; // the name table, each string zero-terminated
    float box[6] = {-1, -1, -1, 1, 1, 1};
    float reference[3] = {0, 0, 0};
    float cradius = 1.0f;
    uint8_t flag = 0;
    std::vector<uint16_t> materials; // name indices
    std::vector<Node> nodes;
    std::vector<uint32_t> morphNames; // name indices
    std::vector<Lod> lods;             // finest first
    std::vector<Occluder> occluders;
    std::vector<Pivot> pivots;
    std::optional<Bytes> coll;
    std::vector<PathMesh> paths;
    // Header overrides for damaged files.
    std::optional<uint16_t> nodeCount, lodCount;
    std::optional<Bytes> nameTable; // raw name-table bytes

    // Adds a name to the table and answers its index.
    uint32_t Name(const std::string& name)
    {
        names.push_back(name);
        return static_cast<uint32_t>(names.size() - 1);
    }
    // Adds a material named by a new name and answers its list index.
    uint16_t Material(const std::string& name)
    {
        materials.push_back(static_cast<uint16_t>(Name(name)));
        return static_cast<uint16_t>(materials.size() - 1);
    }
};

// The decompressed geometry of one mesh.
inline Bytes MeshBody(const Mesh& m)
{
    Bytes b;
    const size_t faces = m.indices.size() / 3;
    for (uint16_t i : m.indices)
        Put16(b, i);
    for (size_t i = 0; i < faces * 3; ++i)
        Put16(b, m.tsIndices.empty() ? m.indices[i] : (i < m.tsIndices.size() ? m.tsIndices[i] : 0));
    const size_t verts = m.positions.size();
    if (m.components & C_POSITIONS)
        for (size_t v = 0; v < verts; ++v) {
            PutFs(b, m.positions[v].data(), 3);
            if (m.components & C_SKIN)
                Put32(b, v < m.skinIndex.size() ? m.skinIndex[v] : 0);
        }
    if (m.components & C_NORMALS)
        for (size_t v = 0; v < verts; ++v)
            Put32(b, v < m.normals.size() ? m.normals[v] : PACKED_ZERO);
    if (m.components & C_TEXCOORDS)
        for (size_t i = 0; i < verts * m.sets * 2; ++i)
            Put16(b, static_cast<uint16_t>(i < m.texcoords.size() ? m.texcoords[i] : 0));
    if (m.components & C_TANGENTS)
        for (const TangentSpace& t : m.tangents) {
            Put32(b, t.position);
            Put32(b, t.tangent);
            Put32(b, t.binormal);
        }
    if (m.components & C_SKIN)
        for (const SkinInfo& s : m.skins) {
            for (uint8_t bone : s.bones)
                Put8(b, bone);
            PutFs(b, s.weights, 3);
        }
    for (const MorphRef& r : m.morphs)
        for (const MorphDelta& d : r.deltas) {
            Put32(b, d.vertex);
            PutFs(b, d.delta, 3);
            Put32(b, d.normal);
        }
    return b;
}

inline Bytes LodBody(const Lod& lod)
{
    if (lod.body)
        return *lod.body;
    Bytes b;
    for (const Mesh& m : lod.meshes)
        Append(b, MeshBody(m));
    return b;
}

inline Bytes Compress(const Bytes& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED);
    out.resize(size);
    return out;
}

inline Bytes LodStream(const Lod& lod) { return lod.compressed ? *lod.compressed : Compress(LodBody(lod)); }

inline Bytes MeshHeader(const Mesh& m)
{
    Bytes b;
    Pad(b, 4);
    Put16(b, m.flags);
    Put8(b, m.components);
    Pad(b, 1);
    PutFs(b, m.box, 6);
    PutFs(b, m.plane, 4);
    Put16(b, m.Faces());
    Put16(b, m.Vertices());
    Put16(b, m.TangentCount());
    Put16(b, m.SkinCount());
    Pad(b, 2);
    Put8(b, m.sets);
    Pad(b, 1);
    Put16(b, m.kept);
    Put16(b, m.material);
    Put8(b, static_cast<uint32_t>(m.palette.size()));
    Put8(b, m.maxInfluence);
    Put8(b, static_cast<uint32_t>(m.morphs.size()));
    Pad(b, 5);
    for (uint8_t p : m.palette)
        Put8(b, p);
    for (const MorphRef& r : m.morphs) {
        Put32(b, r.target);
        Put32(b, static_cast<uint32_t>(r.deltas.size()));
    }
    return b;
}

inline Bytes LodRecord(const Lod& lod)
{
    Bytes b;
    Put16(b, static_cast<uint32_t>(lod.meshes.size()));
    Put16(b, lod.skipA);
    Put16(b, lod.skipB);
    Pad(b, 2);
    PutF(b, lod.factor);
    Pad(b, 2);
    Put16(b, static_cast<uint32_t>(lod.bones.size()));
    Put32(b, lod.kept);
    Put32(b, lod.storedSize ? *lod.storedSize : static_cast<uint32_t>(LodStream(lod).size()));
    for (const Mesh& m : lod.meshes)
        Append(b, MeshHeader(m));
    if (!lod.meshes.empty())
        Pad(b, 2 * (lod.skipA + lod.skipB));
    for (const Bone& bone : lod.bones) {
        Put16(b, bone.node);
        Put16(b, bone.material);
        PutFs(b, bone.box, 6);
    }
    return b;
}

inline Bytes Head(const Model& m)
{
    Bytes names;
    if (m.nameTable) {
        names = *m.nameTable;
    } else {
        for (const std::string& n : m.names) {
            names.insert(names.end(), n.begin(), n.end());
            names.push_back(0);
        }
    }
    Bytes b;
    Pad(b, 4);
    PutFs(b, m.box, 6);
    PutFs(b, m.reference, 3);
    PutF(b, m.cradius);
    Put16(b, static_cast<uint32_t>(m.materials.size()));
    Put16(b, m.nodeCount ? *m.nodeCount : static_cast<uint32_t>(m.nodes.size()));
    Put16(b, m.lodCount ? *m.lodCount : static_cast<uint32_t>(m.lods.size()));
    Put8(b, m.flag);
    Pad(b, 1);
    Put8(b, static_cast<uint32_t>(m.occluders.size()));
    Put8(b, static_cast<uint32_t>(m.pivots.size()));
    Put8(b, static_cast<uint32_t>(m.morphNames.size()));
    Pad(b, 1);
    Put32(b, static_cast<uint32_t>(names.size()));
    Append(b, names);
    for (uint16_t mat : m.materials)
        Put16(b, mat);
    for (const Node& n : m.nodes) {
        Put32(b, n.name);
        PutFs(b, n.translation, 3);
        PutFs(b, n.rotation, 4);
        Put16(b, n.sibling);
        Put16(b, n.child);
    }
    for (uint32_t morph : m.morphNames)
        Put32(b, morph);
    for (const Lod& lod : m.lods)
        Append(b, LodRecord(lod));
    for (const Occluder& o : m.occluders) {
        PutFs(b, o.values, 6);
        PutFs(b, o.position, 3);
        PutFs(b, o.rotation, 4);
    }
    for (const Pivot& p : m.pivots) {
        Put16(b, p.name);
        Put8(b, p.node);
        Pad(b, 1);
    }
    return b;
}

inline Bytes PathBody(const std::vector<PathMesh>& paths)
{
    Bytes b;
    for (const PathMesh& p : paths) {
        Put32(b, p.name);
        Put16(b, static_cast<uint32_t>(p.values.size()));
        Put16(b, static_cast<uint32_t>(p.points.size()));
        Put16(b, static_cast<uint32_t>(p.quads.size()));
        Put16(b, static_cast<uint32_t>(p.links.size()));
        Put32(b, p.value1);
        Put32(b, p.value2);
        for (uint16_t v : p.values)
            Put16(b, v);
        for (const PathPoint& pt : p.points) {
            PutFs(b, pt.p, 3);
            Put32(b, pt.value);
        }
        for (const auto& q : p.quads)
            for (uint16_t i : q)
                Put16(b, i);
        for (const PathMesh::Link& l : p.links) {
            Put16(b, l.a);
            Put16(b, l.b);
            Put32(b, l.value);
        }
    }
    return b;
}

// The LODS body: coarsest level first.
inline Bytes LodsBody(const Model& m)
{
    Bytes b;
    for (size_t i = m.lods.size(); i-- > 0;)
        Append(b, LodStream(m.lods[i]));
    return b;
}

// The chunks of the model in file order: HEAD, COLL, PATH, LODS (the last
// three only when present).
inline std::vector<Chunk> Chunks(const Model& m)
{
    std::vector<Chunk> chunks;
    chunks.push_back({"HEAD", Head(m)});
    if (m.coll)
        chunks.push_back({"COLL", *m.coll});
    if (!m.paths.empty())
        chunks.push_back({"PATH", PathBody(m.paths)});
    if (!m.lods.empty())
        chunks.push_back({"LODS", LodsBody(m)});
    return chunks;
}

inline Bytes Assemble(const std::vector<Chunk>& chunks, const char* form = "XOB6")
{
    Bytes body(form, form + 4);
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.begin() + 4);
        PutBE32(body, static_cast<uint32_t>(c.body.size()));
        Append(body, c.body);
    }
    Bytes file = {'F', 'O', 'R', 'M'};
    PutBE32(file, static_cast<uint32_t>(body.size()));
    Append(file, body);
    return file;
}

inline Bytes Write(const Model& m) { return Assemble(Chunks(m)); }

// A quad of two faces on the z = 0 plane, static or skinned, with its
// material registered in the model.
inline Mesh Quad(Model& model, const std::string& material, bool skinned = false, uint8_t sets = 1)
{
    Mesh m;
    m.material = model.Material(material);
    m.indices = {0, 1, 2, 0, 2, 3};
    m.positions = {{{-1, -1, 0}}, {{1, -1, 0}}, {{1, 1, 0}}, {{-1, 1, 0}}};
    m.normals.assign(4, PackVector(0, 0, 1));
    m.sets = sets;
    for (int s = 0; s < 4 * sets; ++s) {
        m.texcoords.push_back(static_cast<int16_t>((s & 1) * 1024));
        m.texcoords.push_back(static_cast<int16_t>(((s >> 1) & 1) * 1024));
    }
    m.box[2] = 0;
    m.box[5] = 0;
    if (skinned) {
        m.components |= C_SKIN;
        m.skinIndex = {0, 0, 1, 1};
        m.skins.resize(2);
        m.skins[1].bones[0] = 1;
        m.palette = {0, 1};
        m.maxInfluence = 1;
    }
    return m;
}

} // namespace xob6
