// "OceanMatDecal": shaders by detail level, the fallback cube, the pass
// state with the sea's height map and foam, and the per-mesh reflection
// choice and register upload.
#include "materials/qlr_oceanmatdecal.h"

#include <cstdlib>
#include <cstring>

#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_oceanmat.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

uint OceanMatDecal::MV_NORMAL_TEXTURE, OceanMatDecal::MV_INTENSITY, OceanMatDecal::MV_WIDTH_MUL,
    OceanMatDecal::MV_HEIGHT_MUL, OceanMatDecal::MV_ENVIRONMENT_MAP;

namespace {

constexpr uint DEPTH_TEST_NOWRITE = 2;
constexpr uint BLEND_ALPHA = 0x06250625;
constexpr uint CUBE_FORMAT = 21;
constexpr uint CUBE_FLAGS = 0x440;
// Passes a decal takes no part in: depth, shadow, omni shadow, environment.
constexpr ushort EXCLUDED_PASSES = 0x02 | 0x04 | 0x08 | 0x80;
constexpr int SORT_BIAS = 14;
constexpr uint FLAG_NEAREST_AND_ENVMAP = MF_NEEDENVMAP | MF_ACCEPTREFLECTION;

constexpr uint FIRST_DECAL_REGISTER = 36;
constexpr uint MAX_DECAL_REGISTERS = plat::gfx9::VS_FLOAT_REGISTERS - FIRST_DECAL_REGISTER;

const char* const PS_OPTIONS[] = {"OPT0", "RREFL", nullptr};

} // namespace

uint OceanMatDecal::ReadDetailLevel(TiXmlElement* settings)
{
    return static_cast<uint>(ReadOceanDetailLevel(settings));
}

OceanMatDecal::OceanMatDecal(MaterialSystem* system) : MaterialClass(system)
{
    if (IRenderer* renderer = system ? system->GetRenderer() : nullptr) {
        const Define opt0("OPT0");
        m_pVS[0].Reset(
            static_cast<VertexShader*>(renderer->GetShader(CStr("vs_ocean_decal"), PROFILE_VS_3_0, &opt0, 1)));
        m_pVS[1].Reset(
            static_cast<VertexShader*>(renderer->GetShader(CStr("vs_ocean_decal"), PROFILE_VS_3_0, nullptr, 0)));
        m_pPS.Reset(system->GetSuperShader(CStr("ps_ocean_decal"), PROFILE_PS_3_0, PS_OPTIONS, nullptr));
        if (m_pPS)
            m_pPS->PreloadAll();
    }
    MV_NORMAL_TEXTURE = AddVarDef(
        MaterialVarDef(DVT_TEXTURE, "NormalMap", "", "texture", nullptr, "Texture.", nullptr, TEXUSAGE_NORMALMAP));
    MV_INTENSITY = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "Intensity", "0.1", "slider", "0.0 1.0 0.01", "Light intensity of decal"));
    MV_WIDTH_MUL = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "widthmul", "1.0", "slider", "0.001 100.0 0.001", "Multiplicator of width"));
    MV_HEIGHT_MUL = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "heightmul", "1.0", "slider", "0.001 100.0 0.001", "Multiplicator of height"));
    MV_ENVIRONMENT_MAP =
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "envmap", "", "texture", nullptr, "Environment texture",
                                 MaterialEnums::EnvironmentSources(), TEXUSAGE_ENVCUBE));
    CreateCube();
}

// One texel of the water colour on every face; a face that cannot be
// locked is left as it is.
void OceanMatDecal::CreateCube()
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return;
    Texture* cube = renderer->CreateTextureWithFormat(CStr("watdecaltex"), 1, 1, CUBE_FORMAT, CUBE_FLAGS, 0);
    m_pCube.Reset(cube);
    if (!cube)
        return;
    for (uint face = 0; face < 6; ++face) {
        LockedRect locked{};
        if (!cube->LockCubeFace(CubeMapFaces(face), 0, nullptr, locked, nullptr, false))
            continue;
        const uint texel = CUBE_TEXEL;
        if (locked.pBits)
            std::memcpy(locked.pBits, &texel, sizeof texel);
        cube->UnlockCubeFace(CubeMapFaces(face), 0);
    }
}

bool OceanMatDecal::HasType(CStr type) const
{
    return IsTypeOf(type, "OceanMatDecal");
}

// Unlike the sea, decals take descriptions with any flags.
bool OceanMatDecal::IsCompatible(const MaterialDescription& description)
{
    return !description.className || !description.className[0] ||
           std::strcmp(description.className, "OceanMatDecal") == 0;
}

int OceanMatDecal::OnInit(TiXmlElement* settings)
{
    if (IRenderer* renderer = RendererOf(m_pSystem)) {
        VertexDeclaration d;
        d.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_POSITION, 0);
        d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_BLENDINDICES, 0);
        d.End();
        m_iDeclaration = renderer->CreateVertexDeclaration(d);
    }
    m_iLevel = 0xFFFFFFFFu;
    OnChangeSettings(settings);
    return 0;
}

