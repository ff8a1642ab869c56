// The physics module: Bullet's set-up, the worlds, the materials file and
// the registry of collision geometry and debug shapes.
#include "physics/qlr_bulletmanager.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_iff.h"
#include "files/qlr_tparser.h"
#include "physics/qlr_bodynatives.h"
#include "physics/qlr_bulletworld.h"
#include "physics/qlr_jointnatives.h"
#include "resources/qlr_vobject.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_shapes.h"

namespace qlr {

BulletManager* g_pBulletManager = nullptr;
uint BulletManager::m_iAllocatedBlocks = 0;
uint BulletManager::m_iAllocated = 0;
ScriptModule* BulletManager::s_pConstants = nullptr;

namespace {

void* BulletAlloc(size_t size)
{
    return MemoryManager::Alloc(static_cast<uint>(size));
}

void BulletFree(void* block)
{
    MemoryManager::Free(block);
}

// Attribute values are at most this long; a longer one drops its element.
constexpr size_t MAX_VALUE = 255;
constexpr size_t MAX_NAME = 256;

} // namespace

void BulletManager::SetAllocationHooks()
{
    // Once per process, before the first allocation of the library; never
    // undone, since blocks the library holds must go back where they came
    // from.
    static const bool s_bSet = [] {
        btAlignedAllocSetCustom(BulletAlloc, BulletFree);
        return true;
    }();
    (void)s_bSet;
}

BulletManager::BulletManager()
{
    SetAllocationHooks();
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = POOL_SIZE;
    info.m_defaultMaxCollisionAlgorithmPoolSize = POOL_SIZE;
    info.m_useEpaPenetrationAlgorithm = true;
    m_pConfiguration = new btDefaultCollisionConfiguration(info);
    // Scripts compiled from now on get the joint and body natives.
    QuellarScriptContext::AddPhysicsBinder(BindJointNatives);
    QuellarScriptContext::AddPhysicsBinder(BindBodyNatives);
}

BulletManager::~BulletManager()
{
    UnloadRagdolls();
    UnloadMaterials();
    for (CachedShape& cached : m_Cache)
        delete cached.debug;
    m_Cache.Clear();
    delete m_pConfiguration;
    m_pConfiguration = nullptr;
    if (g_pBulletManager == this)
        g_pBulletManager = nullptr;
}

void BulletManager::SetCurrent()
{
    g_pBulletManager = this;
}

PhysicsWorld* BulletManager::CreatePhysicsWorld(CStr)
{
    if (!g_pBulletManager)
        return nullptr;
    return new BulletWorld();
}

ScriptModule* BulletManager::GetConstantSource()
{
    return s_pConstants ? s_pConstants : g_pScript;
}

// ---------------------------------------------------------------------------
// Materials

BulletPhysicsMaterial* BulletManager::FindMaterial(const char* name)
{
    if (!name)
        return nullptr;
    return m_MaterialMap.Find(CStr(name));
}

int BulletManager::AddRecord(BulletMaterialRecord* record)
{
    if (m_Records.Insert(record) < 0)
        return 0;
    record->number = static_cast<int>(m_Records.Count());
    return record->number;
}

BulletMaterialRecord* BulletManager::GetRecord(int number) const
{
    if (number <= 0 || static_cast<uint>(number) > m_Records.Count())
        return nullptr;
    return m_Records[static_cast<uint>(number - 1)];
}

void BulletManager::InsertMaterial(BulletPhysicsMaterial* material)
{
    if (!material)
        return;
    if (material->GetName().cstr())
        m_MaterialMap.Insert(material->GetName(), material);
    m_Materials.Insert(material);
    AddRecord(material->GetRecord());
}

void BulletManager::CloneMaterialData(BulletPhysicsMaterial* to, const BulletPhysicsMaterial* from)
{
    to->SetFlags(from->GetFlags());
    to->m_fRestitution = from->m_fRestitution;
    to->m_fFriction = from->m_fFriction;
    to->m_fLateralStiffness = from->m_fLateralStiffness;
    to->m_fLongitudinalStiffness = from->m_fLongitudinalStiffness;
    BulletMaterialRecord* a = to->GetRecord();
    const BulletMaterialRecord* b = from->GetRecord();
    if (a && b) {
        a->friction = b->friction;
        a->restitution = b->restitution;
        if (b->anisotropic) {
            for (int i = 0; i < 4; ++i)
                a->factors[i] = b->factors[i];
            a->anisotropic = true;
        }
    }
}

BulletPhysicsMaterial* BulletManager::CloneMaterial(CStr name, uint type, const BulletPhysicsMaterial* source)
{
    auto* material = new BulletPhysicsMaterial(name);
    if (source)
        CloneMaterialData(material, source);
    material->SetTypeIndex(type & 0xFF);
    InsertMaterial(material);
    return material;
}

void BulletManager::UnloadMaterials()
{
    for (BulletPhysicsMaterial* material : m_Materials)
        delete material;
    m_Materials.Clear();
    m_MaterialMap.Clear();
    m_Records.Clear();
}

bool BulletManager::SetTypeFromConstant(BulletPhysicsMaterial* material, const char* type, const char* nameForMessage)
{
    char name[MAX_NAME + 16];
    std::snprintf(name, sizeof name, "MATERIAL_%s", type);
    for (size_t i = 0; name[i] && i < MAX_NAME; ++i)
        name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    ScriptModule* constants = GetConstantSource();
    Variable* v = constants ? constants->GetVariable(name) : nullptr;
    if (!v) {
        LogSeamF(4, "Material '%s' has bad type reference '%s'", nameForMessage ? nameForMessage : "", type);
        return false;
    }
    material->SetFlags(static_cast<uint>(v->value.i) << PhysicsMaterial::TYPE_SHIFT);
    return true;
}

void BulletManager::FillBaseMaterials()
{
    ScriptModule* constants = GetConstantSource();
    if (!constants)
        return;
    const Array<Variable*>& globals = constants->GetGlobalVariables();
    for (uint i = 0; i < globals.Count(); ++i) {
        const Variable* v = globals[i];
        if (!v || v->kind != VT_INT || !v->name || std::strncmp(v->name, "MATERIAL_", 9) != 0)
            continue;
        const int value = v->value.i;
        if (value < 0 || value > 255 || m_BaseMaterials[value])
            continue;
        char name[MAX_NAME + 16];
        std::snprintf(name, sizeof name, "material/%s", v->name + 9);
        for (size_t c = 0; name[c] && c < MAX_NAME; ++c)
            name[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[c])));
        if (BulletPhysicsMaterial* material = FindMaterial(name))
            m_BaseMaterials[value] = material;
    }
}

