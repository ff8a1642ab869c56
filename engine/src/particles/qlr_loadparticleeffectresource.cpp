#include "particles/qlr_loadparticleeffectresource.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/qlr_endian.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_readnamedfile.h"
#include "files/qlr_iff.h"
#include "files/qlr_tparser.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_emitortexturegraph.h"
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particlegraph.h"
#include "particles/qlr_pemitor.h"

namespace qlr {

namespace {

constexpr uint MAX_PTC_EMITORS = LoadParticleEffectResource::MAX_EMITORS;
constexpr uint MAX_PTC_MATERIAL = LoadParticleEffectResource::MAX_MATERIAL_NAME;

// What one emitter of a file is being read into: its record and the name
// of its material.
struct PtcTable {
    EmitorRecord records[MAX_PTC_EMITORS];
    char materials[MAX_PTC_EMITORS][MAX_PTC_MATERIAL + 1] = {};
    uint count = 0;
    float velocityAffection = 0.0f;
    uint dataSize = 0;

    ~PtcTable() { FreeGraphs(); }
    void FreeGraphs()
    {
        for (uint i = 0; i < MAX_PTC_EMITORS; ++i)
            for (ParticleGraph*& g : records[i].graphs) {
                delete g;
                g = nullptr;
            }
    }
};

// The graph slots by key (slot 0 is read and dropped).
struct PtcGraphKey {
    const char* name;
    int slot;
};
constexpr PtcGraphKey PTC_GRAPH_KEYS[] = {
    {"ColorR", 1},      {"ColorG", 2},      {"ColorB", 3},           {"Alpha", 4},
    {"ColorRMast", 5},  {"ColorGMast", 6},  {"ColorBMast", 7},       {"AlphaMast", 8},
    {"Size", 9},        {"SizeMast", 10},   {"RotationSpeed", 11},   {"RotationSpeedMast", 12},
    {"BRateMast", 13},
};

// Text graph keys match exactly, all but "ColorB" and the two discarded ones.
int TextGraphSlot(const char* key)
{
    for (const PtcGraphKey& g : PTC_GRAPH_KEYS)
        if (g.slot == 3 ? qlr_strcmpi(key, g.name) == 0 : std::strcmp(key, g.name) == 0)
            return g.slot;
    if (qlr_strcmpi(key, "Stretch") == 0 || qlr_strcmpi(key, "StretchMast") == 0)
        return 0;
    return -1;
}

int BinaryGraphSlot(const char* key)
{
    for (const PtcGraphKey& g : PTC_GRAPH_KEYS)
        if (std::strcmp(key, g.name) == 0)
            return g.slot;
    return -1;
}

// The boolean keys and their flags (text; the binary form has all but
// "Fluid").
struct PtcFlagKey {
    const char* name;
    uint flag;
};
constexpr PtcFlagKey PTC_FLAG_KEYS[] = {
    {"RandomRotDir", EF_RANDOMROTDIR}, {"PointSprites", EF_POINTSPRITES}, {"LifetimeByAnim", EF_LIFETIMEBYANIM},
    {"RandomAngle", EF_RANDOMANGLE},   {"AnimOnce", EF_ANIMONCE},         {"RandFrame", EF_RANDFRAME},
    {"VelAngle", EF_VELANGLE},         {"Fluid", EF_FLUID},               {"Repeat", EF_REPEAT},
    {"Sort", EF_SORT},                 {"Wind", EF_WIND},
};

// The float keys of both forms and where each goes.
float* PtcFloatField(EmitorRecord& r, const char* key, bool exact)
{
    struct Entry {
        const char* name;
        float EmitorRecord::* field;
    };
    static constexpr Entry FLOATS[] = {
        {"Velocity", &EmitorRecord::velocity},
        {"VelocityRND", &EmitorRecord::velocityRnd},
        {"RotMultiplier", &EmitorRecord::rotSpeed},
        {"SizeMultiplier", &EmitorRecord::sizeMul},
        {"StretchMultiplier", &EmitorRecord::stretchMul},
        {"AirResistance", &EmitorRecord::airResistance},
        {"AirResistanceRND", &EmitorRecord::airResistanceRnd},
        {"GravityMultiply", &EmitorRecord::gravity},
        {"GravityMultiplyRND", &EmitorRecord::gravityRnd},
        {"BirthRate", &EmitorRecord::birthRate},
        {"BirthRateRND", &EmitorRecord::birthRateRnd},
        {"BirthRateVel", &EmitorRecord::birthRateVel},
        {"LifeTime", &EmitorRecord::lifetime},
        {"LifeTimeRND", &EmitorRecord::lifetimeRnd},
        {"Spring", &EmitorRecord::spring},
        {"LifetimeShortening", &EmitorRecord::lifetimeShortening},
        {"EffectTime", &EmitorRecord::effectTime},
        {"AnimFPS", &EmitorRecord::animFps},
    };
    for (const Entry& e : FLOATS)
        if (exact ? std::strcmp(key, e.name) == 0 : qlr_strcmpi(key, e.name) == 0)
            return &(r.*e.field);
    return nullptr;
}

float* PtcVectorField(EmitorRecord& r, const char* key, bool exact)
{
    auto is = [&](const char* name) { return exact ? std::strcmp(key, name) == 0 : qlr_strcmpi(key, name) == 0; };
    if (is("ShapeSize"))
        return r.shapeSize;
    if (is("ConeAngle"))
        return r.cone;
    if (is("Offset"))
        return r.offset;
    if (is("Angles"))
        return r.angles;
    return nullptr;
}

// A completed key list into its slot (slots 1..13 only).
void StoreTextGraph(EmitorRecord& r, int slot, const ParticleGraph& graph, uint& dataSize)
{
    if (slot < 1 || graph.count == 0)
        return;
    bool equal = true;
    for (uint i = 1; i < graph.count; ++i)
        equal = equal && graph.keys[i][1] == graph.keys[0][1];
    delete r.graphs[slot];
    r.graphs[slot] = nullptr;
    if (equal) {
        r.constants[slot] = graph.keys[0][1];
        return;
    }
    r.graphs[slot] = new ParticleGraph(graph);
    dataSize += sizeof(ParticleGraph);
}

// Reads the text form, line by line, into the table.
class PtcTextReader {
public:
    PtcTextReader(EParser& parser, PtcTable& table) : m_Parser(parser), m_Table(table) {}