// Both levels' shaders are loaded already: the level only picks among them.
bool OceanMatDecal::OnChangeSettings(TiXmlElement* settings)
{
    m_iLevel = ReadDetailLevel(settings);
    return true;
}

void OceanMatDecal::OnMaterialFinalize(Material* material)
{
    const bool clamped = ClampNonFiniteValues(this, material);
    material->ClearFlags(MF_CULLING);
    for (uint index : {MV_INTENSITY, MV_WIDTH_MUL, MV_HEIGHT_MUL})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);
    material->SetPassMask(static_cast<ushort>(material->GetPassMask() & ~EXCLUDED_PASSES));
    material->SetSortType(SORT_DECAL);
    material->SetSortBias(SORT_BIAS);
    // A map named in the material counts, a special one ("$nearestcube")
    // too: it is resolved when the decals are drawn.
    const MaterialVarTexture* env = material->GetTexture(MV_ENVIRONMENT_MAP);
    const TextureMap* map = env ? env->Entry(0) : nullptr;
    if (map && (map->name || map->texture)) {
        if (!map->name || map->name[0] != '$')
            material->SetFlags(MF_STATICENVMAP);
        material->SetFlags(FLAG_NEAREST_AND_ENVMAP);
    } else {
        material->ClearFlags(FLAG_NEAREST_AND_ENVMAP);
    }
    if (clamped)
        LogClampedMaterial(material);
}

void OceanMatDecal::OnSet(const MaterialHost* host, PassType)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    namespace gfx = plat::gfx9;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    r->SetDepthStencilState(DEPTH_TEST_NOWRITE, 0);
    r->SetBlendState(0, BlendState(BLEND_ALPHA));

    r->SetVertexShaderConstantF(16, &m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m[0][0], 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
    const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
    SendVS(r, 31, eye.x, eye.y, eye.z, eye.w);

    // The world's aerial fog, with the height fog of the eye.
    MaterialFogParams fog{};
    const bool hasFog = world.FogParams(&fog);
    const float height = hasFog ? world.HeightFogAt(eye.z) : 0.0f;
    float(*staged)[4] = &Renderer::m_VSConstants[0];
    Row(staged[0], fog.color.x, fog.color.y, fog.color.z, fog.color.w);
    Row(staged[1], fog.back.x, fog.back.y, fog.back.z, height);
    Row(staged[2], fog.lerp.x, fog.lerp.y, fog.lerp.z, fog.lerp.w);
    Row(staged[3], fog.mainDir.x, fog.mainDir.y, fog.mainDir.z, fog.mainDir.w);
    Renderer::m_iStartVSConstants = 0;
    Renderer::m_iNumVSConstants = 4;
    r->EndVertexShaderConstant();
    Renderer::m_iStartVSConstants = 0xFFFFFFFFu;

    r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
    r->SetPixelShaderConstant(1, m_pSystem->GetVector(MV_SHADOWMAP_PARAMS));
    MaterialSun sun;
    if (!world.Sun(&sun))
        sun = MaterialSun();
    SendPS(r, 2, sun.ambient.r, sun.ambient.g, sun.ambient.b, sun.ambient.a);
    SendPS(r, 3, sun.diffuse.r, sun.diffuse.g, sun.diffuse.b, sun.diffuse.a);

    r->SetSamplerAddressState(0, SAMPLERADDRESS_CLAMP);
    r->SetSamplerFilterState(0, SAMPLERFILTER_TRILINEAR);

    // The sea under the decals: its waves, foam and foam colour.
    MaterialSea sea;
    if (world.Sea(&sea) && sea.isOcean && sea.oceanMaterial) {
        Material* ocean = sea.oceanMaterial;
        const auto scalar = [&](const char* name, float def) {
            const MaterialClass* cls = ocean->GetMaterialClass();
            const uint index = cls ? cls->GetVariableIndex(CStr(name)) : 0xFFFFFFFFu;
            return ocean->GetScalarDef(index, def);
        };
        const float p = scalar("OceanWave2Scale", 1.0f) * scalar("OceanPatchSize", 128.0f);
        const float k = 1.0f / (32.0f * p);
        SendVS(r, 32, k, k, 1.0f / (32.0f * scalar("FoamTexScale", 4.0f)), float(sea.tickCount));
        const MaterialClass* cls = ocean->GetMaterialClass();
        const uint foamColor = cls ? cls->GetVariableIndex(CStr("ColorFoam")) : 0xFFFFFFFFu;
        const FColor foam = ocean->GetColorDef(foamColor, FColor{0.88f, 0.90f, 0.92f, 1.0f});
        SendPS(r, 5, foam.r, foam.g, foam.b, foam.a);
        Bind(r, 1, sea.heightMap, SAMPLERADDRESS_WRAP, SAMPLERFILTER_LINEAR);
        const uint foamIndex = cls ? cls->GetVariableIndex(CStr("FoamTexture")) : 0xFFFFFFFFu;
        const TextureMap* foamMap = ocean->GetTextureMap(foamIndex, host, nullptr);
        Bind(r, 2, foamMap ? foamMap->texture : nullptr, SAMPLERADDRESS_WRAP, SAMPLERFILTER_TRILINEAR);
    }

    const uint w = r->GetTargetWidth(), h = r->GetTargetHeight();
    SendPS(r, 6, 1.0f / float(w), 1.0f / float(h), 0.5f / float(w), 0.5f / float(h));

    Bind(r, 3, world.DepthTexture(), SAMPLERADDRESS_CLAMP, SAMPLERFILTER_POINT);
    const auto passTexture = [&](MaterialPassTexture which) -> Texture* { return world.PassTexture(which); };
    Bind(r, 4, passTexture(MPT_SHADOWMAP), SAMPLERADDRESS_BORDERWHITE, SAMPLERFILTER_POINT);
    Bind(r, 5, passTexture(MPT_SHADOWROT), SAMPLERADDRESS_WRAP, SAMPLERFILTER_POINT);

    r->SetVertexShader(m_pVS[m_iLevel == 0 ? 0 : 1]);

    const Vector4& terrainShadow = m_pSystem->GetVector(MV_TERRAIN_SHADOW);
    SendVS(r, 24, terrainShadow.x, terrainShadow.y, terrainShadow.z, terrainShadow.w);
    Texture* terrain = m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP);
    r->SetVertexTexture(3, terrain);
    const bool r32f = terrain && uint(terrain->GetFormat()) == plat::gfx9::FMT_R32F;
    r->SetVertexSamplerFilterState(3, r32f ? SAMPLERFILTER_POINT : SAMPLERFILTER_LINEAR);
    r->SetVertexSamplerAddressState(3, r32f ? SAMPLERADDRESS_CLAMP : SAMPLERADDRESS_BORDERBLACK);
}

