// Debug shapes: simple coloured geometry (boxes, points, lines, pyramids,
// diamonds, spheres, cylinders, capsules, planes, polygons, convex hulls of
// planes, triangle meshes) that the engine, the game and scripts place in a
// world to show positions, volumes, paths and hits. A Shape is a script
// instance of the class "Shape"; a ShapeCollection owns the shapes of one
// world, draws them when the pipeline asks and removes one-frame shapes.
// Main thread only.
//
// Scripts may keep a shape after it was destroyed (by its "Destroy", a
// "delete", the flush of one-frame shapes or the end of its collection),
// and the interpreter reads the class of a method's object before any
// native runs: the memory of a shape destroyed that way is therefore not
// given back while the process runs but kept, retired, for a shape made
// once no script names the retired one any more (so that a kept handle
// never reaches the new shape). FromInstance tells live shapes from
// anything else a script hands in.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "math/qlr_matrix.h"
#include "math/qlr_viewfrustum.h"
#include "script/qlr_instance.h"
#include "world/qlr_shapemesh.h"
#include "world/qlr_winding.h"

namespace qlr {

class Class;
class IndexBuffer;
class ShapeCollection;
class VertexBuffer;
class MatEngineCommon;

// Shape flags. The named ones are the scripts' "SS_" constants.
enum ShapeFlags : uint {
    SS_NOZBUFFER = 0x1, // no depth test
    SS_NOZWRITE = 0x2,  // depth test without depth writes
    SS_NOZUPDATE = 0x2,
    SS_WIREFRAME = 0x4,   // outline only; the creation colour is the outline colour
    SS_TRANSP = 0x8,      // alpha blending in the filled pass
    SS_DOUBLESIDE = 0x10, // no face culling in the filled pass
    SS_ONCE = 0x20,       // removed by the next FlushShapes; dynamic GPU buffers
    SS_NOOUTLINE = 0x40,  // no outline pass
    SS_FLIPCULL = 0x80,   // faces wound the other way
    SS_NOCULL = 0x100,    // no view-frustum test
    SS_VISIBLE = 0x200,   // drawn at all
    SS_ADDITIVE = 0x400,  // with SS_TRANSP: additive blending
    SS_NOCOLLECTION = 1u << 20, // at creation: in no collection
    SS_SHAREDGEOMETRY = 1u << 30, // the geometry belongs to another shape
    SS_IDENTITY = 1u << 31,       // the matrix is the identity
};

enum ShapeKind : int {
    SHAPEKIND_NONE = 0,
    SHAPEKIND_BOX = 1,       // drawn from the bounding box
    SHAPEKIND_LINES = 2,     // line strips
    SHAPEKIND_TRIANGLES = 6, // triangle lists
    SHAPEKIND_POLYGONS = 7,  // convex polygons
    SHAPEKIND_MESH = 8,      // an indexed GPU mesh
};

class QLR_API Shape : public Instance {
public:
    QLR_SMALLBLOCK_OPERATORS

    // The script class "Shape"; null when the scripts have none.
    static Class* m_pcType;

    Shape();
    // A shape owns its geometry (unless shared): copies would free it twice.
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    // Leaves the collection, then frees the geometry (unless shared).
    ~Shape() override;

    // The live shape at that address, or null for a destroyed shape or
    // anything that is not a shape.
    static Shape* FromInstance(const Instance* instance);

    // Creators. Each takes a colour, the flags and a collection last (null:
    // the current collection); the colour is the outline colour with
    // SS_WIREFRAME, else the fill colour, unless said otherwise. Null when
    // the shape cannot be made.
    static Shape* Create(Shape* source, uint flags);
    static Shape* CreateBox(const Vector3& min, const Vector3& max, uint color, uint flags,
                            ShapeCollection* collection = nullptr);
    static Shape* CreatePoint(const Vector3& centre, float size, uint color, uint flags,
                              ShapeCollection* collection = nullptr);
    static Shape* CreateLine(const Vector3& a, const Vector3& b, uint color, uint flags,
                             ShapeCollection* collection = nullptr);
    static Shape* CreateLine(const Vector2& a, const Vector2& b, uint color, uint flags,
                             ShapeCollection* collection = nullptr);
    // A line strip; null for more than 65,535 points.
    static Shape* CreateLines(const Vector3* points, uint count, uint color, uint flags,
                              ShapeCollection* collection = nullptr);
    static Shape* CreatePyramid(const Vector3& min, const Vector3& max, uint color, uint flags,
                                ShapeCollection* collection = nullptr);
    static Shape* CreateDiamond(const Vector3& min, const Vector3& max, uint color, uint flags,
                                ShapeCollection* collection = nullptr);
    static Shape* CreateMesh(const Vector3* points, uint triangles, uint color, uint flags,
                             ShapeCollection* collection = nullptr);
    // The colour is always the fill colour.
    static Shape* CreatePolygon(const Vector3* points, uint count, uint color, uint flags,
                                ShapeCollection* collection = nullptr);
    static Shape* CreatePlane(const Vector3& point, const Vector3& normal, float size, uint color, uint flags,
                              ShapeCollection* collection = nullptr);
    // One face per plane (normal, distance), read with a byte stride.
    static Shape* CreateConvex(const Vector4* planes, uint stride, uint count, uint color, uint flags,
                               ShapeCollection* collection = nullptr);
    static Shape* CreateSphere(const Vector3& centre, float radius, uint color, uint flags,
                               ShapeCollection* collection = nullptr);
    static Shape* CreateCylinder(const Vector3& centre, float radius, float height, uint color, uint flags,
                                 ShapeCollection* collection = nullptr);
    static Shape* CreateCapsule(const Vector3& centre, float radius, float height, uint color, uint flags,
                                ShapeCollection* collection = nullptr);
    static Shape* CreateIndexedMesh(const void* points, uint pointCount, uint pointStride,
                                    const unsigned short* indices, uint triangles, uint indexStride, float scale,
                                    uint color, uint flags, ShapeCollection* collection = nullptr);
    // An empty shape; flag bit 20 keeps it out of any collection.
    static Shape* Create(uint flags, ShapeCollection* collection = nullptr);