    bool Read()
    {
        const int lines = m_Parser.GetNumLines();
        for (int line = 0; line < lines; ++line) {
            m_Parser.BeginLine(line);
            if (m_Parser.EndOfLine())
                continue;
            if (m_iPending > 0) {
                if (!ReadKey())
                    return false;
                continue;
            }
            bool stop = false;
            if (!ReadLine(stop))
                return false;
            if (stop)
                break;
        }
        if (m_iPending > 0) {
            m_Parser.LError("%s", CParser::UnexpEofError);
            return false;
        }
        return true;
    }

private:
    const TToken* Token()
    {
        if (m_Parser.EndOfLine()) {
            m_Parser.LError("%s", CParser::UnexpEolError);
            return nullptr;
        }
        return m_Parser.GetCurrentTokenPtr();
    }
    bool Expected(const char* kind, const TToken* token)
    {
        m_Parser.LError(CParser::ExpectedTypeError, kind, token ? token->text : "");
        return false;
    }
    // The text of the next quoted value.
    const char* Quoted()
    {
        const TToken* token = Token();
        if (!token)
            return nullptr;
        if (token->type != TT_QSTRING) {
            Expected("quoted string", token);
            return nullptr;
        }
        m_Parser.NextToken(false);
        return token->text;
    }
    // An unquoted number, a leading minus sign allowed.
    bool Number(double& out)
    {
        const TToken* token = Token();
        if (!token)
            return false;
        bool negative = false;
        if (token->type == TT_SYMBOL && std::strcmp(token->text, "-") == 0) {
            negative = true;
            m_Parser.NextToken(false);
            if (!(token = Token()))
                return false;
        }
        if (token->type == TT_NUMBER)
            out = std::strtod(token->text, nullptr);
        else if (token->type == TT_HEXADECIMAL)
            out = static_cast<double>(std::strtoul(token->text, nullptr, 16));
        else
            return Expected("number", token);
        if (negative)
            out = -out;
        m_Parser.NextToken(false);
        return true;
    }

    bool ReadKey()
    {
        double t = 0.0, v = 0.0;
        if (!Number(t) || !Number(v))
            return false;
        m_Graph.keys[m_Graph.count][0] = static_cast<float>(t);
        m_Graph.keys[m_Graph.count][1] = static_cast<float>(v);
        ++m_Graph.count;
        if (--m_iPending == 0)
            StoreTextGraph(m_Table.records[m_Table.count - 1], m_iSlot, m_Graph, m_Table.dataSize);
        return true;
    }

