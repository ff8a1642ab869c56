// Ragdoll definitions and their file reader.
#include "physics/qlr_ragdolldef.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "models/qlr_animationsystem.h"
#include "physics/qlr_bulletmanager.h"

namespace qlr {

namespace {

constexpr uint BONES_CAPACITY = 32;
constexpr uint GEOMETRIES_CAPACITY = 20;
constexpr uint JOINTS_CAPACITY = 16;
// Blocks nest at most as deep as a skeleton has bones.
constexpr int MAX_DEPTH = 96;
// The longest vector text read; longer ones are read from their start.
constexpr size_t MAX_VECTOR_TEXT = 255;

} // namespace

RagdollDef::RagdollDef(const char* defName) : name(defName)
{
    bones.SetCapacity(BONES_CAPACITY);
    geometries.SetCapacity(GEOMETRIES_CAPACITY);
    joints.SetCapacity(JOINTS_CAPACITY);
}

const RagdollBoneDef* RagdollDef::FindBone(const char* boneName) const
{
    if (!boneName)
        return nullptr;
    for (const RagdollBoneDef& bone : bones)
        if (bone.name && qlr_strcmpi(bone.name, boneName) == 0)
            return &bone;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The reader

namespace {

// The statements of one file, read line by line with the parser's cursor.
class RagdollReader {
public:
    RagdollReader(CParser& parser, BulletManager& manager, Array<RagdollDef*>& defs,
                  HashMap<CStr, RagdollDef*, HashTraitsI>& map)
        : m_Parser(parser), m_Manager(manager), m_Defs(defs), m_Map(map)
    {
    }

    bool Read()
    {
        for (int line = 0; line < m_Parser.GetNumLines(); ++line) {
            m_Parser.BeginLine(line);
            if (m_Parser.EndOfLine())
                continue;
            if (!Statement())
                return false;
        }
        return true;
    }

private:
    bool Statement()
    {
        const char* keyword = m_Parser.GetCurrentTokenPtr()->text;
        m_Parser.NextToken(false);
        if (Is(keyword, "ragdoll"))
            return m_pDef ? Sequence() : Ragdoll();
        if (!m_pDef)
            return Sequence();
        if (std::strcmp(keyword, "{") == 0)
            return Open();
        if (std::strcmp(keyword, "}") == 0)
            return Close();
        if (Is(keyword, "bone"))
            return Bone();
        if (Is(keyword, "geometry"))
            return Geometry();
        if (m_iDepth < 2)
            return Sequence();
        if (Is(keyword, "addbone"))
            return AddBone();
        if (Is(keyword, "hingejoint"))
            return Joint(RAGDOLL_JOINT_HINGE);
        if (Is(keyword, "balljoint"))
            return Joint(RAGDOLL_JOINT_BALL);
        if (Is(keyword, "fixedjoint"))
            return Joint(RAGDOLL_JOINT_FIXED);
        m_Parser.LError("%s", CParser::ParmParseError);
        return false;
    }

    static bool Is(const char* keyword, const char* text) { return qlr_strcmpi(keyword, text) == 0; }

    bool Sequence()
    {
        m_Parser.LError("%s", CParser::SequenceError);
        return false;
    }

    // ---- statements

    bool Ragdoll()
    {
        const char* name = nullptr;
        if (!ReadName(name))
            return false;
        auto* def = new RagdollDef(name);
        if (m_Defs.Insert(def) < 0) {
            delete def;
            m_Parser.LError("%s", CParser::ParmParseError);
            return false;
        }
        // A later definition of a name already read is kept but not found.
        m_Map.Insert(def->name, def);
        m_pDef = def;
        m_iDepth = 0;
        for (const char*& owner : m_Owners)
            owner = nullptr;
        return true;
    }

    bool Open()
    {
        if (m_iDepth >= MAX_DEPTH)
            return Sequence();
        ++m_iDepth;
        return true;
    }

    bool Close()
    {
        if (m_iDepth <= 0)
            return Sequence();
        if (m_iDepth == 1)
            m_pDef = nullptr;
        --m_iDepth;
        return true;
    }

    bool Bone()
    {
        const char* name = nullptr;
        if (!ReadName(name))
            return false;
        AnimationSystem* animation = g_pAnimationSystem;
        const uint index = animation ? animation->GetBoneIndex(CStr(name)) : 0xFFFFFFFFu;
        if (index == 0xFFFFFFFFu) {
            LogSeamF(4, "LoadRagdolls: Cannot found bone '%s'", name);
            // The line is dropped; its block still belongs to it, so what
            // the block holds is not put on another bone.
            m_Owners[m_iDepth + 1] = name;
            return true;
        }
        RagdollBoneDef bone;
        bone.name = animation->GetBoneName(index);
        return BoneRest(bone);
    }

    bool AddBone()
    {
        RagdollBoneDef bone;
        if (!ReadName(bone.name) || !Comma() || !ReadVector(bone.offset))
            return false;
        bone.added = true;
        return BoneRest(bone);
    }

    // The dynamic flag, the optional mass; then the bone is appended and
    // owns the next deeper block.
    bool BoneRest(RagdollBoneDef& bone)
    {
        if (!Comma() || !ReadBool(bone.dynamic))
            return false;
        if (!m_Parser.EndOfLine() && (!Comma() || !ReadNumber(bone.mass)))
            return false;
        bone.parent = m_Owners[m_iDepth];
        m_pDef->bones.Insert(bone);
        m_Owners[m_iDepth + 1] = bone.name;
        return true;
    }

    bool Geometry()
    {
        const char* first = nullptr;
        const char* second = nullptr;
        const char* material = nullptr;
        RagdollGeomDef geometry;
        if (!ReadName(first) || !Comma() || !ReadName(second) || !Comma() || !ReadNumber(geometry.radius) ||
            !Comma() || !ReadName(material))
            return false;
        const char* defName = m_pDef->name.cstr() ? m_pDef->name.cstr() : "";
        const RagdollBoneDef* a = m_pDef->FindBone(first);
        const RagdollBoneDef* b = m_pDef->FindBone(second);
        if (!a || !b) {
            LogSeamF(4, "LoadRagdolls: %s can't found bone '%s'", defName, a ? second : first);
            return false;
        }
        geometry.first = a->name;
        geometry.second = b->name;
        geometry.material = m_Manager.FindMaterial(material);
        if (!geometry.material) {
            LogSeamF(4, "LoadRagdolls: %s can't found material '%s'", defName, material);
            return false;
        }
        m_pDef->geometries.Insert(geometry);
        return true;
    }

    bool Joint(int type)
    {
        RagdollJointDef joint;
        joint.type = type;
        joint.bone = m_Owners[m_iDepth];
        if (type != RAGDOLL_JOINT_FIXED) {
            if (!ReadVector(joint.vector) || !Comma() || !ReadNumber(joint.a) || !Comma() || !ReadNumber(joint.b) ||
                !Comma() || !ReadNumber(joint.c))
                return false;
        }
        m_pDef->joints.Insert(joint);
        return true;
    }

    // ---- parameters

    // The current token, or the parser's end-of-line report.
    const TToken* Parameter()
    {
        if (m_Parser.EndOfLine()) {
            m_Parser.LError("%s", CParser::UnexpEolError);
            return nullptr;
        }
        return m_Parser.GetCurrentTokenPtr();
    }

    bool Expected(const char* kind, const TToken* token)
    {
        m_Parser.LError(CParser::ExpectedTypeError, kind, token->text);
        return false;
    }

    bool Comma() { return m_Parser.AssertToken(CParser::TComma); }

    bool ReadNumber(float& out)
    {
        const TToken* token = Parameter();
        if (!token)
            return false;
        if (token->type == TT_NUMBER)
            out = static_cast<float>(std::strtod(token->text, nullptr));
        else if (token->type == TT_HEXADECIMAL)
            out = static_cast<float>(std::strtoul(token->text, nullptr, 16));
        else
            return Expected("number", token);
        m_Parser.NextToken(false);
        return true;
    }

    bool ReadBool(bool& out)
    {
        const TToken* token = Parameter();
        if (!token)
            return false;
        if (token->type != TT_STRING)
            return Expected("string", token);
        out = qlr_strcmpi(token->text, "true") == 0;
        m_Parser.NextToken(false);
        return true;
    }

    bool ReadName(const char*& out)
    {
        const TToken* token = Parameter();
        if (!token)
            return false;
        if (token->type != TT_QSTRING)
            return Expected("quoted string", token);
        // The parser keeps the text between the quotes.
        out = g_pStatic ? g_pStatic->AddString(token->text) : nullptr;
        if (!out) {
            m_Parser.LError("%s", CParser::ParmParseError);
            return false;
        }
        m_Parser.NextToken(false);
        return true;
    }

    bool ReadVector(Vector3& out)
    {
        const TToken* token = Parameter();
        if (!token)
            return false;
        if (token->type != TT_QSTRING)
            return Expected("quoted string", token);
        char text[MAX_VECTOR_TEXT + 1];
        std::snprintf(text, sizeof text, "%s", token->text);
        // Components the text does not hold stay zero.
        float v[3] = {0.0f, 0.0f, 0.0f};
        std::sscanf(text, "%f %f %f", &v[0], &v[1], &v[2]);
        out = Vector3(v[0], v[1], v[2]);
        m_Parser.NextToken(false);
        return true;
    }

    CParser& m_Parser;
    BulletManager& m_Manager;
    Array<RagdollDef*>& m_Defs;
    HashMap<CStr, RagdollDef*, HashTraitsI>& m_Map;
    RagdollDef* m_pDef = nullptr;
    int m_iDepth = 0;
    // The bone that opened each block; the top block has none.
    const char* m_Owners[MAX_DEPTH + 2] = {};
};

} // namespace

// ---------------------------------------------------------------------------
// The manager's definitions

const RagdollDef* BulletManager::FindRagdoll(const char* name) const
{
    return name ? m_RagdollMap.Find(CStr(name)) : nullptr;
}

void BulletManager::UnloadRagdolls()
{
    for (RagdollDef* def : m_Ragdolls)
        delete def;
    m_Ragdolls.Clear();
    m_RagdollMap.Clear();
}

bool BulletManager::ReadRagdolls(CParser& parser)
{
    UnloadRagdolls();
    RagdollReader reader(parser, *this, m_Ragdolls, m_RagdollMap);
    return reader.Read();
}

bool BulletManager::LoadRagdolls(const char* file)
{
    if (!g_pAnimationSystem || !file)
        return false;
    EParser parser;
    if (parser.Parse(CStr(file), true) != PE_OK)
        return false;
    return ReadRagdolls(parser);
}

bool BulletManager::LoadRagdollsText(const char* name, const char* text, int length)
{
    if (!g_pAnimationSystem || !text)
        return false;
    EParser parser;
    if (parser.Parse(CStr(name), text, length) != PE_OK)
        return false;
    return ReadRagdolls(parser);
}

} // namespace qlr
