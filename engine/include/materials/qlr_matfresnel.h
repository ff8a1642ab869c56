// "GenericFresnel": a lit surface drawn only in the depth, shadow and
// ambient passes, its ambient term weighted by a Fresnel factor, always
// through the instanced shaders.
#pragma once
#include "materials/qlr_matvertexlit.h"

namespace qlr {

class QLR_API MatFresnelDX9 : public MatGeneric {
public:
    enum Shader : uint { SS_AMBIENT_VS, SS_AMBIENT_PS, SS_DEPTH_VS, SS_DEPTHWRITE_PS, NUM_SHADERS };

    explicit MatFresnelDX9(MaterialSystem* system) : MatGeneric(system) {}
    MatFresnelDX9(const MatFresnelDX9&) = delete;
    MatFresnelDX9& operator=(const MatFresnelDX9&) = delete;

    const char* GetName() const override { return "GenericFresnel"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    void BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context, Material* material,
                        IMesh* mesh, void* passData) override;
    void RenderInstances(const MaterialHost* host, PassType pass, IMesh* mesh, DrawnObject** contexts,
                         uint count) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which].Get() : nullptr; }

private:
    SharedRef<ISuperShader> m_Shaders[NUM_SHADERS];
};

} // namespace qlr