bool BulletManager::ReadMaterials(CParser& parser)
{
    bool ok = true;
    for (int line = 0; line < parser.GetNumLines() && ok; ++line) {
        parser.BeginLine(line);
        bool done = false;
        ok = ReadMaterialLine(parser, done);
        if (done)
            break;
    }
    FillBaseMaterials();
    return ok;
}

bool BulletManager::LoadMaterials(const char* file)
{
    EParser parser;
    if (!file || parser.Parse(CStr(file), true) != PE_OK)
        return false;
    return ReadMaterials(parser);
}

bool BulletManager::LoadMaterialsText(const char* name, const char* text, int length)
{
    EParser parser;
    if (parser.Parse(CStr(name), text, length) != PE_OK)
        return false;
    return ReadMaterials(parser);
}

// One line: elements begin at "<"; everything else is skipped.
bool BulletManager::ReadMaterialLine(CParser& parser, bool& done)
{
    while (!parser.EndOfLine()) {
        if (parser.GetCurrentTokenPtr()->text != CParser::TLess) {
            parser.NextToken(false);
            continue;
        }
        if (!parser.NextToken(true))
            return false; // "<" ends the line
        const char* name = parser.GetCurrentTokenPtr()->text;
        if (name == CParser::TSlash) {
            if (parser.NextToken(false) && std::strcmp(parser.GetCurrentTokenPtr()->text, "meq") == 0) {
                done = true;
                return true;
            }
            continue;
        }
        parser.NextToken(false);
        if (std::strcmp(name, "rbmaterial") == 0) {
            if (!ReadElement(parser, false))
                return false;
        } else if (std::strcmp(name, "materialcombiner") == 0) {
            if (!ReadElement(parser, true))
                return false;
        }
    }
    return true;
}