    bool ReadLine(bool& stop)
    {
        const char* key = m_Parser.GetCurrentTokenPtr()->text;
        // "$EmitorDef" may come as the symbol and the word.
        char joined[64];
        if (std::strcmp(key, "$") == 0 && m_Parser.NextToken(false) && !m_Parser.EndOfLine()) {
            std::snprintf(joined, sizeof joined, "$%s", m_Parser.GetCurrentTokenPtr()->text);
            key = joined;
        }
        m_Parser.NextToken(false);

        if (qlr_strcmpi(key, "VelAffection") == 0) {
            const char* text = Quoted();
            if (!text)
                return false;
            m_Table.velocityAffection = static_cast<float>(std::atof(text));
            return true;
        }
        if (qlr_strcmpi(key, "$EmitorDef") == 0) {
            if (m_Table.count == MAX_PTC_EMITORS) {
                stop = true;
                return true;
            }
            const char* name = Quoted();
            if (!name)
                return false;
            if (std::strlen(name) > EmitorRecord::MAX_NAME) {
                m_Parser.LError("Emitter name '%s' is longer than %u characters", name, EmitorRecord::MAX_NAME);
                return false;
            }
            EmitorRecord& r = m_Table.records[m_Table.count++];
            std::strcpy(r.name, name);
            return true;
        }
        const int slot = TextGraphSlot(key);
        const bool known = slot >= 0 || IsEmitorKey(key);
        if (!known)
            return true; // other keys are ignored
        if (m_Table.count == 0) {
            m_Parser.LError("%s", CParser::SequenceError);
            return false;
        }
        EmitorRecord& r = m_Table.records[m_Table.count - 1];
        if (slot >= 0) {
            double n = 0.0;
            if (!Number(n))
                return false;
            if (n < 0.0 || n > ParticleGraph::MAX_KEYS) {
                m_Parser.LError("Graph %s has %g keys; at most %u are allowed", key, n, ParticleGraph::MAX_KEYS);
                return false;
            }
            m_Graph = ParticleGraph();
            m_iSlot = slot;
            m_iPending = static_cast<uint>(n);
            return true;
        }
        return ReadValue(r, key);
    }

    static bool IsEmitorKey(const char* key)
    {
        static const char* const OTHERS[] = {"Shader",      "ShapeType",     "Restitution", "MaxNum",
                                             "LOD",         "Collisions",    "KillShapeType", "KillShapeSize",
                                             "KillOldest"};
        for (const char* k : OTHERS)
            if (qlr_strcmpi(key, k) == 0)
                return true;
        for (const PtcFlagKey& f : PTC_FLAG_KEYS)
            if (qlr_strcmpi(key, f.name) == 0)
                return true;
        EmitorRecord scratch;
        return PtcFloatField(scratch, key, false) || PtcVectorField(scratch, key, false);
    }

    bool ReadValue(EmitorRecord& r, const char* key)
    {
        const uint index = m_Table.count - 1;
        if (qlr_strcmpi(key, "KillShapeType") == 0 || qlr_strcmpi(key, "KillShapeSize") == 0 ||
            qlr_strcmpi(key, "KillOldest") == 0)
            return true;
        const char* text = Quoted();
        if (!text)
            return false;
        if (qlr_strcmpi(key, "Shader") == 0) {
            if (std::strlen(text) > MAX_PTC_MATERIAL) {
                m_Parser.LError("Material name '%s' is longer than %u characters", text, MAX_PTC_MATERIAL);
                return false;
            }
            std::strcpy(m_Table.materials[index], text);
            return true;
        }
        if (float* v = PtcVectorField(r, key, false)) {
            double x = 0.0, y = 0.0, z = 0.0;
            std::sscanf(text, "%lf %lf %lf", &x, &y, &z);
            v[0] = static_cast<float>(x);
            v[1] = static_cast<float>(y);
            v[2] = static_cast<float>(z);
            return true;
        }
        if (float* f = PtcFloatField(r, key, false)) {
            *f = static_cast<float>(std::atof(text));
            return true;
        }
        const long n = std::strtol(text, nullptr, 10);
        if (qlr_strcmpi(key, "ShapeType") == 0) {
            static constexpr int SHAPES[] = {2, 1, 5, 6};
            if (n >= 0 && n <= 3)
                r.shapeType = SHAPES[n];
            return true;
        }
        if (qlr_strcmpi(key, "Restitution") == 0) {
            r.restitution = static_cast<float>(std::atof(text));
            if (r.restitution > 0.0f)
                r.flags |= EF_COLLISIONS;
            return true;
        }
        if (qlr_strcmpi(key, "Collisions") == 0) {
            if (n != 0)
                r.flags |= EF_COLLISIONS;
            if (r.flags & EF_COLLISIONS)
                r.restitution = 0.7f;
            return true;
        }
        if (qlr_strcmpi(key, "MaxNum") == 0) {
            r.maxParticles = static_cast<uint>(n);
            if (r.maxParticles == 0) {
                m_Parser.LError("MaxNum must not be 0");
                return false;
            }
            return true;
        }
        if (qlr_strcmpi(key, "LOD") == 0) {
            r.lod = static_cast<int>(n);
            return true;
        }
        for (const PtcFlagKey& f : PTC_FLAG_KEYS)
            if (qlr_strcmpi(key, f.name) == 0 && n != 0)
                r.flags |= f.flag;
        return true;
    }