    // Appends a triangle list (kind 6) and grows the bounding box; false
    // (nothing added) for more than 65,535 points.
    bool AddMesh(const Vector3* points, uint triangles);
    // Appends a convex polygon (kind 7); false as for AddMesh.
    bool AddPolygon(const Vector3* points, uint count);

    void SetColor(uint color) { m_iColor = color; }
    void SetOutlineColor(uint color) { m_iOutlineColor = color; }
    void SetFColor(const FColor& color) { m_iColor = PackColor(color); }
    void SetOutlineFColor(const FColor& color) { m_iOutlineColor = PackColor(color); }
    // Only the low 24 bits are touched.
    void SetFlags(uint flags) { m_iFlags |= flags & 0xFFFFFFu; }
    void ClearFlags(uint flags) { m_iFlags &= ~(flags & 0xFFFFFFu); }
    // Sets SS_IDENTITY exactly when the matrix is the identity.
    void SetMatrix(const Matrix43& m);
    Matrix43 GetMatrix() const;
    const AAB& GetAABB() const { return m_BBox; }
    // Destroys the shape (its memory is kept, see the file comment);
    // nothing for null or a shape already destroyed.
    static void Destroy(Shape* shape);
    void Destroy() { Destroy(this); }
    // A script's "delete" destroys the shape as Destroy does: the shape's
    // memory is not the script context's.
    void Delete() override { Destroy(this); }
    // Orders by kind, then flags, then fill colour (both unsigned).
    int Compare(const Shape& other) const;
    static Class* Type() { return m_pcType; }

    uint GetFlags() const { return m_iFlags; }
    int GetKind() const { return m_iKind; }
    uint GetColor() const { return m_iColor; }
    uint GetOutlineColor() const { return m_iOutlineColor; }
    ShapeCollection* GetCollection() const { return m_pCollection; }
    int GetSlot() const { return m_iSlot; }
    const Winding* GetWindings() const { return m_iKind == SHAPEKIND_MESH ? nullptr : m_pWindings; }
    const ShapeMesh* GetMesh() const { return m_iKind == SHAPEKIND_MESH ? m_pMesh : nullptr; }
    const float* GetMatrixRows() const { return &m_Matrix[0][0]; }

    // Draws the shape filled or as its outline.
    void Render(bool outline) const;

    static uint PackColor(const FColor& c);

protected:
    friend class ShapeCollection;
    // A shape from the small-block allocator in the collection (none with
    // bit 20), with the flags OR-ed in but bit 20 and bits 24 to 31.
    static Shape* Create(uint flags, ShapeCollection* collection, bool);
    void Insert(Winding* winding);
    void FreeGeometry();
    static Shape* CreateMeshShape(uint vertexCount, uint indexCount, uint color, uint flags,
                                  ShapeCollection* collection, float** vertices, unsigned short** indices);
    static Shape* CreateRoundMesh(const Vector3& centre, float radius, float height, uint color, uint flags,
                                  ShapeCollection* collection, bool capsule);
    void SetCreationColor(uint color);

    AAB m_BBox;
    uint m_iFlags;
    int m_iKind;
    float m_Matrix[3][4]; // rows: the rotation columns and the translation of a Matrix43
    union {
        Winding* m_pWindings;
        ShapeMesh* m_pMesh;
    };
    uint m_iColor;
    uint m_iOutlineColor;
    ShapeCollection* m_pCollection;
    int m_iSlot;
    bool m_bRetired = false;
};

class QLR_API ShapeCollection {
public:
    QLR_MEMORY_OPERATORS

    static constexpr uint INITIAL_SIZE = 256;
    static constexpr uint MAX_SIZE = 131072;

    // The collection creators use when they get none.
    static ShapeCollection* m_pCurrent;

    // INITIAL_SIZE free slots; looks up the script class "Shape" and the
    // material class "__EngineCommon__".
    ShapeCollection();
    // A collection owns its slot table and its shapes.
    ShapeCollection(const ShapeCollection&) = delete;
    ShapeCollection& operator=(const ShapeCollection&) = delete;
    // Destroys every shape it holds.
    ~ShapeCollection();

    void SetCurrent() { m_pCurrent = this; }
    // Destroys every shape with SS_ONCE.
    void FlushShapes();
    // Draws the visible shapes in the frustum: the filled pass, then the
    // outline pass. Nothing while "r_shape" is 0.
    void RenderShapes(const ViewFrustum& frustum);

    uint GetCapacity() const { return m_iCapacity; }
    uint GetCount() const { return m_iCount; }
    // The shape in a slot, or null for a free slot.
    Shape* GetShape(uint slot) const;

private:
    friend class Shape;
    bool Grow();
    bool Insert(Shape* shape);
    void Remove(Shape* shape);
    static bool IsValid(std::uintptr_t slot) { return slot != ~std::uintptr_t(0) && slot >= MAX_SIZE; }
    void RenderFirstPass(Shape** shapes, uint count, float offset);
    void RenderSecondPass(Shape** shapes, uint count, float offset);

    std::uintptr_t* m_pSlots;
    uint m_iCapacity;
    uint m_iCount;
    std::uintptr_t m_iFreeHead;
    MatEngineCommon* m_pMaterialClass;
};

} // namespace qlr
