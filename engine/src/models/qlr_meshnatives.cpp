// The run-time mesh natives. A model made here joins the resource manager
// (without a name), so the object natives take it like any other visual
// object and releasing its last reference frees it; a model handle (the
// model's serial, never its address) is resolved against the objects the
// manager holds, so a stale or made-up value does nothing, even where a new
// model lies in the memory of one that went. Every array is checked against what the native reads
// from it: a short one makes the native do nothing (and give null).
// Meshes are written in the finest level, where a model built here has its
// only level.
#include "models/qlr_meshnatives.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "models/qlr_meshobject.h"
#include "resources/qlr_resourcemanager.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_entity.h"

namespace qlr {

using namespace scriptlib;

namespace {

// What one mesh of a model may hold: its vertex count is 16 bits wide and
// files give at most 65535 triangles.
constexpr uint MAX_VERTICES = 0xFFFF;
constexpr uint MAX_INDICES = 3 * 0xFFFF;
// The main-memory bytes a built vertex and index take (position, texture
// coordinates, tangent space, normal; one 16-bit index); a model's total
// must stay within what the memory statistics count.
constexpr uint64_t VERTEX_BYTES = 16 + 4 + 12 + 4;
constexpr uint64_t INDEX_BYTES = 2;
constexpr uint64_t MAX_MODEL_BYTES = 0x7FFFFFFF;

// The elements of an array argument of the kind given, when it holds at
// least count of them; else null.
void* ArrayOf(IVariable** args, uint index, uint kind, uint64_t count)
{
    const Variable* declared = ParmDef(index);
    if (!args[index]->p || !declared || !declared->IsPtr() || declared->kind != kind ||
        declared->ArraySize() < count)
        return nullptr;
    return args[index]->p;
}

// Floats behind a vector or float array argument, when it holds count.
const float* FloatsOf(IVariable** args, uint index, uint64_t count)
{
    const Variable* declared = ParmDef(index);
    if (!declared || declared->kind == VT_VECTOR)
        return static_cast<const float*>(ArrayOf(args, index, VT_VECTOR, count));
    return static_cast<const float*>(ArrayOf(args, index, VT_FLOAT, count));
}

// The finest level's mesh of a model, when the level is loaded and has it.
MeshLOD* LevelWith(MeshObject* model, int surface)
{
    if (!model || model->GetNumLODs() == 0)
        return nullptr;
    MeshLOD* lod = model->GetLOD(0);
    if (!lod->IsLoaded() || static_cast<uint>(surface) >= lod->GetNumMeshes())
        return nullptr;
    return lod;
}

MeshObject* ModelOf(VObject* object)
{
    return object && object->HasType(TYPEID_MESHOBJECT) ? static_cast<MeshObject*>(object) : nullptr;
}

// A coordinate in 10 fraction bits, kept to its low 16 bits as the card
// takes it (a whole number of 64 repeats drops away); NaN is 0 and values
// past 32 bits stop at their limit.
short TexCoordOf(float value)
{
    const double scaled = static_cast<double>(value) * 1024.0;
    if (std::isnan(scaled))
        return 0;
    const int64_t whole = scaled >= 2147483647.0    ? INT32_MAX
                          : scaled <= -2147483648.0 ? INT32_MIN
                                                    : static_cast<int64_t>(scaled);
    return static_cast<short>(static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFFu));
}

// A model of `surfaces` meshes; null when an array is shorter than that, a
// count is out of range or a material cannot be had.
void Native_CreateXOB(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    const int surfaces = args[0]->i;
    if (surfaces < 0 || !g_pResources)
        return;
    const auto n = static_cast<uint>(surfaces);
    const auto* vertexCounts = static_cast<const int*>(ArrayOf(args, 1, VT_INT, n));
    const auto* indexCounts = static_cast<const int*>(ArrayOf(args, 2, VT_INT, n));
    const auto* materials = static_cast<const IVariable*>(ArrayOf(args, 3, VT_STRING, n));
    if (!vertexCounts || !indexCounts || !materials)
        return;
    std::vector<uint> vertices(n), indices(n);
    std::vector<const char*> names(n);
    uint64_t bytes = 0;
    for (uint i = 0; i < n; ++i) {
        if (vertexCounts[i] < 0 || static_cast<uint>(vertexCounts[i]) > MAX_VERTICES || indexCounts[i] < 0 ||
            static_cast<uint>(indexCounts[i]) > MAX_INDICES || !materials[i].GetString())
            return;
        vertices[i] = static_cast<uint>(vertexCounts[i]);
        indices[i] = static_cast<uint>(indexCounts[i]);
        names[i] = materials[i].GetString();
        bytes += VERTEX_BYTES * vertices[i] + INDEX_BYTES * indices[i];
    }
    if (bytes > MAX_MODEL_BYTES)
        return;
    auto* model = new MeshObject();
    if (!model->Create(n, vertices.data(), indices.data(), names.data(), 1) || !g_pResources->AddVObject(model)) {
        model->Release(true);
        return;
    }
    if (result)
        result->value.SetPtr(model->GetScriptHandle());
}

// Positions (and, where the mesh has them, texture coordinates) of every
// vertex of one mesh of the entity's model, then its normals, tangents and
// bounds. A null or deleted entity does nothing.
void Native_UpdateVertsEx(IVariable** args, Variable*)
{
    auto* entity = static_cast<Entity*>(static_cast<Instance*>(args[0]->p));
    if (!entity || entity->IsDeleted() || !entity->GetInstance())
        return;
    MeshObject* model = ModelOf(entity->GetVObject());
    const int surface = args[1]->i;
    MeshLOD* lod = LevelWith(model, surface);
    if (!lod)
        return;
    const auto mesh = static_cast<uint>(surface);
    const XMesh& m = lod->GetMesh(mesh);
    const uint count = m.vertices;
    const float* positions = FloatsOf(args, 2, 3ull * count);
    const float* coordinates = m.texCoords ? FloatsOf(args, 3, 2ull * count) : nullptr;
    if (!positions || (m.texCoords && !coordinates))
        return;
    XPosition* p = model->LockMeshPositionBuffer(0, mesh, 0, count, false);
    if (!p)
        return;
    for (uint v = 0; v < count; ++v) {
        p[v].x = positions[3 * v];
        p[v].y = positions[3 * v + 1];
        p[v].z = positions[3 * v + 2];
    }
    lod->UnlockMeshPositionBuffer(mesh);
    if (coordinates) {
        XTexCoord* t = lod->LockMeshTexCoordBuffer(mesh, 0, count, false);
        const uint sets = m.texCoordSets ? m.texCoordSets : 1u;
        for (uint v = 0; t && v < count; ++v) {
            t[v * sets].u = TexCoordOf(coordinates[2 * v]);
            t[v * sets].v = TexCoordOf(coordinates[2 * v + 1]);
        }
        if (t)
            lod->UnlockMeshTexCoordBuffer(mesh);
    }
    lod->UpdateMeshNormals(mesh);
    lod->UpdateMeshTangents(mesh);
    model->UpdateBoundBox(entity);
}

// Three indices per triangle of one mesh of a model the resource manager
// holds, each the low 16 bits of its int. Every index must name a vertex
// of the mesh (the traces and normals read the vertices through them): a
// list with one that does not changes nothing and raises "Wrong parameter
// value".
void Native_UpdateIndices(IVariable** args, Variable*)
{
    VObjectResource* held = g_pResources ? g_pResources->FindHeldVObject(args[0]->p) : nullptr;
    MeshObject* model = held && held->HasType(TYPEID_MESHOBJECT) ? static_cast<MeshObject*>(held) : nullptr;
    const int surface = args[1]->i;
    MeshLOD* lod = LevelWith(model, surface);
    if (!lod)
        return;
    const auto mesh = static_cast<uint>(surface);
    const uint count = 3 * lod->GetMeshNumFaces(mesh);
    const auto* values = static_cast<const int*>(ArrayOf(args, 2, VT_INT, count));
    if (!values)
        return;
    const uint vertices = lod->GetMesh(mesh).vertices;
    for (uint i = 0; i < count; ++i) {
        if ((static_cast<uint>(values[i]) & 0xFFFFu) >= vertices) {
            Error(ScriptContext::RTE_WrongParameterValue);
            return;
        }
    }
    ushort* out = lod->LockMeshIndexBuffer(mesh, 0, count, false);
    if (!out)
        return;
    for (uint i = 0; i < count; ++i)
        out[i] = static_cast<ushort>(static_cast<uint>(values[i]) & 0xFFFFu);
    lod->UnlockMeshIndexBuffer(mesh);
}

} // namespace

void BindMeshNatives(QuellarScriptContext* context)
{
    BindRaw(context, "CreateXOB", Native_CreateXOB, HandleArg, {IntArg, IntsArg, IntsArg, StringArrayArg});
    BindRaw(context, "UpdateVertsEx", Native_UpdateVertsEx, VoidResult, {InstanceArg, IntArg, FloatsArg, FloatsArg});
    BindRaw(context, "UpdateIndices", Native_UpdateIndices, VoidResult, {HandleArg, IntArg, IntsArg});
}

namespace {

// Entered when the library loads; every load of the context's scripts
// runs it.
[[maybe_unused]] const bool g_bMeshNativesEntered = [] {
    QuellarScriptContext::AddNativeBinder(BindMeshNatives);
    return true;
}();

} // namespace

} // namespace qlr