    EParser& m_Parser;
    PtcTable& m_Table;
    ParticleGraph m_Graph;
    int m_iSlot = 0;
    uint m_iPending = 0;
};

// Reads the "PTC1" form: the strings, then the data chunk, every read
// checked against the bytes there are.
class PtcBinaryReader {
public:
    PtcBinaryReader(const char* file, PtcTable& table) : m_pFile(file), m_Table(table) {}

    bool Read(IFFInput& iff, CInputStream& stream)
    {
        bool haveStrings = false, haveData = false;
        HunkID id;
        int length;
        while ((length = iff.BeginHunk(id)) >= 0) {
            const bool strings = id == HunkID("STRT"), data = id == HunkID("DATA");
            if (strings || data) {
                if (length > stream.GetSize())
                    return Fail("chunk %.4s runs past the end of the file", id.Bytes());
                std::vector<uchar>& bytes = strings ? m_Strings : m_Data;
                bytes.assign(static_cast<size_t>(length), 0);
                if (length > 0 && stream.Read(bytes.data(), length) != length)
                    return Fail("chunk %.4s runs past the end of the file", id.Bytes());
                (strings ? haveStrings : haveData) = true;
            }
            iff.EndHunk(true);
        }
        if (!haveStrings || !haveData)
            return Fail("%s", "a STRT or DATA chunk is missing");
        SplitStrings();
        return ReadData();
    }

private:
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        LogSeamF(4, "ParticleEffect %s: %s", m_pFile, text);
        return false;
    }
    void SplitStrings()
    {
        size_t start = 0;
        for (size_t i = 0; i < m_Strings.size(); ++i)
            if (m_Strings[i] == 0) {
                m_Offsets.push_back(start);
                start = i + 1;
            }
    }
    const char* String(uint index)
    {
        return index < m_Offsets.size() ? reinterpret_cast<const char*>(m_Strings.data() + m_Offsets[index]) : nullptr;
    }
    bool Bytes(void* out, size_t n)
    {
        if (m_Data.size() - m_iPos < n)
            return false;
        std::memcpy(out, m_Data.data() + m_iPos, n);
        m_iPos += n;
        return true;
    }
    // Little-endian fields.
    bool U16(uint& out)
    {
        uchar b[2];
        if (!Bytes(b, 2))
            return false;
        out = LoadLE16(b);
        return true;
    }
    bool U32(uint& out)
    {
        uchar b[4];
        if (!Bytes(b, 4))
            return false;
        out = LoadLE32(b);
        return true;
    }
    bool F32(float& out)
    {
        uint bits;
        if (!U32(bits))
            return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }
    bool Name(const char*& out)
    {
        uint index;
        if (!U16(index))
            return Truncated();
        if (!(out = String(index)))
            return Fail("string index %u is outside the STRT chunk", index);
        return true;
    }
    bool Truncated() { return Fail("%s", "the DATA chunk ends inside a value"); }

    bool ReadData()
    {
        uint effectValues, emitters;
        if (!U16(effectValues) || !U16(emitters))
            return Truncated();
        for (uint i = 0; i < effectValues; ++i) {
            const char* name;
            uint ignored;
            if (!Name(name))
                return false;
            if (!U16(ignored))
                return Truncated();
            if (std::strcmp(name, "VelAffection") != 0)
                return Fail("unknown effect value '%s'", name);
            if (!F32(m_Table.velocityAffection))
                return Truncated();
        }
        if (emitters > MAX_PTC_EMITORS)
            return Fail("%u emitters; at most %u are allowed", emitters, MAX_PTC_EMITORS);
        for (uint e = 0; e < emitters; ++e) {
            EmitorRecord& r = m_Table.records[e];
            m_Table.count = e + 1;
            for (float& c : r.constants)
                c = 1.0f;
            const char* name;
            uint values;
            if (!Name(name))
                return false;
            if (std::strlen(name) > EmitorRecord::MAX_NAME)
                return Fail("emitter name '%s' is longer than %u characters", name, EmitorRecord::MAX_NAME);
            std::strcpy(r.name, name);
            if (!U16(values))
                return Truncated();
            for (uint v = 0; v < values; ++v)
                if (!ReadValue(r, e))
                    return false;
        }
        return true;
    }

