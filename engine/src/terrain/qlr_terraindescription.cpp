#include "terrain/qlr_terraindescription.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "terrain/qlr_terrainkeys.h"

namespace qlr {

namespace {

// Up to three numbers separated by blanks, tabs or commas; missing ones 0.
Vector3 ParsePosition(const char* text)
{
    float v[3] = {0.0f, 0.0f, 0.0f};
    const char* p = text;
    for (int i = 0; i < 3 && p && *p; ++i) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        v[i] = std::strtof(p, &end);
        if (end == p)
            break;
        p = end;
    }
    return Vector3(v[0], v[1], v[2]);
}

} // namespace

bool TerrainDescription::IsSafeName(const char* text)
{
    const size_t length = std::strlen(text);
    return length < MAX_NAME && !std::strstr(text, "..") && text[0] != '/' && text[0] != '\\' &&
           !std::strchr(text, ':');
}

bool TerrainDescription::AddLayer(const char* material)
{
    if (layers.Count() >= MAX_LAYERS) {
        LogSeamF(0, "Terrain: more layers are defined than allowed");
        return false;
    }
    layers.Insert(String(material));
    return true;
}

void TerrainDescription::ReadKeys(const TerrainKeys& keys, bool* coordsGiven, bool* nameGiven)
{
    width = keys.GetIntDef(CStr("width"), width);
    height = keys.GetIntDef(CStr("height"), height);
    blocksPerTile = keys.GetIntDef(CStr("blockspertile"), blocksPerTile);
    unitScale = keys.GetFloatDef(CStr("unitscale"), unitScale);
    heightScale = keys.GetFloatDef(CStr("heightscale"), heightScale);
    materialParams[0] = 17920.0f;
    materialParams[1] = 12800.0f;
    const bool hasCoords = keys.IsKeySet(CStr("coords"));
    if (hasCoords)
        coords = keys.GetVectorDef(CStr("coords"), coords);
    if (coordsGiven)
        *coordsGiven = hasCoords;
    bool hasName = false;
    if (keys.IsKeySet(CStr("name"))) {
        const CStr value = keys.GetStringDef(CStr("name"), CStr(""));
        const char* text = value.cstr() ? value.cstr() : "";
        // The name becomes part of the terrain's file names: it stays in
        // the terrain's folder and fits the names' buffers.
        if (!IsSafeName(text)) {
            LogSeamF(4, "Terrain: name \"%.64s\" refused (it must be relative, without \"..\", under %u characters)",
                     text, MAX_NAME - 1);
        } else {
            name = text;
            hasName = name.Length() != 0;
        }
    }
    if (nameGiven)
        *nameGiven = hasName;
    for (uint i = 1;; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "layer%u", i);
        const CStr value = keys.GetStringDef(CStr(key), CStr(""));
        if (!value.cstr() || !*value.cstr() || !AddLayer(value.cstr()))
            break;
    }
}

bool TerrainDescription::ReadOldDescription(const char* fileName, uint blockSize)
{
    TiXmlDocument document;
    if (!fileName || !document.LoadFile(fileName))
        return false;
    return ReadOldDescription(document, blockSize);
}

bool TerrainDescription::ReadOldDescription(const TiXmlDocument& document, uint blockSize)
{
    const TiXmlElement* root = document.FirstChildElement();
    const TiXmlElement* info = root ? root->FirstChildElement("Info") : nullptr;
    if (!info)
        return false;
    info->QueryIntAttribute("Width", &width);
    info->QueryIntAttribute("Height", &height);
    info->QueryFloatAttribute("UnitScale", &unitScale);
    info->QueryIntAttribute("BlocksPerTile", &blocksPerTile);
    if (blocksPerTile == 0) {
        int tilesX = 0;
        info->QueryIntAttribute("TilesX", &tilesX);
        if (tilesX != 0 && blockSize > 1) {
            LogSeamF(0, "Older format of terrain description file used, remove TilesX, TilesY and replace it with "
                        "BlocksPerTile");
            blocksPerTile = static_cast<int>(static_cast<uint>(width) / (blockSize - 1) / static_cast<uint>(tilesX));
        } else {
            blocksPerTile = 1;
        }
    }
    const CStr position = info->Attribute("Position", static_cast<const char*>(nullptr));
    if (position.cstr())
        coords = ParsePosition(position.cstr());
    coords.z += OLD_Z_OFFSET;
    const TiXmlElement* list = root->FirstChildElement("Layers");
    for (uint i = 1; list; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof(tag), "Layer%u", i);
        const TiXmlElement* layer = list->FirstChildElement(tag);
        const CStr material = layer ? layer->Attribute("Material", static_cast<const char*>(nullptr)) : CStr();
        if (!material.cstr() || !*material.cstr() || !AddLayer(material.cstr()))
            break;
    }
    return true;
}

} // namespace qlr