uint OceanMatDecal::BeginPass(const MaterialHost* host, PassType, Material* material, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    m_iBoundSource = SOURCE_NONE;
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;
    MaterialSun sun;
    if (!world.Sun(&sun))
        sun = MaterialSun();
    SendPS(r, 4, sun.direction.x, sun.direction.y, sun.direction.z, material->GetScalarDef(MV_INTENSITY, 0.1f));
    const TextureMap* normal = material->GetTextureMap(MV_NORMAL_TEXTURE, host, nullptr);
    r->SetTexture(0, normal && normal->texture ? normal->texture : m_pSystem->GetTexture(MV_IDENTNORMAL_TEXTURE));
    SendVS(r, 33, material->GetScalarDef(MV_WIDTH_MUL, 1.0f), material->GetScalarDef(MV_HEIGHT_MUL, 1.0f), 0, 0);
    return 1;
}

void OceanMatDecal::RenderPass(const MaterialHost* host, PassType, Material* material, IMesh* mesh, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh || !material)
        return;
    Texture* target = world.ReflectionTarget();
    const uint reflections = world.Reflections();
    const bool real = material->IsFlagSet(MF_ACCEPTREFLECTION) && (world.MeshFlags(mesh) & SOURCE_REAL) &&
                      m_iLevel != 0 && reflections != 0 && target;
    const uint source = real ? SOURCE_REAL : SOURCE_ENVIRONMENT;
    const int opt0 = m_iLevel == 0 ? 1 : 0;
    if (source != m_iBoundSource) {
        m_iBoundSource = source;
        if (real) {
            Bind(r, 6, target, SAMPLERADDRESS_CLAMP, SAMPLERFILTER_TRILINEAR);
            r->SetPixelShader(PS(m_pPS, opt0, 1));
        } else {
            const TextureMap* env = material->GetTextureMap(MV_ENVIRONMENT_MAP, host, nullptr);
            Bind(r, 6, env && env->texture ? env->texture : m_pCube, SAMPLERADDRESS_WRAP3, SAMPLERFILTER_TRILINEAR);
            r->SetPixelShader(PS(m_pPS, opt0, 0));
        }
    }

    // The decals' registers: as many as the mesh has primitives, and never
    // more than the registers from c36 up to the last one.
    const auto* registers = static_cast<const float*>(world.MeshUserData(mesh));
    uint count = mesh->primitiveCount > 0 ? uint(mesh->primitiveCount) : 0u;
    if (count > MAX_DECAL_REGISTERS)
        count = MAX_DECAL_REGISTERS;
    if (registers && count)
        r->SetVertexShaderConstantF(FIRST_DECAL_REGISTER, registers, count);

    r->SetVertexDeclaration(m_iDeclaration);
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->SetIndices(mesh->indexBuffer);
    m_pSystem->DrawIndexedMesh(mesh, true);
}

} // namespace qlr