    bool ReadValue(EmitorRecord& r, uint index)
    {
        const char* key;
        uint keys;
        if (!Name(key))
            return false;
        if (!U16(keys))
            return Truncated();
        if (std::strcmp(key, "Material") == 0) {
            const char* material;
            if (!Name(material))
                return false;
            if (std::strlen(material) > MAX_PTC_MATERIAL)
                return Fail("material name '%s' is longer than %u characters", material, MAX_PTC_MATERIAL);
            std::strcpy(m_Table.materials[index], material);
            return true;
        }
        if (std::strcmp(key, "ShapeType") == 0) {
            uint code;
            if (!U32(code))
                return Truncated();
            r.shapeType = static_cast<int>(code);
            return true;
        }
        if (float* v = PtcVectorField(r, key, true))
            return (F32(v[0]) && F32(v[1]) && F32(v[2])) || Truncated();
        if (float* f = PtcFloatField(r, key, true))
            return F32(*f) || Truncated();
        if (std::strcmp(key, "Restitution") == 0) {
            if (!F32(r.restitution))
                return Truncated();
            if (r.restitution > 0.0f)
                r.flags |= EF_COLLISIONS;
            return true;
        }
        if (std::strcmp(key, "MaxNum") == 0 || std::strcmp(key, "LOD") == 0) {
            uint n;
            if (!U32(n))
                return Truncated();
            if (key[0] == 'L') {
                r.lod = static_cast<int>(n);
                return true;
            }
            r.maxParticles = n;
            return n != 0 || Fail("emitter '%s' has MaxNum 0", r.name);
        }
        for (const PtcFlagKey& f : PTC_FLAG_KEYS)
            if (f.flag != EF_FLUID && std::strcmp(key, f.name) == 0) {
                uchar b;
                if (!Bytes(&b, 1))
                    return Truncated();
                if (b)
                    r.flags |= f.flag;
                return true;
            }
        const int slot = BinaryGraphSlot(key);
        if (slot < 0)
            return Fail("unknown value '%s'", key);
        if (keys > ParticleGraph::MAX_KEYS)
            return Fail("graph %s has %u keys; at most %u are allowed", key, keys, ParticleGraph::MAX_KEYS);
        ParticleGraph graph;
        graph.count = keys;
        for (uint k = 0; k < keys; ++k)
            if (!F32(graph.keys[k][0]) || !F32(graph.keys[k][1]))
                return Truncated();
        delete r.graphs[slot];
        r.graphs[slot] = nullptr;
        if (keys == 1) {
            r.constants[slot] = graph.keys[0][1];
        } else {
            r.graphs[slot] = new ParticleGraph(graph);
            m_Table.dataSize += sizeof(ParticleGraph);
        }
        return true;
    }

    const char* m_pFile;
    PtcTable& m_Table;
    std::vector<uchar> m_Strings;
    std::vector<uchar> m_Data;
    std::vector<size_t> m_Offsets;
    size_t m_iPos = 0;
};

// The material usage of an emitter: billboards, point sprites or streaks.
uint PtcMaterialUsage(const EmitorRecord& r)
{
    if (!(r.flags & EF_POINTSPRITES))
        return 16;
    return r.stretchMul > 1.0f ? 64 : 32;
}

// Texels of one channel: the slot's curve sampled 256 times, or its constant,
// limited to 0 ... 1 before it becomes a byte (a value that is no number,
// which a file may hold, to 0).
uchar PtcTexel(const EmitorRecord& r, int slot, uint i)
{
    float v = r.graphs[slot] ? r.graphs[slot]->Sample(static_cast<float>(i) / 255.0f) : r.constants[slot];
    v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<uchar>(v * 255.0f);
}

} // namespace

LoadParticleEffectResource::LoadParticleEffectResource(ParticleEffect* effect)
    : LoadVObjectResource(effect), m_pEffect(effect)
{
    if (m_pEffect)
        m_pEffect->AddRef();
}

