// Material instances: records, setters and getters, script references,
// textures, clones, class changes and the packed block. A material is what
// the pipeline sorts and the classes draw with, so reads must be cheap and a
// material must stay one object however often an editor or a reload changes
// it: its values live in records behind a slot table, which Finalize and
// every update from a source pack into one block (reusing the previous block
// when it is large enough), and a value may instead name a script variable
// that is resolved against the drawn object at draw time. Clones (the
// variants for other creation flags) share the root's records; a class
// change re-sizes the slot table and lets the new class see the material
// again. The material system owns materials by name and their references
// decide when they go.
#include "materials/qlr_material.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>

#include "common/qlr_scanfloats.h"
#include "common/qlr_textequalsinline.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsource.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

MaterialVar* Material::m_pEmptyVariables[64] = {};

namespace {

constexpr uint MAX_TEXTURE_NAME = 255;

// Records inside the packed block start on pointer boundaries.
uint Align(uint n)
{
    return (n + 7u) & ~7u;
}

uint RecordSize(DataVarType type)
{
    switch (type) {
    case DVT_FLOAT: return sizeof(MaterialVarScalar);
    case DVT_INT: return sizeof(MaterialVarInteger);
    case DVT_BOOL: return sizeof(MaterialVarBoolean);
    case DVT_UNNAMED_12: return sizeof(MaterialVarPointer);
    case DVT_STRING: return sizeof(MaterialVarString);
    case DVT_VECTOR: return sizeof(MaterialVarVector);
    case DVT_COLOR: return sizeof(MaterialVarColor);
    case DVT_MATRIX: return sizeof(MaterialVarMatrix);
    case DVT_TEXTURE: return sizeof(MaterialVarTexture);
    default: return 0;
    }
}

// Update builds a material's records in a scratch buffer of its material
// system (the slot table at its start, the records carved behind it), then
// packs them into the material's block, which is the block of the previous
// update whenever it is large enough: a rebuilt material costs no
// allocation of its own.
// The update running on this thread: whose records are carved from which
// buffer, and the previous block kept for the packing.
struct MaterialUpdateStaging {
    const Material* owner = nullptr;
    uchar* buffer = nullptr;
    uint capacity = 0;
    uint used = 0;
    void* reuse = nullptr;
    uint reuseSize = 0;
};
// Read by every record an update makes: the engine library is linked to
// its programs, so the pointer lies in the threads' static block and is read
// straight from there rather than asked of the dynamic linker each time.
#if defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local MaterialUpdateStaging* t_pMaterialUpdateStaging = nullptr;

// Room for size bytes in the scratch buffer of the update of m, or null
// (no such update, or the buffer is full: the caller allocates as usual).
void* StageMaterialBytes(const Material* m, uint size)
{
    MaterialUpdateStaging* st = t_pMaterialUpdateStaging;
    if (!st || st->owner != m || !st->buffer)
        return nullptr;
    const uint at = (st->used + 7u) & ~7u;
    if (at > st->capacity || st->capacity - at < size)
        return nullptr;
    st->used = at + size;
    return st->buffer + at;
}

bool IsMaterialStagingTable(const void* p)
{
    const MaterialUpdateStaging* st = t_pMaterialUpdateStaging;
    return st && st->buffer && st->buffer == p;
}

// A texture name without its extension (cut at the last '.'), interned.
const char* TextureName(const char* name)
{
    const size_t length = strnlen(name, MAX_TEXTURE_NAME + 1);
    // Nothing to cut: the name itself, which a material source holds
    // interned already (then the pool answers it without a lookup).
    if (length <= MAX_TEXTURE_NAME && !std::memchr(name, '.', length))
        return CStr(name).Static().cstr();
    char buffer[MAX_TEXTURE_NAME + 1];
    const size_t cut = length > MAX_TEXTURE_NAME ? MAX_TEXTURE_NAME : length;
    std::memcpy(buffer, name, cut);
    buffer[cut] = 0;
    if (char* dot = std::strrchr(buffer, '.'))
        *dot = 0;
    return CStr(buffer).Static().cstr();
}

// Copies a record of a type without owned members. Each type's copy has
// its size fixed, so it compiles to a few moves rather than a copy loop
// sized at run time.
template <class R> void CopyRecordAs(MaterialVar* dst, const MaterialVar* src)
{
    std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(R));
}

void CopyPlainRecord(MaterialVar* dst, const MaterialVar* src, DataVarType type)
{
    switch (type) {
    case DVT_FLOAT: CopyRecordAs<MaterialVarScalar>(dst, src); break;
    case DVT_INT: CopyRecordAs<MaterialVarInteger>(dst, src); break;
    case DVT_BOOL: CopyRecordAs<MaterialVarBoolean>(dst, src); break;
    case DVT_UNNAMED_12: CopyRecordAs<MaterialVarPointer>(dst, src); break;
    case DVT_VECTOR: CopyRecordAs<MaterialVarVector>(dst, src); break;
    case DVT_COLOR: CopyRecordAs<MaterialVarColor>(dst, src); break;
    case DVT_MATRIX: CopyRecordAs<MaterialVarMatrix>(dst, src); break;
    default: break;
    }
}

bool IsLoadableName(const char* name)
{
    return name && name[0] != '$';
}

void ParseFloats(const char* text, float* out)
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (text)
        ScanFloats(text, out, 4);
}

// Whether a script reference names an array (floats or vectors).
bool IsFloatArray(const Variable* ref)
{
    return ref->kind == VT_FLOAT && ref->IsPtr();
}

