// The strategic map's dynamic geometry: the visual object under its lines,
// rings, arcs, masks and grids. It owns a material (loaded while held), one
// dynamic vertex buffer and an optional dynamic index buffer, and the counts
// of the geometry they hold, and draws them in the ambient pass once a
// subclass has built something (the draw flag). Vertices are 32 bytes:
// position, a second vector in the normal slot, texture coordinates. When the
// device recreated a buffer since it was filled (a new resource ID), the next
// draw builds the geometry again first.
#pragma once

#include <cstdint>
#include <string>

#include "math/qlr_vector.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_worldvisual.h"

namespace qlr {
class Entity;
class IndexBuffer;
class Material;
class VertexBuffer;
} // namespace qlr

namespace strategymap {

class VStrategyObject : public qlr::VObject, public qlr::WorldVisual {
public:
    struct Vertex {
        qlr::Vector3 position;
        qlr::Vector3 normal;
        float u;
        float v;
    };
    static constexpr std::uint32_t VertexStride = 32;
    static constexpr std::uint32_t LineList = 2;
    static constexpr std::uint32_t TriangleList = 4;
    static constexpr std::uint32_t TriangleStrip = 5;
    // Dynamic and write-only.
    static constexpr std::uint32_t BufferUsage = 0x208;
    static constexpr std::uint32_t IndexFormat16 = 101;
    static constexpr std::uint32_t DiscardLock = 0x2000;
    // The material variant the meshes draw with (vertex processing).
    static constexpr std::uint32_t MaterialFlags = 0x1000;
    static constexpr std::uint32_t InstanceFlags = 0x800001;
    static constexpr const char* BufferName = "VStrategyObject";

    // What is drawn: the vertex count and the primitive count.
    struct Geometry {
        std::uint32_t vertexCount = 0;
        std::uint32_t primitiveCount = 0;
    };

    // The material of that name (its vertex-processing variant) from the
    // material system, loaded while held; none without a system or such a
    // material.
    explicit VStrategyObject(const char* materialName);
    ~VStrategyObject() override;
    VStrategyObject(const VStrategyObject&) = delete;
    VStrategyObject& operator=(const VStrategyObject&) = delete;

    // Back to nothing drawn: no counts, the draw flag clear, the box
    // (-1, -1, -32)..(1, 1, 32).
    void Init();

    // Builds again from the stored parameters, forced.
    virtual void Rebuild() = 0;
    // New parameters (their meaning is the subclass's) for the entity that
    // shows the object (may be null); builds only when they changed.
    virtual void Set(qlr::Entity* entity, float a, float b, float c) = 0;

    // Makes the buffers hold that many vertices and indices: a buffer of
    // another size goes, a missing one is made (the index buffer only for
    // a count above 0), and their IDs are noted. False when a buffer asked
    // for is not there (no renderer, or the device refused it).
    bool SetBufferSizes(std::uint32_t vertexCount, std::uint32_t indexCount);
    // Fills each buffer given with data through a discarding lock; false
    // when a lock is refused.
    static bool UploadGeometry(qlr::VertexBuffer* vertexBuffer, const void* vertices, std::uint32_t vertexCount,
                               qlr::IndexBuffer* indexBuffer, const std::uint16_t* indices,
                               std::uint32_t indexCount);

    // The engine's instance, with the instance flags above.
    qlr::VObjectInstance* AllocInstance(qlr::VObjectOwner* owner, qlr::CStr name) override;
    // Nothing without the draw flag. A buffer the device recreated since it
    // was filled has the geometry built again first; then one object with
    // one mesh of the geometry goes into the ambient set. False when nothing
    // was filed.
    bool Render(const qlr::TVisibleEntity& entry, qlr::Pipeline* pipeline) override;
    // The world draws a run of visible entities of one object at a time:
    // each one in the view, as Render draws it.
    bool RenderGroup(qlr::TVisibleEntity* entries, qlr::uint first, qlr::VisibleGroup* group,
                     qlr::Pipeline* pipeline) override;

    qlr::Material* GetDrawMaterial() const { return m_material; }
    std::uint32_t GetPrimitiveType() const { return m_primitiveType; }
    qlr::VertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
    qlr::IndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }
    const Geometry& GetGeometryRecord() const { return m_geometry; }
    bool IsDrawn() const { return m_draw; }

protected:
    static void GrowBox(qlr::AAB& box, const qlr::Vector3& point) { box.ExtendByPoints(&point, 1, sizeof point); }
    // Sets the box and a radius of half its diagonal, and dirties the entity.
    void FinishBuild(qlr::Entity* entity, const qlr::AAB& box);
    void FinishBuild(qlr::Entity* entity, const qlr::AAB& box, float radius);

    std::uint32_t m_primitiveType = TriangleList;
    Geometry m_geometry;
    bool m_draw = false;

private:
    void ReleaseBuffers();

    qlr::Material* m_material = nullptr;
    qlr::IndexBuffer* m_indexBuffer = nullptr;
    qlr::VertexBuffer* m_vertexBuffer = nullptr;
    // The IDs the buffers had when they were last sized; -1 for none.
    std::int64_t m_indexBufferId = -1;
    std::int64_t m_vertexBufferId = -1;
};

static_assert(sizeof(VStrategyObject::Vertex) == VStrategyObject::VertexStride);

} // namespace strategymap