LoadParticleEffectResource::~LoadParticleEffectResource()
{
    FreeRecords();
    if (m_pEffect) {
        // The effect's load ends with its loader, the background one and
        // the private one of ParticleEffect::Load alike; a loader that a
        // later one replaced leaves that one pending.
        if (m_pEffect->GetPendingRequest() == this)
            m_pEffect->FinishLoading(this);
        m_pEffect->Release();
    }
}

void LoadParticleEffectResource::FreeRecords()
{
    for (uint i = 0; i < m_iNumRecords; ++i) {
        EmitorRecord& r = m_pRecords[i];
        for (ParticleGraph*& g : r.graphs) {
            delete g;
            g = nullptr;
        }
        if (r.material) {
            if (m_pEffect)
                r.material->Unload();
            r.material->Release();
            r.material = nullptr;
        }
    }
    delete[] m_pRecords;
    m_pRecords = nullptr;
    m_iNumRecords = 0;
    m_iDataSize = 0;
}

CStr LoadParticleEffectResource::GetName()
{
    return m_pEffect ? m_pEffect->GetName() : CStr();
}

bool LoadParticleEffectResource::DoLoad()
{
    return ReadNamedFile(GetName(), [this](CInputStream* stream) { return Load(stream); });
}

bool LoadParticleEffectResource::Load(CInputStream* stream)
{
    FreeRecords();
    if (!stream || !stream->IsOpen())
        return false;
    // The whole file in memory: the chunk reader is tried first and the text
    // reader reads the same bytes when it is not a "PTC1" file.
    const int size = std::max(stream->GetSize(), 0);
    std::vector<uchar> bytes(static_cast<size_t>(size));
    const int got = size > 0 ? std::max(stream->Read(bytes.data(), size), 0) : 0;
    bytes.resize(static_cast<size_t>(got));

    const CStr effectName = GetName();
    const char* file = effectName.cstr() ? effectName.cstr() : "";
    auto table = std::make_unique<PtcTable>();
    bool read = false;
    {
        CBufferInputStream chunks(bytes.data(), got);
        HunkID form;
        IFFInput iff;
        if (got > 0 && iff.Open(&chunks, form) && form == HunkID("PTC1")) {
            PtcBinaryReader reader(file, *table);
            read = reader.Read(iff, chunks);
        } else {
            EParser parser;
            if (parser.Parse(CStr(file), reinterpret_cast<const char*>(bytes.data()), got) == PE_OK) {
                PtcTextReader reader(parser, *table);
                read = reader.Read();
            }
        }
    }
    if (!read)
        return false;
    for (uint i = 0; i < table->count; ++i) {
        const EmitorRecord& r = table->records[i];
        // An emitter that never named its ring size has no ring at all.
        if (r.maxParticles == 0) {
            LogSeamF(4, "ParticleEffect %s: emitter '%s' has no MaxNum", file, r.name);
            return false;
        }
        // The ring and its ages must be countable in 32 bits.
        if (uint64_t(r.maxParticles) * (sizeof(Particle) + sizeof(float)) + sizeof(PEmitor) > 0xFFFFFFFFull) {
            LogSeamF(4, "ParticleEffect %s: emitter '%s' asks for %u particles, more than a ring can hold", file,
                     r.name, r.maxParticles);
            return false;
        }
    }

    // The materials, by the usage each emitter draws with.
    MaterialSystem* materials = GetMaterialSystem();
    bool found = true;
    for (uint i = 0; i < table->count && found; ++i) {
        EmitorRecord& r = table->records[i];
        r.material = materials ? materials->GetMaterialForFormat(CStr(table->materials[i]), PtcMaterialUsage(r))
                               : nullptr;
        if (!r.material) {
            LogSeamF(4, "ParticleEffect %s cannot found material %s", file, table->materials[i]);
            found = false;
        } else if (m_pEffect) {
            r.material->Load();
        }
    }
    if (!found) {
        for (uint i = 0; i < table->count; ++i)
            if (Material* m = table->records[i].material) {
                if (m_pEffect)
                    m->Unload();
                m->Release();
                table->records[i].material = nullptr;
            }
        return false;
    }

    m_pRecords = new EmitorRecord[table->count ? table->count : 1];
    m_iNumRecords = table->count;
    for (uint i = 0; i < table->count; ++i) {
        m_pRecords[i] = table->records[i];
        // The loader owns the key lists now.
        for (ParticleGraph*& g : table->records[i].graphs)
            g = nullptr;
    }
    m_fVelocityAffection = table->velocityAffection;
    m_iDataSize = table->dataSize + m_iNumRecords * static_cast<uint>(sizeof(EmitorRecord));
    return true;
}

