// A model made of the given nodes and one wooden quad, written in the
// engine's model format and loaded as a mesh object under the name: the
// bones a part's test looks up. Null when the model does not load.
#pragma once
#include "common/qlr_stream.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"

inline qlr::MeshObject* LoadNodeModel(xob6::Model m, const char* name)
{
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(m, "wood"));
    m.lods.push_back(lod);
    const xob6::Bytes bytes = xob6::Write(m);
    qlr::CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    auto* mesh = new qlr::MeshObject();
    mesh->SetName(name);
    if (!mesh->Load(&stream)) {
        mesh->Release();
        return nullptr;
    }
    return mesh;
}
