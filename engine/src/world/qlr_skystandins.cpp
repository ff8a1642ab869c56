#include "world/qlr_skystandins.h"

#include <cstdio>
#include <initializer_list>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_worldmanager.h"

namespace qlr {

void SkyPresetManager::AddDefaultPreset()
{
    AtmosphereSetting preset;
    preset.name = DEFAULT_PRESET;
    m_Presets.push_back(preset);
}

int SkyPresetManager::FindPresetI(CStr name) const
{
    if (!name.cstr())
        return -1;
    for (size_t i = 0; i < m_Presets.size(); ++i) {
        if (CStr(m_Presets[i].name.cstr()).cmpi(name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool SkyPresetManager::Load(CStr fileName, bool append)
{
    m_FileName = fileName;
    TiXmlDocument document;
    if (!fileName.cstr() || !document.LoadFile(fileName.cstr()) || document.Error())
        return false;
    const TiXmlElement* root = document.RootElement();
    if (!root || CStr(root->Value()) != CStr("Weather"))
        return false;
    if (!append) {
        m_Presets.clear();
        AddDefaultPreset();
    }
    if (m_Presets.empty() || FindPresetI(DEFAULT_PRESET) != 0)
        LogSeamF(0, "Default sky preset wasn't set, why?");
    for (const TiXmlElement* e = root->FirstChildElement("WeatherEffect"); e; e = e->NextSiblingElement("WeatherEffect")) {
        const CStr name = e->Attribute("Name", static_cast<const char*>(nullptr));
        if (name.IsEmpty())
            continue;
        const int at = FindPresetI(name);
        AtmosphereSetting preset;
        preset.name = name;
        if (at >= 0)
            m_Presets[static_cast<size_t>(at)] = preset;
        else
            m_Presets.push_back(preset);
    }
    return true;
}

void SkyDomeRenderer::OnPresetsChange(float day, float blend1, float blend2, const AtmosphereSetting* preset, bool)
{
    char text[256];
    std::snprintf(text, sizeof text, "preset:%s:%g:%g:%g", preset ? preset->name.cstr() : "", day, blend1, blend2);
    calls.push_back(text);
}

bool SkyDomeRenderer::SetPreset(CStr name, bool immediately)
{
    const SkyPresetManager* presets = g_pWorldManager ? g_pWorldManager->GetSkyPresets() : nullptr;
    if (!presets || !name.cstr() || presets->FindPresetI(name) < 0)
        return false;
    calls.push_back(std::string("set:") + name.cstr() + (immediately ? ":1" : ":0"));
    return true;
}

namespace {

std::string PresetCall(std::initializer_list<const AtmosphereSetting*> presets, std::initializer_list<float> values)
{
    std::string text = "set";
    for (const AtmosphereSetting* preset : presets)
        text += std::string(":") + (preset && preset->name.cstr() ? preset->name.cstr() : "");
    for (float value : values) {
        char number[32];
        std::snprintf(number, sizeof number, ":%g", value);
        text += number;
    }
    return text;
}

} // namespace

void SkyDomeRenderer::SetPreset(const AtmosphereSetting* preset, float a, float b)
{
    calls.push_back(PresetCall({preset}, {a, b}));
}

void SkyDomeRenderer::SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2, float a, float b, float c,
                                float d)
{
    calls.push_back(PresetCall({p1, p2}, {a, b, c, d}));
}

void SkyDomeRenderer::SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2,
                                const AtmosphereSetting* p3, float a, float b, float c, float d, float e, float f,
                                float g)
{
    calls.push_back(PresetCall({p1, p2, p3}, {a, b, c, d, e, f, g}));
}

bool OceanRenderer::InitRenderer()
{
    MaterialSystem* system = GetMaterialSystem();
    MaterialClass* cls = system ? system->FindMaterialClass(CStr("OceanMatUnderwater")) : nullptr;
    Material* material = cls ? system->GetMaterial(CStr("__UnderWaterInternal")) : nullptr;
    if (!material || !material->SetMaterialClass(cls)) {
        LogSeamText(4, "OceanRenderer::InitRenderer -> Cannot create internal underwater material");
        return false;
    }
    material->Finalize();
    m_pUnderWater = material;
    return true;
}

MeshItem* OceanRenderer::RenderAllInstances(Pipeline* pipeline, Material* material, bool realReflection)
{
    if (!pipeline || !material || m_Decals.empty() || !m_pDecalVertices || !m_pDecalIndices)
        return nullptr;
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLELIST, 0, material, 0, 0, nullptr);
    if (!mesh)
        return nullptr;
    const int decals = static_cast<int>(m_Decals.size());
    mesh->vertexStride = static_cast<ushort>(DECAL_STRIDE);
    mesh->vertexBuffer = m_pDecalVertices;
    mesh->indexBuffer = m_pDecalIndices;
    mesh->baseVertex = 0;
    mesh->startIndex = 0;
    mesh->vertexCount = decals * static_cast<int>(DECAL_VERTICES);
    mesh->primitiveCount = decals * static_cast<int>(DECAL_PRIMITIVES);
    mesh->weightsPerVertex = 0;
    mesh->userData = m_Decals.data();
    mesh->instanceLimit = 1;
    mesh->meshFlags |= realReflection ? DECAL_REAL_REFLECTION : DECAL_ENVIRONMENT;
    pipeline->InsertToAmbientSet(mesh);
    return mesh;
}

} // namespace qlr
