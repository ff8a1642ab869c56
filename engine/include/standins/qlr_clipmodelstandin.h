// Stand-in: a box-shaped visual object whose collision answers are set by
// its user: the results of ClipMovement and ClipBox (0 not handled, 1 hit,
// 2 no hit; a hit writes the set fraction into the trace) and the partial
// occlusion TraceOccluders answers. It counts the calls. The two clips fill
// a world trace record, so the world defines them. Mesh models answer for
// real (their bone boxes and occlusion volumes); this stays for tests that
// need a box model with scripted answers, ClipBox among them.
//
// It draws as its box: CreateMesh builds the box in device buffers in the
// vertex layout of the lit surface classes (position as three floats;
// normal, tangent and binormal as four unsigned normalised bytes each; one
// texture pair of two shorts: 28 bytes a vertex) and RenderGroup, which the
// world defines beside its render pass, files for every entity of a visible
// group an object and one indexed triangle-list mesh of the material.
#pragma once
#include "resources/qlr_vobject.h"

namespace qlr {

class IndexBuffer;
class Material;
class Renderer;
class VertexBuffer;

class QLR_API ClipModelStandIn : public VObject {
public:
    static constexpr uint VERTEX_STRIDE = 28;
    static constexpr uint NUM_VERTICES = 24;
    static constexpr uint NUM_INDICES = 36;

    explicit ClipModelStandIn(const AAB& box)
    {
        SetBoundingBox(box, (box.max - box.min).Length() * 0.5f);
    }
    ~ClipModelStandIn() override;
    ClipModelStandIn(const ClipModelStandIn&) = delete;
    ClipModelStandIn& operator=(const ClipModelStandIn&) = delete;

    int ClipMovement(Entity*, BaseTrace* trace) override;
    int ClipBox(Entity*, BaseTrace* trace) override;
    float TraceOccluders(Entity*, const Vector3&, const Vector3&, float) override
    {
        ++m_iOccluderCalls;
        return m_fOcclusion;
    }

    // Builds the box's buffers on the renderer and takes the material its
    // meshes are drawn with (the caller keeps the material alive). False,
    // with nothing kept, when a buffer cannot be made or filled.
    bool CreateMesh(Renderer* renderer, Material* material);
    void ReleaseMesh();
    // Files an object and the box mesh per entry of the group (the ambient
    // set); false when it has no mesh or the pipeline's pools ran out.
    bool RenderGroup(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline) override;
    VertexBuffer* GetVertexBuffer() const { return m_pVertices; }
    IndexBuffer* GetIndexBuffer() const { return m_pIndices; }
    Material* GetMeshMaterial() const { return m_pMaterial; }

    int m_iMoveResult = 0;
    int m_iBoxResult = 0;
    float m_fHitFraction = 0.5f;
    float m_fOcclusion = 0.0f;
    uint m_iMoveCalls = 0;
    uint m_iBoxCalls = 0;
    uint m_iOccluderCalls = 0;
    // Entities filed by RenderGroup since creation.
    uint m_iFiled = 0;

private:
    VertexBuffer* m_pVertices = nullptr;
    IndexBuffer* m_pIndices = nullptr;
    Material* m_pMaterial = nullptr;
};

} // namespace qlr
