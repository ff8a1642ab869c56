// Material classes: the shader families materials are drawn with. The
// pipeline drives a class through its per-pass protocol for every entry of
// a set: OnSet once for a run of entries, SetModel per object, BeginPass
// per material set-up, RenderPass per mesh, or BeginInstanced and
// RenderInstances for a batch of objects sharing one mesh, then OnUnset.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "qlr_api.h"

namespace qlr {

class Material;
class MaterialSystem;
class ModelContext;
class Pipeline;
class TiXmlElement;
class IndexBuffer;
class VertexBuffer;

// Pass types handed to every material-class operation.
enum PassType : uint {
    PASS_DEPTH = 1,
    PASS_SHADOW = 2,
    PASS_SHADOWOMNI = 3,
    PASS_AMBIENT = 4,
    PASS_AMBIENTDEPTH = 5,
    PASS_DIFFUSESPECULAR = 6,
    PASS_ENVIRONMENT = 7,
};

// The shared drawing record a material draws a mesh from.
struct IMesh {
    ushort primitiveType;
    ushort vertexStride;
    IndexBuffer* indexBuffer;
    VertexBuffer* vertexBuffer;
    uint instanceStreamOffset;
    uint streamOffset;
    int baseVertex;
    int startIndex;
    int vertexCount;
    int primitiveCount;
    ushort firstMatrix;
    uchar matrixCount;
    uchar weightsPerVertex;
};

class QLR_API MaterialClass {
public:
    QLR_MEMORY_OPERATORS
    explicit MaterialClass(MaterialSystem* system) : m_pSystem(system) {}
    virtual ~MaterialClass() = default;

    virtual const char* GetName() const = 0;
    // Abstract classes draw nothing; their materials keep sort ID 0.
    virtual bool IsAbstract() const { return false; }
    // 0 accepts the class; anything else refuses it.
    virtual int OnInit(TiXmlElement*) { return 0; }
    virtual void OnChangeSettings(TiXmlElement*) {}
    virtual void OnReloadShaders() {}
    virtual void BeginFrame() { m_pContext = nullptr; }
    virtual void EndFrame() { m_pContext = nullptr; }

    virtual void OnSet(Pipeline*, PassType) {}
    virtual void OnUnset(Pipeline*, PassType) {}
    virtual void SetModel(Pipeline*, PassType, ModelContext* object) { m_pContext = object; }
    virtual void BeginPass(Pipeline*, PassType, Material*, void*) {}
    virtual void RenderPass(Pipeline*, PassType, Material*, IMesh*, void*) {}
    virtual void BeginInstanced(Pipeline*, PassType, ModelContext*, Material*, IMesh*, void*) {}
    virtual void RenderInstances(Pipeline*, PassType, IMesh*, ModelContext**, uint) {}

    MaterialSystem* GetMaterialSystem() const { return m_pSystem; }
    ModelContext* GetContext() const { return m_pContext; }

protected:
    MaterialSystem* m_pSystem;
    ModelContext* m_pContext = nullptr;
};

} // namespace qlr
