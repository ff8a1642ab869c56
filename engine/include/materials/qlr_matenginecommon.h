// "__EngineCommon__": not a class materials are drawn with but the holder of
// the shaders and vertex layouts the engine's own utility drawing shares
// (debug shapes, occlusion boxes). Its users read its members directly; it
// answers false to every compatibility question and draws nothing itself.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class ISuperShader;
class PixelShader;
class VertexShader;

class QLR_API MatEngineCommon : public MaterialClass {
public:
    static constexpr const char* NAME = "__EngineCommon__";

    // Makes every handle at once over the system's renderer; a shader that
    // cannot be had stays null and its users draw without it.
    explicit MatEngineCommon(MaterialSystem* system);
    MatEngineCommon(const MatEngineCommon&) = delete;
    MatEngineCommon& operator=(const MatEngineCommon&) = delete;

    const char* GetName() const override { return NAME; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    using MaterialClass::IsCompatible;
    bool IsCompatible(uint) const override { return false; }

    // One float3 position per vertex (0 without a renderer).
    uint GetShapeDeclaration() const { return m_iShapeDeclaration; }
    // "vs_shapes" with its one switch PERSP (perspective camera).
    ISuperShader* GetShapesShader() const { return m_pShapesVS; }
    VertexShader* GetShapesVS(bool perspective) const;
    VertexShader* GetOcclusionVS() const { return m_pOcclusionVS; }
    // "ps_color": the colour of pixel register c2.
    PixelShader* GetColorPS() const { return m_pColorPS; }
    // Occlusion boxes share the shapes' position-only layout.
    uint GetOcclusionDeclaration() const { return m_iShapeDeclaration; }

private:
    uint m_iShapeDeclaration = 0;
    SharedRef<ISuperShader> m_pShapesVS;
    SharedRef<VertexShader> m_pOcclusionVS;
    SharedRef<PixelShader> m_pColorPS;
};

} // namespace qlr