const float* Floats(const IVariable* v)
{
    return static_cast<const float*>(v->p);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and lifetime

Material::Material(MaterialSystem* system, CStr name) : m_pSystem(system), m_pVariables(m_pEmptyVariables)
{
    m_pName = name.Static().cstr();
    if (!m_pName && name.cstr()) {
        m_NameCopy = name.cstr();
        m_pName = m_NameCopy.cstr();
    }
    const char* slash = m_pName ? std::strrchr(m_pName, '/') : nullptr;
    m_pMaterialName = slash ? slash + 1 : m_pName;
}

Material::~Material()
{
    MaterialSystem* system = m_pSystem;
    if (system)
        system->Lock();
    if (m_pCloneSource) {
        Material* source = m_pCloneSource;
        Material** link = &source->m_pNextClone;
        while (*link && *link != this)
            link = &(*link)->m_pNextClone;
        if (*link)
            *link = m_pNextClone;
        // The shared data is the root's: the clone only forgets it.
        m_pVariables = m_pEmptyVariables;
        m_iNumVariables = 0;
        m_pDeforms = nullptr;
        m_iNumDeforms = 0;
        m_iBlockSize = 0;
        source->Release();
    } else {
        FreeVariables();
        if (system)
            system->RemoveMaterial(this);
    }
    if (m_pClass)
        m_pClass->OnMaterialDelete(this);
    if (system)
        system->Unlock();
}

void Material::InitDefaults()
{
    m_iSortBias = 0;
    m_iSortType = SORT_OPAQUE;
    m_iFlags = MF_DEFAULT;
    m_iSurfParms = 0;
    m_iMaxDistance = 0x7FFFFFFF;
    m_pDeforms = nullptr;
    m_iNumDeforms = 0;
    m_iPassMask = 0xFFFF;
}

Material* Material::CreateClone(uint creationFlags)
{
    if (m_pSystem)
        m_pSystem->Lock();
    auto* clone = new Material(m_pSystem, CStr(m_pName));
    if (clone) {
        CloneData(clone);
        clone->m_pClass = m_pClass;
        clone->m_pCloneSource = this;
        clone->m_iCreationFlags = creationFlags;
        clone->m_pNextClone = m_pNextClone;
        m_pNextClone = clone;
        AddRef();
    }
    if (m_pSystem)
        m_pSystem->Unlock();
    return clone;
}

void Material::CloneData(Material* dst) const
{
    dst->m_pVariables = m_pVariables;
    dst->m_iBlockSize = m_iBlockSize;
    dst->m_iNumVariables = m_iNumVariables;
    dst->m_pDeforms = m_pDeforms;
    dst->m_iNumDeforms = m_iNumDeforms;
    dst->m_iFlags = m_iFlags;
    dst->m_iSurfParms = m_iSurfParms;
    dst->m_iSortID = m_iSortID;
    dst->m_iMaxDistance = m_iMaxDistance;
    dst->m_iSortBias = m_iSortBias;
    dst->m_iSortType = m_iSortType;
}

// ---------------------------------------------------------------------------
// Class changes, the slot table and the packed block

bool Material::IsInBlock(const void* p) const
{
    const auto* start = reinterpret_cast<const uchar*>(m_pVariables);
    const auto* q = static_cast<const uchar*>(p);
    return m_iBlockSize != 0 && m_pVariables != m_pEmptyVariables && q >= start && q < start + m_iBlockSize;
}

DataVarType Material::SlotType(uint index) const
{
    return m_pClass ? m_pClass->GetVariableType(index) : DVT_UNKNOWN;
}

void Material::AllocVariables(uint n)
{
    m_iNumVariables = static_cast<ushort>(n);
    if (n == 0) {
        m_pVariables = m_pEmptyVariables;
        m_iBlockSize = 0;
        return;
    }
    const uint bytes = n * static_cast<uint>(sizeof(MaterialVar*));
    if (void* staged = StageMaterialBytes(this, bytes)) {
        // The whole scratch buffer counts as the block: nothing carved from
        // it is freed on its own.
        std::memset(staged, 0, bytes);
        m_pVariables = static_cast<MaterialVar**>(staged);
        m_iBlockSize = t_pMaterialUpdateStaging->capacity;
        return;
    }
    auto* table = static_cast<MaterialVar**>(MemoryManager::Alloc(bytes));
    if (!table) {
        m_iNumVariables = 0;
        m_pVariables = m_pEmptyVariables;
        m_iBlockSize = 0;
        return;
    }
    std::memset(table, 0, bytes);
    m_pVariables = table;
    m_iBlockSize = bytes;
}

void Material::ReleaseTextures(MaterialVarTexture* record)
{
    for (uint i = 0; i < record->count || (i == 0 && record->count == 0); ++i) {
        TextureMap* e = record->Entry(i);
        // Special entries only borrow the texture of the current draw.
        if (e->name && e->name[0] == '$')
            continue;
        if (e->texture) {
            e->texture->Release();
            e->texture = nullptr;
        }
    }
}

void Material::FreeRecord(MaterialVar* record, DataVarType type)
{
    if (!record)
        return;
    const bool inBlock = IsInBlock(record);
    if (type == DVT_STRING)
        static_cast<MaterialVarString*>(record)->~MaterialVarString();
    if (type == DVT_TEXTURE) {
        auto* t = static_cast<MaterialVarTexture*>(record);
        ReleaseTextures(t);
        if (t->count > 1 && !IsInBlock(t->entries))
            MemoryManager::Free(t->entries);
    }
    if (!inBlock)
        SmallBlockDelete(record, RecordSize(type) ? RecordSize(type) : sizeof(MaterialVar));
}

void Material::FreeVariables(void** keepBlock, uint* keepSize)
{
    for (uint d = 0; d < m_iNumDeforms; ++d)
        for (FuncParm* parm : m_pDeforms[d].parms)
            if (parm && !IsInBlock(parm))
                SmallBlockDelete(parm, sizeof(FuncParm));
    for (uint i = 0; i < m_iNumVariables; ++i) {
        if (!m_pVariables[i])
            continue;
        FreeRecord(m_pVariables[i], SlotType(i));
        m_pVariables[i] = nullptr;
    }
    if (m_pDeforms && !IsInBlock(m_pDeforms))
        MemoryManager::Free(m_pDeforms);
    m_pDeforms = nullptr;
    m_iNumDeforms = 0;
    if (m_pVariables != m_pEmptyVariables && !IsMaterialStagingTable(m_pVariables)) {
        if (keepBlock && !*keepBlock) {
            *keepBlock = m_pVariables;
            *keepSize = m_iBlockSize;
        } else {
            MemoryManager::Free(m_pVariables);
        }
    }
    m_pVariables = m_pEmptyVariables;
    m_iNumVariables = 0;
    m_iBlockSize = 0;
}

bool Material::SetMaterialClass(MaterialClass* cls)
{
    MaterialClass* old = m_pClass;
    const uint n = cls ? cls->GetNumVariables() : 0;
    // A clone reads the table of its root: it never allocates or frees one.
    if (cls && !m_pCloneSource && (!old || old->GetNumVariables() != n)) {
        // The records were made for the old class: free them by its types.
        for (uint i = 0; i < m_iNumVariables; ++i) {
            FreeRecord(m_pVariables[i], SlotType(i));
            m_pVariables[i] = nullptr;
        }
        if (m_pVariables != m_pEmptyVariables)
            MemoryManager::Free(m_pVariables);
        m_pVariables = m_pEmptyVariables;
        if (m_pDeforms && IsInBlock(m_pDeforms)) {
            // The deform functions lived in the freed block.
            m_pDeforms = nullptr;
            m_iNumDeforms = 0;
        }
        m_iBlockSize = 0;
        m_iNumVariables = 0;
        m_iFlags &= ~MF_PACKED;
        AllocVariables(n);
    }
    m_pClass = cls;
    if (cls && !cls->OnMaterialSet(this))
        return false;
    return true;
}

bool Material::ChangeMaterialClass(MaterialClass* cls)
{
    if (!m_pCloneSource)
        FreeVariables();
    m_iFlags &= ~MF_PACKED;
    m_pClass = cls;
    if (!cls)
        return true;
    if (!cls->OnMaterialSet(this))
        return false;
    if (!m_pCloneSource)
        AllocVariables(cls->GetNumVariables());
    return true;
}

void Material::InternalFinalize()
{
    if (m_pClass) {
        if ((m_iFlags & MF_SORTNOTOPAQUE) && m_iSortType == SORT_OPAQUE)
            m_iSortType = 1;
        if (m_iFlags & MF_MIRROR)
            m_iSortType = SORT_NEAR;
        m_pClass->OnMaterialFinalize(this);
    }
    if (m_iFlags & MF_INSTANCED) {
        bool member = false;
        for (uint i = 0; i < m_iNumVariables && !member; ++i)
            if (m_pVariables[i] && m_pVariables[i]->ref && m_pVariables[i]->ref->memberIndex >= 0)
                member = true;
        for (uint d = 0; d < m_iNumDeforms && !member; ++d)
            for (FuncParm* parm : m_pDeforms[d].parms)
                if (parm && parm->ref && parm->ref->memberIndex >= 0)
                    member = true;
        if (member)
            m_iFlags &= ~MF_INSTANCED;
    }
}

void Material::Finalize()
{
    Material* root = GetRoot();
    root->InternalFinalize();
    for (Material* c = root->m_pNextClone; c; c = c->m_pNextClone) {
        const ushort sortID = c->m_iSortID;
        root->CloneData(c);
        c->m_iSortID = sortID == 0 ? root->m_iSortID : sortID;
        c->InternalFinalize();
    }
    if (root->m_iFlags & MF_PACKED) {
        m_iFlags |= MF_PACKED;
        return;
    }
    if (root->m_pVariables != m_pEmptyVariables || root->m_iNumDeforms != 0) {
        const uint n = root->m_iNumVariables;
        const uint tableSize = Align(n * static_cast<uint>(sizeof(MaterialVar*)));
        uint size = tableSize;
        for (uint i = 0; i < n; ++i) {
            const MaterialVar* r = root->m_pVariables[i];
            if (!r)
                continue;
            const DataVarType type = root->SlotType(i);
            size += Align(RecordSize(type));
            if (type == DVT_TEXTURE)
                size += Align(static_cast<const MaterialVarTexture*>(r)->count * static_cast<uint>(sizeof(TextureMap)));
        }
        size += root->m_iNumDeforms * static_cast<uint>(sizeof(CFunc));
        for (uint d = 0; d < root->m_iNumDeforms; ++d)
            for (const FuncParm* parm : root->m_pDeforms[d].parms)
                if (parm)
                    size += Align(sizeof(FuncParm));
        // The block of the previous update serves again when it is large
        // enough.
        uchar* block = nullptr;
        MaterialUpdateStaging* st = t_pMaterialUpdateStaging;
        if (st && st->owner == root && st->reuse && st->reuseSize >= size) {
            block = static_cast<uchar*>(st->reuse);
            st->reuse = nullptr;
        } else {
            block = static_cast<uchar*>(MemoryManager::Alloc(size));
        }
        if (!block)
            return; // stays unpacked; the separate records still serve
        // Every record is copied whole into its place; only the table (its
        // empty slots) and the deform functions start from zero.
        std::memset(block, 0, tableSize);
        auto** table = reinterpret_cast<MaterialVar**>(block);
        uchar* at = block + tableSize;
        // Each old record is given up as soon as it is copied (the walk
        // FreeVariables would make again): a record of the old block or of
        // the update's scratch memory stays where it is, one of its own goes
        // back to the allocator.
        for (uint i = 0; i < n; ++i) {
            MaterialVar* r = root->m_pVariables[i];
            if (!r)
                continue;
            const DataVarType type = root->SlotType(i);
            auto* copy = reinterpret_cast<MaterialVar*>(at);
            at += Align(RecordSize(type));
            if (type == DVT_STRING) {
                auto* src = static_cast<MaterialVarString*>(r);
                auto* s = new (copy) MaterialVarString();
                s->ref = r->ref;
                s->value = src->value.cstr();
                src->~MaterialVarString();
            } else if (type == DVT_TEXTURE) {
                auto* src = static_cast<MaterialVarTexture*>(r);
                auto* t = reinterpret_cast<MaterialVarTexture*>(copy);
                std::memcpy(static_cast<void*>(t), src, sizeof *t);
                auto* room = reinterpret_cast<TextureMap*>(at);
                const uint roomSize = Align(src->count * static_cast<uint>(sizeof(TextureMap)));
                at += roomSize;
                if (src->count > 1) {
                    std::memcpy(room, src->entries, src->count * sizeof(TextureMap));
                    t->entries = room;
                    // The textures' references moved with the entries.
                    if (!root->IsInBlock(src->entries))
                        MemoryManager::Free(src->entries);
                } else {
                    std::memset(static_cast<void*>(room), 0, roomSize);
                }
            } else {
                CopyPlainRecord(copy, r, type);
            }
            if (!root->IsInBlock(r))
                SmallBlockDelete(r, RecordSize(type) ? RecordSize(type) : sizeof(MaterialVar));
            table[i] = copy;
        }
        CFunc* deforms = nullptr;
        const uint deformCount = root->m_iNumDeforms;
        if (deformCount) {
            deforms = reinterpret_cast<CFunc*>(at);
            std::memset(static_cast<void*>(deforms), 0, deformCount * sizeof(CFunc));
            at += deformCount * sizeof(CFunc);
            for (uint d = 0; d < deformCount; ++d) {
                const CFunc& src = root->m_pDeforms[d];
                deforms[d].type = src.type;
                deforms[d].reserved = 0;
                deforms[d].fixedRows = src.fixedRows;
                std::memcpy(deforms[d].rows, src.rows, sizeof deforms[d].rows);
                for (uint p = 0; p < 4; ++p) {
                    FuncParm* parm = src.parms[p];
                    if (!parm)
                        continue;
                    auto* copy = reinterpret_cast<FuncParm*>(at);
                    at += Align(sizeof(FuncParm));
                    *copy = *parm;
                    deforms[d].parms[p] = copy;
                    if (!root->IsInBlock(parm))
                        SmallBlockDelete(parm, sizeof(FuncParm));
                }
            }
        }
        if (root->m_pDeforms && !root->IsInBlock(root->m_pDeforms))
            MemoryManager::Free(root->m_pDeforms);
        // The old table: the previous block, a table of its own, or the
        // update's scratch memory (which the update takes back).
        if (root->m_pVariables != m_pEmptyVariables && !IsMaterialStagingTable(root->m_pVariables))
            MemoryManager::Free(root->m_pVariables);
        root->m_pVariables = table;
        root->m_iBlockSize = size;
        root->m_iNumVariables = static_cast<ushort>(n);
        root->m_pDeforms = deforms;
        root->m_iNumDeforms = deformCount;
        for (Material* c = root->m_pNextClone; c; c = c->m_pNextClone) {
            c->m_pVariables = table;
            c->m_iBlockSize = size;
            c->m_iNumVariables = static_cast<ushort>(n);
            c->m_pDeforms = deforms;
            c->m_iNumDeforms = deformCount;
        }
    }
    root->m_iFlags |= MF_PACKED;
    m_iFlags |= MF_PACKED;
}

// ---------------------------------------------------------------------------
// Setters

template <class R> R* Material::NewRecord(uint index)
{
    void* p = StageMaterialBytes(this, sizeof(R));
    if (!p)
        p = SmallBlockNew(sizeof(R), nullptr, 0);
    if (!p)
        return nullptr;
    auto* r = new (p) R();
    r->ref = nullptr;
    m_iFlags &= ~MF_PACKED;
    m_pVariables[index] = r;
    return r;
}

MaterialVarScalar* Material::SetScalar(uint index, float value)
{
    if (index >= m_iNumVariables)
        return nullptr;
    auto* r = static_cast<MaterialVarScalar*>(m_pVariables[index]);
    if (!r && !(r = NewRecord<MaterialVarScalar>(index)))
        return nullptr;
    if (r->value != value)
        r->value = value;
    return r;
}

MaterialVarInteger* Material::SetInteger(uint index, int value)
{
    if (index >= m_iNumVariables)
        return nullptr;
    auto* r = static_cast<MaterialVarInteger*>(m_pVariables[index]);
    if (!r && !(r = NewRecord<MaterialVarInteger>(index)))
        return nullptr;
    r->value = value;
    return r;
}

MaterialVarBoolean* Material::SetBoolean(uint index, bool value)
{
    if (index >= m_iNumVariables)
        return nullptr;
    auto* r = static_cast<MaterialVarBoolean*>(m_pVariables[index]);
    if (!r && !(r = NewRecord<MaterialVarBoolean>(index)))
        return nullptr;
    r->value = value ? 1 : 0;
    return r;
}

MaterialVarPointer* Material::SetPointer(uint index, void* value)
{
    if (index >= m_iNumVariables)
        return nullptr;
    auto* r = static_cast<MaterialVarPointer*>(m_pVariables[index]);
    if (!r && !(r = NewRecord<MaterialVarPointer>(index)))
        return nullptr;
    r->value = value;
    return r;
}

MaterialVarColor* Material::SetColor(uint index, const FColor& value)
{
    if (index >= m_iNumVariables)
        return nullptr;
    auto* r = static_cast<MaterialVarColor*>(m_pVariables[index]);
    if (!r && !(r = NewRecord<MaterialVarColor>(index)))
        return nullptr;
    r->value = value;
    return r;
}

MaterialVarVector* Material::SetVector(uint index, const Vector4& value)
{
    if (index >= m_iNumVariables)
        return nullptr;
    auto* r = static_cast<MaterialVarVector*>(m_pVariables[index]);
    if (!r && !(r = NewRecord<MaterialVarVector>(index)))
        return nullptr;
    r->value = value;
    return r;
}

MaterialVarMatrix* Material::SetMatrix(uint index, const Matrix44& value)
{
    if (index >= m_iNumVariables)
        return nullptr;
    auto* r = static_cast<MaterialVarMatrix*>(m_pVariables[index]);
    if (!r && !(r = NewRecord<MaterialVarMatrix>(index)))
        return nullptr;
    r->value = value;
    return r;
}

MaterialVarString* Material::SetString(uint index, CStr value)
{
    if (index >= m_iNumVariables)
        return nullptr;
    auto* r = static_cast<MaterialVarString*>(m_pVariables[index]);
    if (!r && !(r = NewRecord<MaterialVarString>(index)))
        return nullptr;
    if (!(CStr(r->value.cstr()) == value))
        r->value = value.cstr();
    return r;
}

MaterialVar* Material::SetVariable(uint index, DataVarType type, const Variable* ref)
{
    if (index >= m_iNumVariables)
        return nullptr;
    MaterialVar* r = m_pVariables[index];
    if (!r) {
        switch (type) {
        case DVT_FLOAT: r = SetScalar(index, 0.0f); break;
        case DVT_INT: r = SetInteger(index, 0); break;
        case DVT_UNNAMED_12: r = SetPointer(index, nullptr); break;
        case DVT_VECTOR: r = SetVector(index, Vector4(0.0f, 0.0f, 0.0f, 0.0f)); break;
        case DVT_COLOR: r = SetColor(index, FColor{0.0f, 0.0f, 0.0f, 0.0f}); break;
        case DVT_BOOL: r = SetBoolean(index, false); break;
        default: return nullptr;
        }
        if (!r)
            return nullptr;
    }
    r->ref = ref;
    return r;
}

MaterialVar* Material::SetDefaultValue(uint index)
{
    const MaterialVarDef* def = m_pClass ? m_pClass->GetVariableDef(index) : nullptr;
    if (!def || !def->m_Default || !def->m_Default[0])
        return nullptr;
    const char* text = def->m_Default;
    float f[4];
    switch (def->Type()) {
    case DVT_FLOAT: return SetScalar(index, CStr(text).ToFloat());
    case DVT_VECTOR: ParseFloats(text, f); return SetVector(index, Vector4(f[0], f[1], f[2], f[3]));
    case DVT_COLOR: ParseFloats(text, f); return SetColor(index, FColor{f[0], f[1], f[2], f[3]});
    case DVT_INT: return SetInteger(index, CStr(text).ToInt());
    case DVT_TEXTURE: return SetTexture(index, &text, 1, 0);
    case DVT_BOOL: return SetBoolean(index, TextEqualsInLine(text, "true"));
    case DVT_STRING: return SetString(index, CStr(text));
    default: return nullptr;
    }
}

MaterialVarTexture* Material::SetTexture(uint index, const char** names, uint count, uint keywordFlags)
{
    if (index >= m_iNumVariables || count > 0xFFFF || (count && !names))
        return nullptr;
    for (uint i = 0; i < count; ++i) {
        if (names[i] && std::strlen(names[i]) > MAX_TEXTURE_NAME) {
            LogSeamF(4, "Texture name too long in material '%s'", m_pName ? m_pName : "");
            return nullptr;
        }
    }
    UnsetVariable(index);
    void* p = StageMaterialBytes(this, sizeof(MaterialVarTexture));
    const bool staged = p != nullptr;
    if (!p)
        p = SmallBlockNew(sizeof(MaterialVarTexture), nullptr, 0);
    if (!p)
        return nullptr;
    auto* r = new (p) MaterialVarTexture();
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    if (count > 1) {
        const uint bytes = count * static_cast<uint>(sizeof(TextureMap));
        void* entries = staged ? StageMaterialBytes(this, bytes) : nullptr;
        r->entries = static_cast<TextureMap*>(entries ? entries : MemoryManager::Alloc(bytes));
        if (!r->entries) {
            if (!staged)
                SmallBlockDelete(r, sizeof *r);
            return nullptr;
        }
        std::memset(r->entries, 0, count * sizeof(TextureMap));
    }
    r->count = static_cast<ushort>(count);
    const MaterialVarDef* def = m_pClass ? m_pClass->GetVariableDef(index) : nullptr;
    r->usage = def ? def->m_iUsage : 0;
    uint flags = keywordFlags;
    for (uint i = 0; i < count; ++i) {
        const char* name = names[i];
        if (!name)
            continue;
        if (name[0] == '$') {
            if (TextEqualsInLine(name, "$renderview"))
                flags |= TKF_RENDERVIEW;
            else if (TextEqualsInLine(name, "$rendertarget"))
                flags |= TKF_RENDERTARGET;
            else if (TextEqualsInLine(name, "$nearestcube"))
                flags |= TKF_NEARESTCUBE;
            else if (TextEqualsInLine(name, "$current"))
                flags |= TKF_CURRENT;
        }
        r->Entry(i)->name = TextureName(name);
    }
    uint load = 0;
    if (flags & TKF_ALPHA)
        load = 5;
    if (flags & TKF_CUBE)
        load = 0x445;
    if (flags & TKF_NOFILTER)
        load |= TLF_NOFILTER;
    if (flags & TKF_CLAMPU)
        load |= TLF_CLAMPU;
    if (flags & TKF_CLAMPV)
        load |= TLF_CLAMPV;
    if ((flags & TKF_CLAMP) == TKF_CLAMP)
        load |= TLF_CLAMPU | TLF_CLAMPV;
    if (flags & TKF_NOMIPMAP)
        load |= 0x40;
    if (flags & TKF_NORESIZE)
        load |= 0x2000;
    if (flags & TKF_RENDERVIEW) {
        load |= TLF_SPECIAL;
        m_iFlags |= MF_NEEDRENDERVIEW;
    }
    if (flags & TKF_RENDERTARGET) {
        load |= TLF_SPECIAL;
        m_iFlags |= MF_NEEDGUI;
    }
    if (flags & TKF_NEARESTCUBE) {
        load |= TLF_SPECIAL;
        m_iFlags |= MF_NEEDENVMAP;
    }
    r->loadFlags = load;
    m_iFlags &= ~MF_PACKED;
    m_pVariables[index] = r;
    return r;
}

MaterialVarTexture* Material::SetTexture(uint index, Texture* texture)
{
    if (index >= m_iNumVariables) {
        if (texture)
            texture->Release();
        return nullptr;
    }
    auto* r = static_cast<MaterialVarTexture*>(m_pVariables[index]);
    if (r) {
        TextureMap* e = r->Entry(0);
        if (e->texture != texture) {
            if (e->texture)
                e->texture->Release();
            e->texture = texture;
            const char* name = texture ? texture->GetName() : nullptr;
            if (!name || !name[0])
                e->name = nullptr;
        } else if (texture) {
            texture->Release(); // the slot already holds a reference to it
        }
        return r;
    }
    void* p = SmallBlockNew(sizeof(MaterialVarTexture), nullptr, 0);
    if (!p) {
        if (texture)
            texture->Release();
        return nullptr;
    }
    r = new (p) MaterialVarTexture();
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->count = 1;
    const MaterialVarDef* def = m_pClass ? m_pClass->GetVariableDef(index) : nullptr;
    r->usage = def ? def->m_iUsage : 0;
    r->entry.texture = texture;
    m_iFlags &= ~MF_PACKED;
    m_pVariables[index] = r;
    return r;
}

void Material::UnsetVariable(uint index)
{
    if (index >= m_iNumVariables || !m_pVariables[index])
        return;
    FreeRecord(m_pVariables[index], SlotType(index));
    m_pVariables[index] = nullptr;
}

// ---------------------------------------------------------------------------
// Getters

MaterialVarTexture* Material::GetTexture(uint index) const
{
    return SlotType(index) == DVT_TEXTURE ? static_cast<MaterialVarTexture*>(GetVariable(index)) : nullptr;
}

bool Material::IsType(uint index, DataVarType type) const
{
    return m_pClass && m_pClass->GetVariableDef(index) && m_pClass->GetVariableType(index) == type;
}

const IVariable* Material::GetIVariable(const Variable* ref) const
{
    if (!ref)
        return nullptr;
    if (ref->memberIndex < 0)
        return &ref->value;
    return m_pClass ? m_pClass->GetContextMember(ref) : nullptr;
}

float Material::_GetScalar(const Variable* ref, float def) const
{
    const IVariable* v = GetIVariable(ref);
    return v ? v->f : def;
}

int Material::_GetInteger(const Variable* ref, int def) const
{
    const IVariable* v = GetIVariable(ref);
    return v ? v->i : def;
}

FColor Material::_GetColor(const Variable* ref, const FColor& def) const
{
    const IVariable* v = GetIVariable(ref);
    if (!v)
        return def;
    switch (ref->kind) {
    case VT_INT: {
        const uint c = static_cast<uint>(v->i);
        return FColor{static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                      static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
    }
    case VT_FLOAT:
        if (IsFloatArray(ref)) {
            const float* f = Floats(v);
            return f ? FColor{f[0], f[1], f[2], f[3]} : def;
        }
        return FColor{v->f, v->f, v->f, v->f};
    case VT_VECTOR: {
        const float* f = Floats(v);
        return f ? FColor{f[0], f[1], f[2], 1.0f} : def;
    }
    default: return def;
    }
}

float Material::GetScalar(uint index) const
{
    const MaterialVar* r = GetVariable(index);
    if (!r)
        return 0.0f;
    const DataVarType type = SlotType(index);
    if (type == DVT_INT || type == DVT_BOOL)
        return static_cast<float>(GetInteger(index));
    return _GetScalar(r->ref, static_cast<const MaterialVarScalar*>(r)->value);
}

float Material::GetScalarDef(uint index, float def) const
{
    return GetVariable(index) ? GetScalar(index) : def;
}

float Material::GetScalarConst(uint index) const
{
    const auto* r = static_cast<const MaterialVarScalar*>(GetVariable(index));
    return r ? r->value : 0.0f;
}

int Material::GetInteger(uint index) const
{
    const MaterialVar* r = GetVariable(index);
    if (!r)
        return 0;
    if (SlotType(index) == DVT_BOOL)
        return _GetInteger(r->ref, static_cast<const MaterialVarBoolean*>(r)->value) != 0 ? 1 : 0;
    return _GetInteger(r->ref, static_cast<const MaterialVarInteger*>(r)->value);
}

int Material::GetIntegerConst(uint index) const
{
    const auto* r = static_cast<const MaterialVarInteger*>(GetVariable(index));
    return r ? r->value : 0;
}

bool Material::GetBoolean(uint index) const
{
    const auto* r = static_cast<const MaterialVarBoolean*>(GetVariable(index));
    if (!r)
        return false;
    const IVariable* v = GetIVariable(r->ref);
    return v ? v->i != 0 : r->value != 0;
}

FColor Material::GetColor(uint index) const
{
    const auto* r = static_cast<const MaterialVarColor*>(GetVariable(index));
    return r ? _GetColor(r->ref, r->value) : FColor{0.0f, 0.0f, 0.0f, 0.0f};
}

FColor Material::GetColorDef(uint index, const FColor& def) const
{
    return GetVariable(index) ? GetColor(index) : def;
}

Vector4 Material::GetVector(uint index) const
{
    const auto* r = static_cast<const MaterialVarVector*>(GetVariable(index));
    if (!r)
        return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const IVariable* v = GetIVariable(r->ref);
    if (v && r->ref->kind == VT_VECTOR && Floats(v)) {
        const float* f = Floats(v);
        return Vector4(f[0], f[1], f[2], 1.0f);
    }
    if (v && IsFloatArray(r->ref) && r->ref->ArraySize() >= 4 && Floats(v)) {
        const float* f = Floats(v);
        return Vector4(f[0], f[1], f[2], f[3]);
    }
    return r->value;
}

Matrix44 Material::GetMatrix(uint index) const
{
    const auto* r = static_cast<const MaterialVarMatrix*>(GetVariable(index));
    if (!r) {
        Matrix44 m;
        m.SetIdentity();
        return m;
    }
    const IVariable* v = GetIVariable(r->ref);
    if (v && Floats(v)) {
        const float* f = Floats(v);
        if (r->ref->kind == VT_VECTOR && r->ref->arrayLength >= 4)
            return Matrix44(f[0], f[1], f[2], 0.0f, f[3], f[4], f[5], 0.0f, f[6], f[7], f[8], 0.0f, f[9], f[10],
                            f[11], 1.0f);
        if (IsFloatArray(r->ref) && r->ref->ArraySize() >= 16)
            return Matrix44(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13],
                            f[14], f[15]);
    }
    return r->value;
}

const char* Material::GetString(uint index) const
{
    const auto* r = static_cast<const MaterialVarString*>(GetVariable(index));
    if (!r)
        return nullptr;
    const IVariable* v = GetIVariable(r->ref);
    if (v && r->ref->kind == VT_STRING)
        return v->GetString();
    return r->value.cstr();
}

void* Material::GetPointer(uint index) const
{
    const auto* r = static_cast<const MaterialVarPointer*>(GetVariable(index));
    if (!r)
        return nullptr;
    const IVariable* v = GetIVariable(r->ref);
    return v ? v->p : r->value;
}

const TextureMap* Material::GetTextureMap(uint index, const MaterialHost* host, const void* texture) const
{
    const MaterialHost& world = MaterialHost::Of(host);
    auto* r = static_cast<MaterialVarTexture*>(GetVariable(index));
    if (!r)
        return nullptr;
    TextureMap* e = &r->entry;
    if (r->count > 1) {
        uint k = 0;
        if (r->ref) {
            const IVariable* v = m_pClass ? m_pClass->GetVariable(r->ref) : nullptr;
            k = static_cast<uint>(v ? v->i : -1);
            if (k > r->count - 1u)
                k = r->count - 1u;
        } else if (host) {
            const double time = host->WorldTime();
            const float frame = static_cast<float>(time * 0.01 * r->rate);
            k = static_cast<uint>(static_cast<int>(frame)) % r->count;
        }
        e = &r->entries[k];
    }
    if (!(r->loadFlags & TLF_SPECIAL) || !e->name || !m_pSystem)
        return e;
    const DrawnObject* context = m_pClass ? m_pClass->GetContext() : nullptr;
    const FColor black{0.0f, 0.0f, 0.0f, 0.0f};
    if ((m_iFlags & MF_NEEDENVMAP) && e->name == m_pSystem->GetSpecialName(2)) {
        if (texture)
            e->texture = static_cast<Texture*>(const_cast<void*>(texture));
        else if (context && host)
            e->texture = world.EnvironmentCube(context);
    } else if ((m_iFlags & MF_NEEDGUI) && e->name == m_pSystem->GetSpecialName(1)) {
        Texture* target = context ? world.ObjectRenderTarget(context) : nullptr;
        e->texture = target ? target : m_pSystem->GetColorTexture(black, 0);
    } else if ((m_iFlags & MF_NEEDRENDERVIEW) && e->name == m_pSystem->GetSpecialName(0)) {
        Texture* view = nullptr;
        if (context && host) {
            view = world.CameraRenderTarget(context);
            if (!view)
                view = m_pSystem->GetViewTexture();
        }
        e->texture = view ? view : m_pSystem->GetColorTexture(black, 0);
    }
    return e;
}

// ---------------------------------------------------------------------------
// Comparison, copying and blending

int Material::CompareVariable(const Material* other, uint index) const
{
    const MaterialVar* a = GetVariable(index);
    const MaterialVar* b = other->GetVariable(index);
    const DataVarType type = SlotType(index);
    if (type != DVT_FLOAT && type != DVT_INT && type != DVT_BOOL && type != DVT_TEXTURE)
        return 0;
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    switch (type) {
    case DVT_FLOAT: {
        const float x = GetScalar(index), y = other->GetScalar(index);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case DVT_INT:
    case DVT_BOOL: return GetInteger(index) - other->GetInteger(index);
    default: {
        const TextureMap* x = GetTextureMap(index, nullptr, nullptr);
        const TextureMap* y = other->GetTextureMap(index, nullptr, nullptr);
        const char* nx = x && x->name ? x->name : "";
        const char* ny = y && y->name ? y->name : "";
        return qlr_strcmpi(nx, ny);
    }
    }
}

void Material::CopyVariables(Material* dst) const
{
    for (uint i = 0; i < m_iNumVariables; ++i) {
        const MaterialVar* r = m_pVariables[i];
        if (!r)
            continue;
        switch (SlotType(i)) {
        case DVT_FLOAT: dst->SetScalar(i, GetScalar(i)); break;
        case DVT_VECTOR: dst->SetVector(i, GetVector(i)); break;
        case DVT_COLOR: dst->SetColor(i, GetColor(i)); break;
        case DVT_INT: dst->SetInteger(i, GetInteger(i)); break;
        case DVT_BOOL: dst->SetBoolean(i, GetBoolean(i)); break;
        case DVT_UNNAMED_12: dst->SetPointer(i, GetPointer(i)); break;
        case DVT_TEXTURE: {
            const auto* t = static_cast<const MaterialVarTexture*>(r);
            const char* names[0x100];
            const char** list = t->count <= 0x100 ? names
                                                  : static_cast<const char**>(MemoryManager::Alloc(
                                                        t->count * static_cast<uint>(sizeof(char*))));
            if (!list)
                break;
            for (uint e = 0; e < t->count; ++e)
                list[e] = t->Entry(e)->name;
            if (MaterialVarTexture* copy = dst->SetTexture(i, list, t->count, 0)) {
                copy->loadFlags = t->loadFlags;
                copy->usage = t->usage;
            }
            if (list != names)
                MemoryManager::Free(list);
            break;
        }
        default: break;
        }
    }
}

void Material::LerpVariables(Material* dst, const Material* other, float t) const
{
    auto lerp = [t](double a, double b) { return static_cast<float>(a + (b - a) * t); };
    for (uint i = 0; i < m_iNumVariables; ++i) {
        if (!m_pVariables[i] || !other->GetVariable(i))
            continue;
        switch (SlotType(i)) {
        case DVT_FLOAT: dst->SetScalar(i, lerp(GetScalar(i), other->GetScalar(i))); break;
        case DVT_VECTOR: {
            const Vector4 a = GetVector(i), b = other->GetVector(i);
            dst->SetVector(i, Vector4(lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z), lerp(a.w, b.w)));
            break;
        }
        case DVT_COLOR: {
            const FColor a = GetColor(i), b = other->GetColor(i);
            dst->SetColor(i, FColor{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)});
            break;
        }
        case DVT_INT:
            dst->SetInteger(i, static_cast<int>(lerp(static_cast<float>(GetInteger(i)),
                                                     static_cast<float>(other->GetInteger(i)))));
            break;
        case DVT_BOOL: dst->SetBoolean(i, t <= 0.5f ? GetBoolean(i) : other->GetBoolean(i)); break;
        case DVT_UNNAMED_12: dst->SetPointer(i, t <= 0.5f ? GetPointer(i) : other->GetPointer(i)); break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------------------
// Textures

void Material::LoadTextures()
{
    const bool creation = m_pSystem && m_pSystem->GetCreationFlag();
    for (uint i = 0; i < m_iNumVariables; ++i) {
        auto* r = static_cast<MaterialVarTexture*>(m_pVariables[i]);
        if (!r || SlotType(i) != DVT_TEXTURE)
            continue;
        if (r->usage == 7 && !creation)
            continue;
        const MaterialVarDef* def = m_pClass->GetVariableDef(i);
        for (uint e = 0; e < r->count; ++e) {
            TextureMap* map = r->Entry(e);
            if (!IsLoadableName(map->name) || !g_pResources)
                continue;
            const uint flags = r->loadFlags | (r->usage == 5 ? 0x400u : 0u);
            Texture* texture = Texture::From(g_pResources->CreateTextureFromFile(CStr(map->name), flags, r->usage,
                                                                                 def ? def->m_iTextureParam : 0));
            if (!texture) {
                LogSeamF(4, "Can't load '%s' '%s', in material '%s'", def && def->m_Name ? def->m_Name : "",
                         map->name, m_pName ? m_pName : "");
                texture =
                    Texture::From(g_pResources->CreateTextureFromFile(CStr("textures/default"), 5, r->usage, 0));
            }
            if (map->texture)
                map->texture->Release();
            map->texture = texture;
        }
    }
}

int Material::Load()
{
    Material* root = GetRoot();
    const int count = ++root->m_iLoadCount;
    if (count != 1)
        return count;
    if (root->m_pClass)
        root->LoadTextures();
    if (m_pClass)
        m_pClass->OnMaterialLoaded(this);
    return count;
}

uint Material::GetInstanceFlags() const
{
    uint flags = 0;
    if (m_iFlags & 0x1)
        flags |= VIF_SHADOWCASTER;
    if (m_iFlags & 0x2)
        flags |= VIF_SHADOWRECEIVER;
    if (m_iFlags & 0x400)
        flags |= VIF_NEEDENVMAP;
    if (IsPassEnabled(6))
        flags |= VIF_ACCEPTSLIGHT;
    if (IsPassEnabled(4))
        flags |= VIF_NEEDSAMBIENT;
    if (m_pClass && m_pClass->CanCrossfade())
        flags |= VIF_CROSSFADE;
    if (m_iFlags & 0x200000)
        flags |= VIF_INSTANCEINDEPENDENT;
    return flags;
}

int Material::Unload()
{
    Material* root = GetRoot();
    const int count = --root->m_iLoadCount;
    if (count != 0)
        return count;
    m_iFlags &= ~MF_TEXTURESREADY;
    if (m_pClass)
        m_pClass->BeforeMaterialUnload(this);
    for (uint i = 0; i < root->m_iNumVariables; ++i) {
        auto* r = static_cast<MaterialVarTexture*>(root->m_pVariables[i]);
        if (!r || root->SlotType(i) != DVT_TEXTURE)
            continue;
        for (uint e = 0; e < r->count; ++e) {
            TextureMap* map = r->Entry(e);
            if (IsLoadableName(map->name) && map->texture) {
                map->texture->Release();
                map->texture = nullptr;
            }
        }
    }
    return 0;
}

bool Material::Touch(float)
{
    Material* root = GetRoot();
    // Without a system every call asks again.
    const int frame = m_pSystem ? static_cast<int>(m_pSystem->GetFrameNumber()) : -2;
    if (frame != -2 && root->m_iTouchFrame.exchange(frame) == frame)
        return (m_iFlags & MF_TEXTURESREADY) != 0;
    const bool ready = m_pClass ? m_pClass->TouchTextures(this) : true;
    // The answer holds for the whole chain: each material keeps it.
    for (Material* m = root; m; m = m->m_pNextClone) {
        if (ready)
            m->m_iFlags |= MF_TEXTURESREADY;
        else
            m->m_iFlags &= ~MF_TEXTURESREADY;
    }
    return ready;
}

bool Material::TouchTexture(uint index)
{
    auto* r = static_cast<MaterialVarTexture*>(GetVariable(index));
    if (!r)
        return true;
    if (r->usage == 7 && !(m_pSystem && m_pSystem->GetCreationFlag()))
        return true;
    bool ready = true;
    const int frame = ResourceRef::m_iCurrentFrame.load();
    for (uint e = 0; e < r->count; ++e) {
        TextureMap* map = r->Entry(e);
        if (!IsLoadableName(map->name) || !map->texture)
            continue;
        Texture* t = map->texture;
        if (t->GetLastTouchFrame() != frame)
            t->_Touch(0);
        if ((t->GetFlags() & 0x4000000u) && !(t->GetFlags() & 0x10000000u))
            ready = false;
    }
    return ready;
}

// ---- Update from a source -----------------------------------------------------------

namespace {

struct KeywordFlag {
    const char* name;
    uint flag;
};
const KeywordFlag s_TextureKeywords[] = {{"alpha", TKF_ALPHA},     {"cube", TKF_CUBE},        {"nomipmap", TKF_NOMIPMAP},
                                         {"clamp", TKF_CLAMP},     {"clampu", TKF_CLAMPU},    {"clampv", TKF_CLAMPV},
                                         {"nofilter", TKF_NOFILTER}, {"noresize", TKF_NORESIZE}};

uint TextureKeywordFlags(const MaterialSource::MatSrcVarFlags& var)
{
    uint flags = 0;
    for (uint i = 0; i < var.GetNumFlags(); ++i) {
        const char* flag = var.GetFlag(i);
        if (!flag)
            continue;
        // The keywords are short words: those that share the flag's first
        // letter are compared in line.
        for (const KeywordFlag& k : s_TextureKeywords)
            if (k.name[0] == flag[0] && TextEqualsInLine(flag, k.name))
                flags |= k.flag;
    }
    return flags;
}

// The frame-rate field: frames per second x 100 in 16 bits.
ushort FrameRateField(float rate)
{
    const double v = std::trunc(static_cast<double>(rate) * 100.0);
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0)
        return 0;
    return static_cast<ushort>(static_cast<int>(v));
}

// The source variable as the kind T, or null when it is not one. The file
// reader makes each variable exactly of its kind, which the type's identity
// answers at once; anything else takes the full search.
template <class T> const T* SourceVariableAs(const MaterialSource::MatSrcVar& var)
{
    if (typeid(var) == typeid(T))
        return static_cast<const T*>(&var);
    return dynamic_cast<const T*>(&var);
}

bool IsText(const MaterialSource::MatSrcVar& var, const char* text)
{
    return TextEqualsInLine(var.GetText(), text);
}

long TextToLong(const MaterialSource::MatSrcVar& var)
{
    return *var.GetText() ? std::atol(var.GetText()) : 0;
}

} // namespace

void Material::SetFromSource(uint index, const MaterialVarDef& def, const MaterialSource::MatSrcVar& var)
{
    const Variable* ref = var.GetReference().variable;
    const CStr deflt(def.m_Default);
    const ParmEnum* constant = var.GetConstant();
    float f[4];
    switch (def.Type()) {
    case DVT_FLOAT:
        if (ref) {
            SetVariable(index, DVT_FLOAT, ref);
            SetScalar(index, deflt.ToFloat());
        } else {
            SetScalar(index, constant ? constant->value.f : var.ToFloat());
        }
        break;
    case DVT_VECTOR:
        if (ref) {
            SetVariable(index, DVT_VECTOR, ref);
            ParseFloats(def.m_Default, f);
            SetVector(index, Vector4(f[0], f[1], f[2], f[3]));
        } else {
            SetVector(index, var.ToVector());
        }
        break;
    case DVT_MATRIX:
        if (ref)
            SetVariable(index, DVT_MATRIX, ref);
        else
            SetMatrix(index, var.ToMatrix());
        break;
    case DVT_COLOR:
        if (ref) {
            SetVariable(index, DVT_COLOR, ref);
            ParseFloats(def.m_Default, f);
            SetColor(index, FColor{f[0], f[1], f[2], f[3]});
        } else if (constant) {
            SetColor(index, FColor{constant->value.color[0], constant->value.color[1], constant->value.color[2],
                                   constant->value.color[3]});
        } else {
            SetColor(index, var.ToColor());
        }
        break;
    case DVT_INT:
        if (ref) {
            SetVariable(index, DVT_INT, ref);
            SetInteger(index, deflt.ToInt());
        } else {
            SetInteger(index, constant ? constant->value.i : var.ToInt());
        }
        break;
    case DVT_TEXTURE: {
        const auto* tex = SourceVariableAs<MaterialSource::MatSrcVarTexture>(var);
        if (!tex || tex->GetNumTextures() == 0)
            break;
        const char** names = const_cast<const char**>(tex->m_Textures.GetData());
        MaterialVarTexture* r = SetTexture(index, names, tex->GetNumTextures(), TextureKeywordFlags(*tex));
        if (!r)
            break;
        if (r->usage != 7 && r->usage != 8 && def.m_iTextureParam != MaterialVarDef::NOT_STREAMED)
            r->loadFlags |= TLF_STREAMED;
        r->rate = FrameRateField(tex->m_fAnimRate);
        r->ref = ref;
        break;
    }
    case DVT_BOOL:
        if (ref) {
            SetVariable(index, DVT_BOOL, ref);
            SetBoolean(index, deflt == "true");
        } else {
            SetBoolean(index, var.ToBool());
        }
        break;
    case DVT_STRING:
        if (ref) {
            SetVariable(index, DVT_STRING, ref);
            SetString(index, deflt);
        } else {
            SetString(index, CStr(var.GetText()));
        }
        break;
    case DVT_UNNAMED_12:
        if (ref)
            SetVariable(index, DVT_UNNAMED_12, ref);
        break;
    default: break;
    }
}

namespace {

enum PropertyKind {
    PROPERTY_OTHER,
    PROPERTY_CASTSHADOW,
    PROPERTY_RECEIVESHADOW,
    PROPERTY_MIRROR,
    PROPERTY_DISTANCE,
    PROPERTY_SORT,
    PROPERTY_SORTBIAS,
    PROPERTY_CULL,
    PROPERTY_PASSMASK,
    PROPERTY_SURFPARM,
    PROPERTY_PHYSMATERIAL
};

// Which property a name is: by its first letter, then one or two whole
// comparisons.
PropertyKind KindOfProperty(const char* name)
{
    if (!name)
        return PROPERTY_OTHER;
    const auto is = [name](const char* text) { return TextEqualsInLine(name, text); };
    switch (name[0]) {
    case 'c': return is("castshadow") ? PROPERTY_CASTSHADOW : (is("cull") ? PROPERTY_CULL : PROPERTY_OTHER);
    case 'r': return is("receiveshadow") ? PROPERTY_RECEIVESHADOW : PROPERTY_OTHER;
    case 'm': return is("mirror") ? PROPERTY_MIRROR : PROPERTY_OTHER;
    case 'd': return is("distance") ? PROPERTY_DISTANCE : PROPERTY_OTHER;
    case 's':
        if (name[1] == 'u')
            return is("surfparm") ? PROPERTY_SURFPARM : PROPERTY_OTHER;
        return is("sort") ? PROPERTY_SORT : (is("sortbias") ? PROPERTY_SORTBIAS : PROPERTY_OTHER);
    case 'p':
        return is("passmask") ? PROPERTY_PASSMASK : (is("physmaterial") ? PROPERTY_PHYSMATERIAL : PROPERTY_OTHER);
    default: return PROPERTY_OTHER;
    }
}

} // namespace

void Material::SetPropertyFromSource(const MaterialVarDef& property, const MaterialSource::MatSrcVar& var)
{
    const PropertyKind kind = KindOfProperty(property.m_Name);
    const auto is = [kind](PropertyKind k) { return kind == k; };
    if (is(PROPERTY_CASTSHADOW) || is(PROPERTY_RECEIVESHADOW) || is(PROPERTY_MIRROR)) {
        const uint bit = is(PROPERTY_CASTSHADOW) ? MF_CASTSHADOW
                                                 : (is(PROPERTY_RECEIVESHADOW) ? MF_SHADOWRECEIVER : MF_MIRROR);
        if (IsText(var, "true"))
            m_iFlags |= bit;
        else
            m_iFlags &= ~bit;
    } else if (is(PROPERTY_DISTANCE)) {
        // A negative distance is the property's "infinity": never hidden.
        const long d = TextToLong(var);
        m_iMaxDistance = d < 0 || d > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(d);
    } else if (is(PROPERTY_SORT)) {
        int value = 0;
        if (!property.FindEnumInteger(var.GetText(), value))
            value = 0;
        m_iSortType = static_cast<uint>(value);
    } else if (is(PROPERTY_SORTBIAS)) {
        // The pipeline's sort keys hold -16..15.
        const long bias = TextToLong(var);
        m_iSortBias = static_cast<short>(bias < -16 ? -16 : (bias > 15 ? 15 : bias));
    } else if (is(PROPERTY_CULL)) {
        if (IsText(var, "none"))
            m_iFlags &= ~MF_CULLING;
        else if (IsText(var, "ccw"))
            m_iFlags |= MF_CULLING;
    } else if (is(PROPERTY_PASSMASK)) {
        const auto* flags = SourceVariableAs<MaterialSource::MatSrcVarFlags>(var);
        const struct {
            const char* flag;
            uint bit;
        } passes[] = {{"noambient", 4}, {"nolight", 6}, {"noenvironment", 7}};
        for (const auto& p : passes) {
            if (flags && flags->IsFlagSet(p.flag))
                m_iPassMask = static_cast<ushort>(m_iPassMask & ~(1u << p.bit));
            else
                m_iPassMask = static_cast<ushort>(m_iPassMask | (1u << p.bit));
        }
    } else if (is(PROPERTY_SURFPARM)) {
        const auto* flags = SourceVariableAs<MaterialSource::MatSrcVarFlags>(var);
        for (uint i = 0; flags && i < flags->GetNumFlags(); ++i) {
            int value = 0;
            if (property.FindEnumInteger(flags->GetFlag(i), value))
                m_iSurfParms |= static_cast<uint>(value);
        }
    } else if (is(PROPERTY_PHYSMATERIAL)) {
        // The physical materials are listed in lower case; the text may not be.
        for (const ParmEnum* const* e = property.m_pEnums; e && *e; ++e) {
            if ((*e)->name && qlr_strcmpi((*e)->name, var.GetText()) == 0) {
                m_iSurfParms = (m_iSurfParms & 0x00FFFFFFu) | (static_cast<uint>((*e)->value.i) << 24);
                break;
            }
        }
    }
}

bool Material::Update(const MaterialSource* source)
{
    MaterialSystem* system = m_pSystem;
    if (system)
        system->Lock();
    Material* root = GetRoot();
    const int loadCount = root->m_iLoadCount.load();
    if (loadCount) {
        root->m_iLoadCount = 1;
        root->Unload();
    }
    MaterialUpdateStaging staging;
    MaterialUpdateStaging* outer = t_pMaterialUpdateStaging;
    root->FreeVariables(&staging.reuse, &staging.reuseSize);
    root->InitDefaults();
    const uint numSlots = root->m_pClass ? root->m_pClass->GetNumVariables() : 0;
    if (numSlots) {
        // Room for the table and, generously, every record the source can set.
        uint need = 1024 + numSlots * 8u;
        if (source) {
            need += source->GetNumVariables() * 96u + source->GetNumDeformFuncs() * 96u;
            for (uint i = 0; i < source->GetNumVariables(); ++i) {
                const MaterialSource::MatSrcVar* var = source->GetVariable(i);
                if (var && var->GetType() == DVT_TEXTURE)
                    need += static_cast<const MaterialSource::MatSrcVarTexture*>(var)->GetNumTextures() * 16u;
            }
        }
        if (system && system->m_pUpdateScratch && system->m_iUpdateScratchSize < need) {
            MemoryManager::Free(system->m_pUpdateScratch);
            system->m_pUpdateScratch = nullptr;
            system->m_iUpdateScratchSize = 0;
        }
        if (system && !system->m_pUpdateScratch) {
            const uint capacity = need < 16384 ? 16384 : need;
            system->m_pUpdateScratch = static_cast<uchar*>(MemoryManager::Alloc(capacity));
            system->m_iUpdateScratchSize = system->m_pUpdateScratch ? capacity : 0;
        }
        if (system && system->m_pUpdateScratch) {
            staging.owner = root;
            staging.buffer = system->m_pUpdateScratch;
            staging.capacity = system->m_iUpdateScratchSize;
            system->m_pUpdateScratch = nullptr;
            system->m_iUpdateScratchSize = 0;
            t_pMaterialUpdateStaging = &staging;
        }
        root->AllocVariables(numSlots);
    }

    const uint numVars = source ? source->GetNumVariables() : 0;
    for (uint i = 0; i < numVars; ++i) {
        const MaterialSource::MatSrcVar* var = source->GetVariable(i);
        if (!var || !var->GetName())
            continue;
        if (root->m_pClass) {
            const uint index = root->m_pClass->GetVariableIndex(CStr(var->GetName()), var->m_iSlotHint);
            const MaterialVarDef* def = index != 0xFFFFFFFFu ? root->m_pClass->GetVariableDef(index) : nullptr;
            if (def) {
                root->SetFromSource(index, *def, *var);
                continue;
            }
        }
        if (system)
            if (const MaterialVarDef* property = system->FindProperty(CStr(var->GetName())))
                root->SetPropertyFromSource(*property, *var);
    }

    const uint numFuncs = source ? source->GetNumDeformFuncs() : 0;
    if (numFuncs) {
        const uint bytes = numFuncs * static_cast<uint>(sizeof(CFunc));
        void* stagedFuncs = StageMaterialBytes(root, bytes);
        auto* funcs = static_cast<CFunc*>(stagedFuncs ? stagedFuncs : MemoryManager::Alloc(bytes));
        if (funcs) {
            std::memset(static_cast<void*>(funcs), 0, bytes);
            root->m_pDeforms = funcs;
            root->m_iNumDeforms = numFuncs;
            for (uint d = 0; d < numFuncs; ++d) {
                const MaterialSource::DeformFunc* src = source->GetDeformFuncs(d);
                CFunc& f = funcs[d];
                f.type = src->type;
                root->m_iFlags |= f.type >= 1 && f.type <= 3 ? MF_VERTEXPROCESSING : MF_NEEDTMAT;
                const uint n = src->numParms < 4 ? src->numParms : 4;
                for (uint p = 0; p < n; ++p) {
                    void* mem = StageMaterialBytes(root, sizeof(FuncParm));
                    if (!mem)
                        mem = SmallBlockNew(sizeof(FuncParm), nullptr, 0);
                    if (!mem)
                        continue;
                    auto* parm = new (mem) FuncParm();
                    const MaterialSource::MatSrcVar& sp = src->parms[p];
                    parm->ref = sp.GetReference().variable;
                    parm->value = parm->ref ? 0.0f : sp.ToFloat();
                    f.parms[p] = parm;
                }
                // A scale about the centre (0, 0) is a plain scale.
                if (f.type == 6 || f.type == 10) {
                    const auto zero = [](const FuncParm* parm) { return !parm || (!parm->ref && parm->value == 0.0f); };
                    if (zero(f.parms[0]) && zero(f.parms[1]))
                        f.type += 1;
                }
                FixTCRows(f);
            }
        }
    }

    root->Finalize();
    t_pMaterialUpdateStaging = outer;
    if (staging.buffer) {
        // Unpacked (no memory for the block): the scratch buffer stays with
        // the material as its block; else it waits for the next update.
        const bool kept = root->m_pVariables == reinterpret_cast<MaterialVar**>(staging.buffer);
        if (!kept && !system->m_pUpdateScratch) {
            system->m_pUpdateScratch = staging.buffer;
            system->m_iUpdateScratchSize = staging.capacity;
        } else if (!kept) {
            MemoryManager::Free(staging.buffer);
        }
    }
    if (staging.reuse)
        MemoryManager::Free(staging.reuse);
    if (loadCount) {
        root->Load();
        root->m_iLoadCount = loadCount;
    }
    if (system)
        system->Unlock();
    return true;
}

} // namespace qlr