// Reads one element's attributes to "/>" and builds it. False only for the
// structural error of a "/" that ends the line.
bool BulletManager::ReadElement(CParser& parser, bool combiner)
{
    enum Attr { A_NONE, A_NAME, A_OTHER, A_FRICTION, A_RESTITUTION, A_LATERAL, A_LONGITUDINAL, A_TYPE, A_SINGLE,
                A_OPERATION };
    static const struct {
        const char* text;
        Attr attr;
        bool material;
        bool combiner;
    } s_Attributes[] = {
        {"name", A_NAME, true, true},
        {"other", A_OTHER, false, true},
        {"friction", A_FRICTION, true, true},
        {"restitution", A_RESTITUTION, true, true},
        {"lateralstiffness", A_LATERAL, true, true},
        {"longitudalstiffness", A_LONGITUDINAL, true, true},
        {"type", A_TYPE, true, true},
        {"singlesided", A_SINGLE, true, false},
        {"operation", A_OPERATION, true, true},
    };

    // rbmaterial values.
    const char* matName = "";
    float friction = 1.5f, restitution = 0.0f, lateral = 1.0f, longitudinal = 1.0f;
    const char* type = nullptr;
    bool singleSided = false, replace = false;
    // The combiner is built as its attributes come.
    BulletMaterialCombiner* comb = combiner ? new BulletMaterialCombiner : nullptr;
    bool stiffness = false;
    bool dropped = false;
    bool closed = false;

    while (!parser.EndOfLine()) {
        const char* text = parser.GetCurrentTokenPtr()->text;
        if (text == CParser::TSlash) {
            if (!parser.NextToken(false)) {
                parser.LError("%s", CParser::UnexpEolError);
                delete comb;
                return false;
            }
            if (parser.GetCurrentTokenPtr()->text == CParser::TGreater) {
                parser.NextToken(false);
                closed = true;
                break;
            }
            continue;
        }
        Attr attr = A_NONE;
        for (const auto& a : s_Attributes)
            if ((combiner ? a.combiner : a.material) && std::strcmp(text, a.text) == 0)
                attr = a.attr;
        parser.NextToken(false);
        if (attr == A_NONE)
            continue;
        if (!parser.AssertToken(CParser::TAssign))
            continue;
        if (parser.EndOfLine())
            break; // the line ends before "/>": dropped
        const char* value = parser.GetCurrentTokenPtr()->text;
        parser.NextToken(false);
        if (std::strlen(value) > MAX_VALUE) {
            if (!dropped)
                LogSeamF(4, "Physics material attribute '%s' longer than %u characters: element dropped", text,
                         static_cast<uint>(MAX_VALUE));
            dropped = true;
            continue;
        }
        if (dropped)
            continue;
        const float number = CStr(value).ToFloat();
        if (!combiner) {
            switch (attr) {
            case A_NAME: matName = value; break;
            case A_FRICTION: friction = number; break;
            case A_RESTITUTION: restitution = number; break;
            case A_LATERAL: lateral = number; break;
            case A_LONGITUDINAL: longitudinal = number; break;
            case A_TYPE: type = value; break;
            case A_SINGLE: singleSided = CStr(value).ToInt() != 0; break;
            case A_OPERATION: replace = std::strcmp(value, "replace") == 0; break;
            default: break;
            }
            continue;
        }
        switch (attr) {
        case A_NAME:
            comb->m_pFirst = FindMaterial(value);
            if (comb->m_pFirst)
                CloneMaterialData(comb, comb->m_pFirst);
            else
                LogSeamF(4, "Material '%s' for combiner do not exist", value);
            break;
        case A_OTHER:
            comb->m_pOther = FindMaterial(value);
            if (!comb->m_pOther)
                LogSeamF(4, "Other material '%s' for combiner do not exist", value);
            break;
        case A_FRICTION:
            comb->m_fFriction = number;
            comb->GetRecord()->friction = number;
            break;
        case A_RESTITUTION:
            comb->m_fRestitution = number;
            comb->GetRecord()->restitution = number;
            break;
        case A_OPERATION:
            if (std::strcmp(value, "replace") == 0)
                comb->GetRecord()->combineMode = BulletMaterialRecord::COMBINE_REPLACE;
            break;
        case A_LATERAL:
            comb->m_fLateralStiffness = number;
            stiffness = true;
            break;
        case A_LONGITUDINAL:
            comb->m_fLongitudinalStiffness = number;
            stiffness = true;
            break;
        case A_TYPE:
            // A combiner has no name: the message names it empty.
            SetTypeFromConstant(comb, value, comb->GetName().cstr());
            break;
        default: break;
        }
    }
    if (!closed || dropped) {
        delete comb;
        return true;
    }

    if (!combiner) {
        auto* material = new BulletPhysicsMaterial(CStr(matName));
        material->m_fFriction = friction;
        material->m_fRestitution = restitution;
        material->m_fLateralStiffness = lateral;
        material->m_fLongitudinalStiffness = longitudinal;
        material->m_bSingleSided = singleSided;
        BulletMaterialRecord* record = material->GetRecord();
        record->friction = friction;
        record->restitution = restitution;
        record->SetFactors(longitudinal, lateral);
        record->singleSided = singleSided;
        if (replace)
            record->combineMode = BulletMaterialRecord::COMBINE_REPLACE;
        if (!type) {
            // Without a type a material cannot be found: it is not kept.
            delete material;
            return true;
        }
        SetTypeFromConstant(material, type, matName);
        InsertMaterial(material);
        return true;
    }

    if (stiffness)
        comb->GetRecord()->SetFactors(comb->m_fLongitudinalStiffness, comb->m_fLateralStiffness);
    if (!comb->m_pFirst || !comb->m_pOther) {
        // Both materials are needed: no pair may name a missing one.
        delete comb;
        return true;
    }
    comb->m_pOther->GetRecord()->InsertPair(comb->m_pFirst->GetRecord(), comb->GetRecord());
    comb->m_pFirst->GetRecord()->InsertPair(comb->m_pOther->GetRecord(), comb->GetRecord());
    m_Materials.Insert(comb);
    AddRecord(comb->GetRecord());
    return true;
}

