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
    ~MatFresnelDX9() override;
    MatFresnelDX9(const MatFresnelDX9&) = delete;
    MatFresnelDX9& operator=(const MatFresnelDX9&) = delete;

    const char* GetName() const override { return "GenericFresnel"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(Pipeline* pipeline, PassType pass) override;
    uint BeginPass(Pipeline* pipeline, PassType pass, Material* material, void* passData) override;
    void SetModel(Pipeline* pipeline, PassType pass, ModelContext* context) override;
    void RenderPass(Pipeline* pipeline, PassType pass, Material* material, IMesh* mesh, void* passData) override;
    void BeginInstanced(Pipeline* pipeline, PassType pass, ModelContext* context, Material* material, IMesh* mesh,
                        void* passData) override;
    void RenderInstances(Pipeline* pipeline, PassType pass, IMesh* mesh, ModelContext** contexts,
                         uint count) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which] : nullptr; }

private:
    ISuperShader* m_Shaders[NUM_SHADERS] = {};
};

} // namespace qlr
