// Stand-in of the material system for debug drawing: the engine's common
// material class "__EngineCommon__" with its shaders, the depth bias and the
// current camera that debug shapes draw with. The material system itself
// (materials/) has no class of that name yet.
#pragma once
#include "common/qlr_containers.h"
#include "core/qlr_module.h"
#include "math/qlr_matrix.h"

namespace qlr {

class PixelShader;
class Renderer;
class VertexShader;

// Stand-in: a material class as debug drawing uses it: a name, a vertex
// declaration of one float3 position, two vertex shaders (for perspective
// and orthographic cameras) and a pixel shader that outputs the colour of
// pixel register 2. The shaders come from "shaders/vs_enginecommon.hlsl"
// and "shaders/ps_enginecommon.hlsl"; a shader that cannot be had stays
// null (the class still draws through whatever the device has bound).
class QLR_API StandInMaterialClass {
public:
    QLR_MEMORY_OPERATORS
    // The name of the engine's common material class.
    static constexpr const char* ENGINE_COMMON = "__EngineCommon__";

    StandInMaterialClass(const char* name, Renderer* renderer);
    ~StandInMaterialClass();
    StandInMaterialClass(const StandInMaterialClass&) = delete;
    StandInMaterialClass& operator=(const StandInMaterialClass&) = delete;

    const char* GetName() const { return m_pName; }
    // A handle for Renderer::SetVertexDeclaration; 0 when the renderer had none.
    uint GetVertexDeclaration() const { return m_iDeclaration; }
    VertexShader* GetVertexShader(bool perspective) const { return m_pVertexShaders[perspective ? 1 : 0]; }
    PixelShader* GetPixelShader() const { return m_pPixelShader; }

private:
    const char* m_pName;
    uint m_iDeclaration = 0;
    VertexShader* m_pVertexShaders[2] = {};
    PixelShader* m_pPixelShader = nullptr;
};

class QLR_API StandInMaterialSystem : public Module {
public:
    explicit StandInMaterialSystem(bool creationFlag);
    ~StandInMaterialSystem() override;

    bool HasType(uint id) const override { return id == MODULE_MATERIALSYSTEM || Module::HasType(id); }
    uint GetTypeID() const override { return MODULE_MATERIALSYSTEM; }
    const char* GetTypeName() const override { return "MaterialSystem"; }

    // The third argument of the creation.
    bool GetCreationFlag() const { return m_bCreationFlag; }

    // The registered material class of that name, or null. The engine's
    // common class "__EngineCommon__" is made on first request over the
    // current renderer when nobody registered it.
    StandInMaterialClass* FindMaterialClass(const char* name);
    // Takes the class over; false (and the class deleted) when one of that
    // name is registered already.
    bool AddMaterialClass(StandInMaterialClass* cls);
    // Stores the depth bias and, when it changes, sets the device's depth
    // bias and slope bias (0 turns both off).
    void SetDepthBias(float bias);
    float GetDepthBias() const { return m_fDepthBias; }
    // The current camera: its projection (4 x 4) and view (3 x 4) matrices,
    // identities until a camera is set.
    void SetCamera(const Matrix44& projection, const Matrix34& view);
    const Matrix44& GetProjection() const { return m_Projection; }
    const Matrix34& GetView() const { return m_View; }

private:
    bool m_bCreationFlag;
    Array<StandInMaterialClass*> m_Classes;
    float m_fDepthBias = 0.0f;
    Matrix44 m_Projection;
    Matrix34 m_View;
};

// The material system in use (the last one made, until it goes).
QLR_API extern StandInMaterialSystem* g_pMaterialSystem;

// Makes the stand-in (null when it cannot be allocated).
QLR_API StandInMaterialSystem* CreateStandInMaterialSystem(bool creationFlag);

} // namespace qlr
