// The drawing side of the lit surface classes.
#include "materials/qlr_matlitdraw.h"

#include <cmath>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendvertexbuffer.h"

namespace qlr {

namespace {

constexpr uint FORMAT_TC2 = 0x100;
constexpr uint ADDRESS_WRAP_UVW = 3;
constexpr uint OBJECT_FIRST_REGISTER = 32;
constexpr uint OBJECT_REGISTERS = 4;

bool IsDepthLike(PassType pass)
{
    return pass == PASS_DEPTH || pass == PASS_SHADOW || pass == PASS_SHADOWOMNI;
}

bool IsSurfacePass(PassType pass)
{
    return pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH || pass == PASS_DIFFUSESPECULAR;
}

float Finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

void Row(float* out, float x, float y, float z, float w)
{
    out[0] = Finite(x);
    out[1] = Finite(y);
    out[2] = Finite(z);
    out[3] = Finite(w);
}

void Row(float* out, const FColor& a, const FColor& b)
{
    Row(out, a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

Renderer* RendererOf(const MaterialSystem* system)
{
    return system ? system->GetRenderer() : nullptr;
}

MaterialAmbientParams AmbientOf(const Pipeline* pipeline, const ModelContext* context)
{
    MaterialAmbientParams params;
    const MaterialObjectHooks& hooks = GetMaterialObjectHooks();
    if (hooks.ambient && context)
        hooks.ambient(pipeline, context, &params);
    return params;
}

uint ObjectFlags(const ModelContext* context)
{
    const MaterialObjectHooks& hooks = GetMaterialObjectHooks();
    return hooks.flags && context ? hooks.flags(context) : 0;
}

} // namespace

void LitShaderSet::Build(MaterialSystem* system, uint slot, const char* name, const char* const* options,
                         const char* const* defines)
{
    if (slot >= COUNT || !system)
        return;
    const bool vertex = name[0] == 'v';
    ISuperShader* shader =
        system->GetSuperShader(CStr(name), vertex ? PROFILE_VS_3_0 : PROFILE_PS_3_0, options, defines);
    if (shaders[slot])
        shaders[slot]->Release();
    shaders[slot] = shader;
    if (shader)
        shader->PreloadAll();
}

void LitShaderSet::Release()
{
    for (ISuperShader*& s : shaders) {
        if (s)
            s->Release();
        s = nullptr;
    }
}

bool HasSecondUVSet(const Material* material)
{
    return (material->GetCreationFlags() & FORMAT_TC2) != 0;
}

Texture* SurfaceNormalTexture(const MaterialSystem* system, const Material* material, bool dxtForAsmap,
                              const Pipeline* pipeline)
{
    const MaterialObjectHooks& hooks = GetMaterialObjectHooks();
    if (!hooks.normalMaps || hooks.normalMaps()) {
        const TextureMap* map = material->GetTextureMap(MatGeneric::MV_NORMAL_MAP, pipeline, nullptr);
        return map ? map->texture : nullptr;
    }
    if (!system)
        return nullptr;
    const bool dxt = dxtForAsmap && material->IsVariableSet(MatGeneric::MV_AS_MAP);
    return system->GetTexture(dxt ? MV_IDENTNORMALDXT_TEXTURE : MV_IDENTNORMAL_TEXTURE);
}

void BindMaterialTexture(Renderer* renderer, uint sampler, const Material* material, uint index,
                         const Pipeline* pipeline, const void* passTexture)
{
    const TextureMap* map = material->GetTextureMap(index, pipeline, passTexture);
    renderer->SetTexture(sampler, map ? map->texture : nullptr);
    MaterialClass::SetAddressMode(sampler, material, index);
}

void LitOnSet(MaterialSystem* system, PassType pass)
{
    Renderer* r = RendererOf(system);
    if (!r)
        return;
    r->ClearStreamSource(1);
    switch (pass) {
    case PASS_DEPTH:
        r->SetPixelShaderConstant(0, system->GetVector(MV_DEPTH_PARAMS));
        MaterialClass::SetFilterMode(0, 0u);
        break;
    case PASS_SHADOW:
    case PASS_SHADOWOMNI:
        MaterialClass::SetFilterMode(0, 0u);
        break;
    case PASS_AMBIENT:
    case PASS_AMBIENTDEPTH:
    case PASS_DIFFUSESPECULAR: {
        const uint usages[4] = {0, 2, 0, 0};
        for (uint s = 0; s < 4; ++s)
            MaterialClass::SetFilterMode(s, usages[s]);
        break;
    }
    case PASS_ENVIRONMENT:
        MaterialClass::SetFilterMode(1, 2u);
        MaterialClass::SetFilterMode(3, 0u);
        MaterialClass::SetFilterMode(4, 5u);
        r->SetSamplerAddressState(4, ADDRESS_WRAP_UVW);
        break;
    }
}

void SendAmbientSurfaceConstants(const MatGeneric* cls, const Pipeline* pipeline, const Material* material,
                                 const float* c7)
{
    Renderer* r = RendererOf(cls->GetMaterialSystem());
    if (!r)
        return;
    const MaterialAmbientParams light = AmbientOf(pipeline, cls->GetContext());
    float(*rows)[4] = Renderer::m_PSConstants;
    Row(rows[2], material->GetColor(MatGeneric::MV_COLOR), light.diffuse);
    Row(rows[3], material->GetColor(MatGeneric::MV_AMBIENT), light.ambient);
    const FColor emissive = material->GetColor(MatGeneric::MV_EMISSIVE);
    Row(rows[4], emissive.r, emissive.g, emissive.b, emissive.a);
    if (material->AcceptSpeculars()) {
        SpecularParamsPS specular;
        MatGeneric::SetSpecularLightPSConstants(&specular, material, light.specular);
        Row(rows[5], specular.combined[0], specular.combined[1], specular.combined[2], specular.combined[3]);
        Row(rows[6], specular.bias[0], specular.bias[1], specular.bias[2], specular.bias[3]);
    } else {
        Row(rows[5], 0, 0, 0, 0);
        Row(rows[6], 0, 0, 0, 0);
    }
    uint count = 5;
    if (c7) {
        Row(rows[7], c7[0], c7[1], c7[2], c7[3]);
        count = 6;
    }
    Renderer::m_iStartPSConstants = 2;
    Renderer::m_iNumPSConstants = count;
    r->EndPixelShaderConstant();
}

LitLightOptions SendLightSurfaceConstants(const MatGeneric* cls, const Pipeline* pipeline, const Material* material,
                                          const void* light)
{
    LitLightOptions options;
    Renderer* r = RendererOf(cls->GetMaterialSystem());
    const MaterialPassHooks& hooks = GetMaterialPassHooks();
    MaterialLightParams params;
    if (!r || !light || !hooks.light || !hooks.light(light, &params))
        return options;
    if (material->AcceptSpeculars())
        cls->SetSpecularLightPSConstants(material, params.specular);
    else
        cls->ClearSpecularLightPSConstants();
    cls->SetLightVSConstants(cls->GetContext(), light);
    float row[4];
    Row(row, material->GetColor(MatGeneric::MV_COLOR), params.diffuse);
    r->SetPixelShaderConstantF(2, row, 1);
    constexpr uint SPOT = 3, DIRECTIONAL = 4;
    if (params.type == SPOT) {
        Row(row, params.direction.x, params.direction.y, params.direction.z, 0.0f);
        r->SetPixelShaderConstantF(11, row, 1);
        const float c = params.cone;
        // A cone of cosine 1 has no width: its fall-off is sent as 0.
        const float inverse = c != 1.0f ? 1.0f / (1.0f - c) : 0.0f;
        Row(row, inverse, -c * inverse, 0.0f, 0.0f);
        r->SetPixelShaderConstantF(12, row, 1);
    }
    options.type = params.type == SPOT ? 1 : (params.type == DIRECTIONAL ? 2 : 0);
    const MaterialObjectHooks& objects = GetMaterialObjectHooks();
    MaterialLightExtras extras;
    if (objects.lightExtras && objects.lightExtras(pipeline, light, &extras)) {
        options.shadowed = extras.shadowed;
        if (extras.projected) {
            options.projected = true;
            r->SetTexture(4, extras.projected);
            r->SetSamplerAddressState(4, ADDRESS_WRAP_UVW);
            SamplerFilterState filter;
            filter.m_iValue = cls->GetMaterialSystem()->GetFilterWord(3);
            r->SetSamplerFilterState(4, r->CreateSamplerFilterState(filter));
            float rows[3][4];
            for (uint i = 0; i < 3; ++i)
                Row(rows[i], extras.projection[i][0], extras.projection[i][1], extras.projection[i][2],
                    extras.projection[i][3]);
            r->SetPixelShaderConstantF(13, rows[0], 3);
        }
    }
    return options;
}

bool SendEnvironmentSurfaceConstants(Renderer* renderer, const Material* material)
{
    float k = material->GetScalarDef(MatGeneric::MV_REFLECTION, 0.0f);
    if (MatGeneric::IsReflectionFromAlpha(k))
        k = 1.0f;
    const FColor tint = material->GetColorDef(MatGeneric::MV_REFLECTION_TINT, FColor{1, 1, 1, 1});
    float row[4];
    Row(row, tint.r * k, tint.g * k, tint.b * k, tint.a * k);
    renderer->SetPixelShaderConstantF(7, row, 1);
    const float f = material->GetScalarDef(MatGeneric::MV_FRESNEL, 0.0f);
    if (!(f > 0.0f))
        return false;
    Row(row, f, f, f, f);
    renderer->SetPixelShaderConstantF(10, row, 1);
    return true;
}

uint LitBeginPass(MatGeneric* cls, const LitShaderSet& set, Pipeline* pipeline, PassType pass, Material* material,
                  void* passData)
{
    MaterialSystem* system = cls->GetMaterialSystem();
    Renderer* r = RendererOf(system);
    if (!r)
        return 1;
    const int tc2 = HasSecondUVSet(material) ? 1 : 0;
    const uint full = cls->GetDeclaration(tc2 ? MatGeneric::DECL_FULL_UV2 : MatGeneric::DECL_FULL);
    const uint textured = cls->GetDeclaration(tc2 ? MatGeneric::DECL_POSITION_UV2 : MatGeneric::DECL_POSITION_UV);
    const uint positions = cls->GetDeclaration(MatGeneric::DECL_POSITION);
    const bool alphaTested = material->IsFlagSet(MatGeneric::FLAG_ALPHATEST);

    Texture* normal = nullptr;
    if (!IsDepthLike(pass)) {
        r->SetVertexDeclaration(full);
        normal = SurfaceNormalTexture(system, material, true, pipeline);
    }
    int mcmap = 0, asmap = 0, overlay = 0;
    if (IsSurfacePass(pass)) {
        BindMaterialTexture(r, 0, material, MatGeneric::MV_DIFFUSE_MAP, pipeline);
        r->SetTexture(1, normal);
        MaterialClass::SetAddressMode(1, material, MatGeneric::MV_NORMAL_MAP);
        if (material->IsVariableSet(MatGeneric::MV_DIFFUSE_MAP2)) {
            BindMaterialTexture(r, 2, material, MatGeneric::MV_DIFFUSE_MAP2, pipeline);
            mcmap = 1;
            const int lerp = material->GetBoolean(MatGeneric::MV_LERP_MCMAP) ? 1 : 0;
            r->SetPixelShaderConstantB(0, &lerp, 1);
        }
        if (material->IsVariableSet(MatGeneric::MV_AS_MAP)) {
            BindMaterialTexture(r, 3, material, MatGeneric::MV_AS_MAP, pipeline);
            asmap = 1;
        }
        if (material->IsVariableSet(MatGeneric::MV_OVERLAY_MAP)) {
            BindMaterialTexture(r, 4, material, MatGeneric::MV_OVERLAY_MAP, pipeline);
            MaterialClass::SetFilterMode(4, 0u);
            overlay = set.ambientOverlay ? 1 : 0;
        }
    } else if (pass == PASS_ENVIRONMENT && material->IsVariableSet(MatGeneric::MV_AS_MAP)) {
        BindMaterialTexture(r, 3, material, MatGeneric::MV_AS_MAP, pipeline);
        asmap = 1;
    }

    ISuperShader* vs = nullptr;
    ISuperShader* ps = nullptr;
    int vsOptions[3] = {};
    int psOptions[5] = {};
    switch (pass) {
    case PASS_DEPTH:
    case PASS_SHADOW: {
        const int linear = pass == PASS_DEPTH ? 1 : 0;
        if (alphaTested) {
            r->SetVertexDeclaration(textured);
            BindMaterialTexture(r, 0, material, MatGeneric::MV_DIFFUSE_MAP, pipeline);
        } else {
            r->SetVertexDeclaration(positions);
        }
        ps = set[LitShaderSet::DEPTHWRITE_PS];
        psOptions[0] = alphaTested ? 1 : 0;
        psOptions[1] = linear;
        vs = set[LitShaderSet::DEPTH_VS];
        vsOptions[0] = alphaTested ? 1 : 0;
        vsOptions[1] = tc2;
        break;
    }
    case PASS_SHADOWOMNI: {
        const MaterialPassHooks& hooks = GetMaterialPassHooks();
        MaterialLightParams light;
        if (passData && hooks.light && hooks.light(passData, &light)) {
            const float inverse = light.radius != 0.0f ? 1.0f / light.radius : 0.0f;
            float row[4];
            Row(row, light.position.x, light.position.y, light.position.z, inverse);
            r->SetVertexShaderConstantF(11, row, 1);
        }
        if (alphaTested) {
            r->SetVertexDeclaration(textured);
            BindMaterialTexture(r, 0, material, MatGeneric::MV_DIFFUSE_MAP, pipeline);
        } else {
            r->SetVertexDeclaration(positions);
        }
        ps = set[LitShaderSet::SHADOW_PS];
        vs = set[LitShaderSet::SHADOW_VS];
        psOptions[0] = vsOptions[0] = alphaTested ? 1 : 0;
        break;
    }
    case PASS_AMBIENT:
    case PASS_AMBIENTDEPTH: {
        SendAmbientSurfaceConstants(cls, pipeline, material);
        const int shadow =
            material->IsShadowReceiver() && (ObjectFlags(cls->GetContext()) & MOF_SHADOWRECEIVER) ? 1 : 0;
        ps = set[LitShaderSet::AMBIENT_PS];
        psOptions[0] = shadow;
        psOptions[1] = mcmap;
        psOptions[2] = asmap;
        psOptions[3] = overlay;
        vs = set[LitShaderSet::AMBIENT_VS];
        vsOptions[0] = shadow;
        vsOptions[1] = tc2;
        break;
    }
    case PASS_DIFFUSESPECULAR: {
        const LitLightOptions light = SendLightSurfaceConstants(cls, pipeline, material, passData);
        vs = set[LitShaderSet::LIGHT_VS];
        vsOptions[0] = light.type;
        vsOptions[1] = light.projected ? 1 : 0;
        vsOptions[2] = tc2;
        ps = set[LitShaderSet::LIGHT_PS];
        psOptions[0] = light.type;
        psOptions[1] = light.projected ? 1 : 0;
        psOptions[2] = mcmap;
        psOptions[3] = asmap;
        psOptions[4] = light.shadowed && material->IsShadowReceiver() ? 1 : 0;
        break;
    }
    case PASS_ENVIRONMENT: {
        r->SetTexture(1, normal);
        MaterialClass::SetAddressMode(1, material, MatGeneric::MV_NORMAL_MAP);
        const TextureMap* env = material->GetTextureMap(MatGeneric::MV_ENVIRONMENT_MAP, pipeline, passData);
        r->SetTexture(4, env ? env->texture : nullptr);
        const bool fresnel = SendEnvironmentSurfaceConstants(r, material);
        vs = set[LitShaderSet::ENV_VS];
        vsOptions[0] = tc2;
        ps = set[LitShaderSet::ENV_PS];
        psOptions[0] = fresnel ? 1 : 0;
        psOptions[1] = asmap;
        break;
    }
    }
    r->SetVertexShader(vs ? vs->GetVShader(vsOptions[0], vsOptions[1], vsOptions[2]) : nullptr);
    r->SetPixelShader(ps ? ps->GetPShader(psOptions[0], psOptions[1], psOptions[2], psOptions[3], psOptions[4])
                         : nullptr);
    return 1;
}

void SendObjectConstants(Renderer* renderer, const ModelContext* context, bool instanceInfo)
{
    float block[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const MaterialObjectHooks& hooks = GetMaterialObjectHooks();
    if (hooks.constants && context)
        hooks.constants(context, block);
    for (float& v : block)
        v = Finite(v);
    renderer->SetVertexShaderConstantF(OBJECT_FIRST_REGISTER, block, instanceInfo ? 4 : 3);
}

void BindMeshStreams(Renderer* renderer, const IMesh* mesh)
{
    renderer->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    renderer->SetIndices(mesh->indexBuffer);
}

void DrawMesh(Renderer* renderer, const IMesh* mesh)
{
    if (mesh->indexBuffer)
        renderer->DrawIndexedPrimitive(mesh->primitiveType, mesh->baseVertex, 0, uint(mesh->vertexCount),
                                       uint(mesh->startIndex), uint(mesh->primitiveCount));
    else
        renderer->DrawPrimitive(mesh->primitiveType, uint(mesh->baseVertex), uint(mesh->primitiveCount));
}

void DrawSingleInstance(MaterialSystem* system, const MatGeneric* cls, const IMesh* mesh)
{
    Renderer* r = RendererOf(system);
    if (!r || !mesh)
        return;
    BindMeshStreams(r, mesh);
    r->SetStreamSource(1, cls->GetInstanceBuffer(), 0, 4);
    // Instancing frequencies only count for indexed draws.
    const bool instanced = mesh->indexBuffer != nullptr;
    if (instanced) {
        r->SetStreamSourceFreqOp(0, plat::gfx9::STREAMSOURCE_INDEXEDDATA, 1);
        r->SetStreamSourceFreqOp(1, plat::gfx9::STREAMSOURCE_INSTANCEDATA, 1);
    }
    DrawMesh(r, mesh);
    system->DirtyCurrentRender();
    if (instanced) {
        r->SetStreamSourceFreqOp(0, 0, 1);
        r->SetStreamSourceFreqOp(1, 0, 1);
    }
}

void BindInstancedStreams(Renderer* renderer, const MatGeneric* cls, const IMesh* mesh)
{
    BindMeshStreams(renderer, mesh);
    renderer->SetStreamSource(1, cls->GetInstanceBuffer(), 0, 4);
    renderer->SetStreamSourceFreqOp(1, plat::gfx9::STREAMSOURCE_INSTANCEDATA, 1);
}

void DrawInstanceChunks(MaterialSystem* system, const IMesh* mesh, ModelContext** contexts, uint count,
                        InstanceLastFloat last, const void* user)
{
    Renderer* r = RendererOf(system);
    if (!r || !mesh || !contexts)
        return;
    const MaterialObjectHooks& hooks = GetMaterialObjectHooks();
    // Instancing needs indices: a mesh without them draws object by object.
    const bool instanced = mesh->indexBuffer != nullptr;
    const uint chunk = instanced ? MatGeneric::MAX_INSTANCES : 1;
    for (uint first = 0; first < count; first += chunk) {
        const uint n = count - first < chunk ? count - first : chunk;
        for (uint i = 0; i < n; ++i) {
            float block[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
            const ModelContext* context = contexts[first + i];
            if (hooks.constants && context)
                hooks.constants(context, block);
            if (last)
                block[15] = last(context, block[15], user);
            const uint row = OBJECT_FIRST_REGISTER + OBJECT_REGISTERS * i;
            for (uint k = 0; k < 16; ++k)
                Renderer::m_VSConstants[row + k / 4][k % 4] = Finite(block[k]);
        }
        Renderer::m_iStartVSConstants = OBJECT_FIRST_REGISTER;
        Renderer::m_iNumVSConstants = OBJECT_REGISTERS * n;
        r->EndVertexShaderConstant();
        if (instanced)
            r->SetStreamSourceFreqOp(0, plat::gfx9::STREAMSOURCE_INDEXEDDATA, n);
        DrawMesh(r, mesh);
        system->DirtyCurrentRender();
    }
    r->SetStreamSourceFreqOp(0, 0, 1);
    r->SetStreamSourceFreqOp(1, 0, 1);
}

} // namespace qlr