// ---------------------------------------------------------------------------
// Geometry

ObjectGeometry* BulletManager::LoadGeometry(CStr name, IFFInput* input, const char* const* names,
                                            const Vector3& referencePoint)
{
    if (!input)
        return nullptr;
    void* body = nullptr;
    int size = 0;
    input->LoadHunk(&body, &size);
    ObjectGeometry* geometry =
        LoadGeometryData(name, static_cast<const uchar*>(body), size > 0 ? static_cast<uint>(size) : 0u, names,
                         referencePoint);
    IFFInput::UnloadHunk(body);
    return geometry;
}

ObjectGeometry* BulletManager::LoadGeometryData(CStr name, const uchar* data, uint size, const char* const* names,
                                                const Vector3& referencePoint)
{
    uint nameCount = 0;
    if (names)
        while (names[nameCount])
            ++nameCount;
    auto* geometry = new BulletObjectGeometry(this);
    geometry->SetName(name.cstr() ? name.cstr() : "");
    geometry->SetReferencePoint(referencePoint);
    if (!geometry->Read(data, size, names, nameCount)) {
        LogSeamF(4, "PhysicsGeometry '%s' has damaged collision data", name.cstr() ? name.cstr() : "");
        delete geometry;
        return nullptr;
    }
    RegisterGeometry(geometry);
    return geometry;
}

ObjectGeometry* BulletManager::GetGeometry(CStr name, VObject* object)
{
    if (object) {
        // A visual object answers its own geometry untyped.
        if (auto* own = static_cast<ObjectGeometry*>(object->GetGeometry())) {
            own->AddRef();
            return own;
        }
    }
    if (!name.cstr())
        return nullptr;
    m_Section.Lock();
    BulletObjectGeometry* geometry = m_GeometryMap.Find(name);
    if (geometry)
        geometry->AddRef();
    m_Section.Unlock();
    return geometry;
}

void BulletManager::RegisterGeometry(BulletObjectGeometry* geometry)
{
    m_Section.Lock();
    if (m_Geometries.Insert(geometry)) {
        CStr key = geometry->GetName();
        if (key.cstr())
            m_GeometryMap.Insert(key, geometry);
        AddRef();
    }
    m_Section.Unlock();
}

void BulletManager::UnregisterGeometry(BulletObjectGeometry* geometry)
{
    m_Section.Lock();
    const bool present = m_Geometries.Remove(geometry);
    if (present) {
        CStr key = geometry->GetName();
        if (key.cstr() && m_GeometryMap.Find(key) == geometry)
            m_GeometryMap.Remove(key);
    }
    m_Section.Unlock();
    if (present)
        Release();
}

// ---------------------------------------------------------------------------
// Debug shapes

int BulletManager::FindCached(const btCollisionShape* shape, uint& at) const
{
    int lo = 0;
    int hi = static_cast<int>(m_Cache.Count()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const btCollisionShape* s = m_Cache[static_cast<uint>(mid)].shape;
        if (s == shape)
            return mid;
        if (shape < s)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    at = static_cast<uint>(lo);
    return -1;
}

Shape* BulletManager::GetCached(const btCollisionShape* shape) const
{
    uint at = 0;
    const int i = FindCached(shape, at);
    return i < 0 ? nullptr : m_Cache[static_cast<uint>(i)].debug;
}

void BulletManager::InsertCached(const btCollisionShape* shape, Shape* debugShape)
{
    uint at = 0;
    if (FindCached(shape, at) >= 0)
        return;
    if (m_Cache.Insert(CachedShape{shape, debugShape}) < 0)
        return;
    for (uint i = m_Cache.Count() - 1; i > at; --i)
        std::swap(m_Cache[i], m_Cache[i - 1]);
}

void BulletManager::RemoveCached(const btCollisionShape* shape)
{
    uint at = 0;
    const int i = FindCached(shape, at);
    if (i < 0)
        return;
    delete m_Cache[static_cast<uint>(i)].debug;
    m_Cache.RemoveAt(static_cast<uint>(i));
}

} // namespace qlr
