// The visual object of a path line on the strategic map: a triangle strip
// built from strip records, two records to a quad, the quads joined by
// repeated indices. Its own buffers are made anew on every upload.
#pragma once

#include <cstdint>

#include "resources/qlr_vobject.h"
#include "world/qlr_worldvisual.h"

namespace qlr {
class IndexBuffer;
class Material;
class VertexBuffer;
} // namespace qlr

namespace strategymap {

struct StripRecord;

class VObjectPath : public qlr::VObject, public qlr::WorldVisual {
public:
    static constexpr const char* BufferName = "VObjectPath";

    // The material of that name (its vertex-processing variant), loaded
    // while held; the box (-32, -32, -32)..(32, 32, 32); no buffers.
    explicit VObjectPath(const char* materialName);
    ~VObjectPath() override;
    VObjectPath(const VObjectPath&) = delete;
    VObjectPath& operator=(const VObjectPath&) = delete;

    // Replaces the geometry by that of the records: buffers made for them,
    // indices for each whole pair of records, two vertices a record, and the
    // box around the records' corners. False when the device refused a
    // buffer or a lock (then nothing is drawn until the next upload).
    bool Upload(const StripRecord* records, std::uint32_t count);

    // The engine's instance, with instance flags 0x800001.
    qlr::VObjectInstance* AllocInstance(qlr::VObjectOwner* owner, qlr::CStr name) override;
    // Nothing without a quad to draw or when the pipeline refuses the
    // object; else one strip mesh into the ambient set.
    bool Render(const qlr::TVisibleEntity& entry, qlr::Pipeline* pipeline) override;
    // The world draws a run of visible entities of one object at a time:
    // each one in the view, as Render draws it.
    bool RenderGroup(qlr::TVisibleEntity* entries, qlr::uint first, qlr::VisibleGroup* group,
                     qlr::Pipeline* pipeline) override;

    std::uint32_t GetRecordCount() const { return m_recordCount; }
    std::uint32_t GetIndexCount() const { return m_indexCount; }
    qlr::VertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
    qlr::IndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }
    qlr::Material* GetDrawMaterial() const { return m_material; }

private:
    void ReleaseBuffers();

    qlr::Material* m_material = nullptr;
    qlr::IndexBuffer* m_indexBuffer = nullptr;
    qlr::VertexBuffer* m_vertexBuffer = nullptr;
    std::uint32_t m_recordCount = 0;
    std::uint32_t m_indexCount = 0;
};

} // namespace strategymap