void LoadParticleEffectResource::Apply()
{
    ParticleEffect* effect = m_pEffect;
    if (!effect)
        return;
    // What an earlier load counted goes with its definitions.
    MemoryManager::AddUsage(MEMUSAGE_PARTICLES, -static_cast<int>(effect->m_iCountedSize));
    effect->m_iCountedSize = 0;
    effect->AllocEmitors(m_iNumRecords);
    effect->m_iFlags = 0;
    Vector3 lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
    EmitorTextureGraph* graph = EmitorTextureGraph::GetCurrent();

    for (uint e = 0; e < m_iNumRecords; ++e) {
        const EmitorRecord& r = m_pRecords[e];
        EmitorDef& d = *effect->GetEmitor(e);
        d.shapeType = r.shapeType;
        std::memcpy(d.shapeHalfSize, r.shapeSize, sizeof d.shapeHalfSize);
        d.velocity = r.velocity;
        d.velocityRnd = r.velocityRnd;
        std::memcpy(d.offset, r.offset, sizeof d.offset);
        std::memcpy(d.angles, r.angles, sizeof d.angles);
        std::memcpy(d.cone, r.cone, sizeof d.cone);
        d.gravity = r.gravity;
        d.gravityRnd = r.gravityRnd;
        d.sizeMul = r.sizeMul;

        // The emitter's bounds, widened by its particles' size.
        Vector3 mn(r.offset[0], r.offset[1], r.offset[2]), mx = mn;
        if (r.shapeType == 1 || r.shapeType == 6) {
            mn = Vector3(r.offset[0] - r.shapeSize[0], r.offset[1] - r.shapeSize[1], r.offset[2] - r.shapeSize[2]);
            mx = Vector3(r.offset[0] + r.shapeSize[0], r.offset[1] + r.shapeSize[1], r.offset[2] + r.shapeSize[2]);
        } else if (r.shapeType == 5) {
            const float s = r.shapeSize[0];
            mn = Vector3(r.offset[0] - s, r.offset[1] - s, r.offset[2] - s);
            mx = Vector3(r.offset[0] + s, r.offset[1] + s, r.offset[2] + s);
        }
        for (int a = 0; a < 3; ++a) {
            mn[a] = std::min(mn[a], mn[a] - r.sizeMul);
            mx[a] = std::max(mx[a], mx[a] + r.sizeMul);
            lo[a] = std::min(lo[a], mn[a]);
            hi[a] = std::max(hi[a], mx[a]);
        }

        d.stretchMul = r.stretchMul;
        d.lifetime = r.lifetime;
        d.lifetimeRnd = r.lifetimeRnd;
        d.maxParticles = r.maxParticles;
        d.birthRate = r.birthRate;
        d.birthRateRnd = r.birthRateRnd;
        d.birthRateVel = r.birthRateVel;
        d.restitution = r.restitution;
        d.lifetimeShortening = r.lifetimeShortening;
        d.flags = r.flags;
        d.effectTime = r.effectTime;
        d.spring = r.spring;
        d.lod = r.lod;
        d.animRate = r.animFps;
        d.rotationSpeed = r.rotSpeed;
        d.airResistance = r.airResistance;
        d.airResistanceRnd = r.airResistanceRnd;
        if ((d.material = r.material) != nullptr) {
            d.material->Load();
            d.material->AddRef();
        }
        std::memcpy(d.ownName, r.name, sizeof d.ownName);
        d.name = g_pStatic ? g_pStatic->AddString(r.name) : nullptr;
        if (!d.name)
            d.name = d.ownName;

        // The speed and rate curves, sampled for the simulation.
        for (int s = 0; s < 3; ++s) {
            const int slot = 11 + s;
            if (r.graphs[slot]) {
                d.samples[s] = new float[EmitorDef::NUM_SAMPLES];
                for (uint i = 0; i < EmitorDef::NUM_SAMPLES; ++i)
                    d.samples[s][i] = r.graphs[slot]->Sample(static_cast<float>(i) / EmitorDef::NUM_SAMPLES);
            } else {
                d.constants[s] = r.constants[slot];
            }
        }

        // The colour and size rows of the parameter texture.
        uint rows[3][EmitorTextureGraph::ROW_TEXELS];
        for (uint i = 0; i < EmitorTextureGraph::ROW_TEXELS; ++i) {
            const uint c0 = PtcTexel(r, 3, i) | (PtcTexel(r, 2, i) << 8) | (PtcTexel(r, 1, i) << 16) |
                            (uint(PtcTexel(r, 4, i)) << 24);
            const uint c1 = PtcTexel(r, 7, i) | (PtcTexel(r, 6, i) << 8) | (PtcTexel(r, 5, i) << 16) |
                            (uint(PtcTexel(r, 8, i)) << 24);
            rows[0][i] = c0;
            rows[1][i] = c1;
            rows[2][i] = (c1 & 0xFFFF) | (PtcTexel(r, 9, i) << 16) | (uint(PtcTexel(r, 10, i)) << 24);
        }
        for (uint row = 0; row < 3 && graph; ++row) {
            const ushort id = graph->WriteRow(d.rowId, row, rows[row]);
            if (id != d.rowId) {
                d.rowId = id;
                d.rowCoord = std::clamp(static_cast<float>((id & 0xFF) * 3) / 256.0f, 0.0f, 0.9999f);
            }
        }

        // The run-time values.
        if (d.shapeHalfSize[0] == 0.0f && d.shapeHalfSize[1] == 0.0f && d.shapeHalfSize[2] == 0.0f)
            d.shapeType = 2;
        for (float& h : d.shapeHalfSize)
            h *= 0.5f;
        if (d.flags & EF_POINTSPRITES) {
            if (d.stretchMul > 1.0f) {
                d.flags |= EF_STREAKS;
                d.stretchMul = (d.stretchMul - 1.0f) * 0.03125f;
            }
        } else {
            d.sizeMul *= 0.5f;
        }
        constexpr float DEG = 0.017453293f;
        d.rotationSpeed *= DEG;
        d.cone[0] *= DEG;
        d.cone[1] *= DEG * 0.5f;
        d.cone[2] *= DEG * 0.5f;
        if (d.cone[2] > d.cone[1])
            std::swap(d.cone[1], d.cone[2]);
        if (d.airResistance + d.airResistanceRnd == 0.0f)
            d.flags |= EF_NOAIRRESISTANCE;
        if (d.effectTime == 0.0f)
            d.effectTime = 1.0f;
        if (d.animRate == 0.0f)
            d.animRate = 1.0f;
        uint tx = 0, ty = 0;
        if (d.material && d.material->GetMaterialClass())
            d.material->GetMaterialClass()->GetTilesCount(d.material, tx, ty);
        d.tileCount = tx * ty;
        if (d.tileCount <= 1) {
            d.flags &= ~(EF_RANDFRAME | EF_LIFETIMEBYANIM);
        } else if (d.flags & EF_RANDFRAME) {
            d.flags &= ~(EF_LIFETIMEBYANIM | EF_ANIMONCE);
            if (d.lifetime < 0.001f)
                d.lifetime = 1.0f;
        } else if (!(d.flags & EF_ANIMATED)) {
            d.flags |= EF_ANIMATED;
        }
        if (d.offset[0] != 0.0f || d.offset[1] != 0.0f || d.offset[2] != 0.0f)
            d.flags |= EF_EMITOFFSET;
        if (d.angles[0] != 0.0f || d.angles[1] != 0.0f || d.angles[2] != 0.0f)
            d.flags |= EF_ANGLES;
        if (d.flags & EF_VELANGLE) {
            d.flags |= EF_NOANGLE | EF_NOROTATION | EF_UNSCALEDROTATION;
        } else {
            if (d.rotationSpeed == 0.0f) {
                d.flags |= EF_NOROTATION | EF_UNSCALEDROTATION;
            } else {
                d.flags &= ~EF_NOROTATION;
                if (r.graphs[11])
                    d.flags &= ~EF_UNSCALEDROTATION;
                else
                    d.flags |= EF_UNSCALEDROTATION;
            }
            if (!(d.flags & EF_RANDOMANGLE) && d.rotationSpeed == 0.0f)
                d.flags |= EF_NOANGLE;
            else
                d.flags &= ~EF_NOANGLE;
        }
        effect->m_iFlags |= r.flags;
    }

    effect->m_fVelocityAffection = m_fVelocityAffection;
    const float radius = Vector3(hi).Length();
    effect->SetBoundingBox(AAB(lo, hi), radius);
    effect->m_iCountedSize = effect->GetSize();
    MemoryManager::AddUsage(MEMUSAGE_PARTICLES, static_cast<int>(effect->m_iCountedSize));
}

} // namespace qlr
