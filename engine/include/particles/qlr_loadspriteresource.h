// The loader of sprite files. Load parses a definition into the values it
// holds (sizes, direction, bounds, drawing distance, frames and the
// materials it looked up and loaded); Apply hands them to the sprite,
// taking the sprite's former lists, which go with the loader. A refused
// file leaves the loader empty, its materials given back.
//
// The file is read line by line; the first token names the line, without
// regard to case: "size" w [h] (one number sets both), "direction" x y z
// (fewer numbers: ignored), "framegroup" (ignored); any other word is a
// frame whose material is that name (with case; a quoted name loses its
// quotes). At most 256 distinct material names.
#pragma once

#include <string>
#include <vector>

#include "math/qlr_vector.h"
#include "resources/qlr_resource.h"

namespace qlr {

class CInputStream;
class Material;
class Sprite;

class QLR_API LoadSpriteResource : public LoadVObjectResource {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADSPRITERESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadVObjectResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadSpriteResource"; }

    static constexpr uint MAX_MATERIALS = 256;

    // Holds a reference on the sprite.
    explicit LoadSpriteResource(Sprite* sprite);
    ~LoadSpriteResource() override;
    LoadSpriteResource(const LoadSpriteResource&) = delete;
    LoadSpriteResource& operator=(const LoadSpriteResource&) = delete;

    CStr GetName() override;
    // Opens the sprite's file by its name and reads it.
    bool DoLoad() override;
    bool Load(CInputStream* stream);
    void Apply() override;
    uint GetDataSize() override { return 0; }
    Sprite* GetObject() const { return m_pSprite; }

private:
    friend class Sprite;
    void FreeMaterials();

    Sprite* m_pSprite;
    float m_fHalfWidth = 0.0f;
    float m_fHalfHeight = 0.0f;
    Vector3 m_Direction = Vector3(0.0f, 0.0f, 1.0f);
    AAB m_Box = AAB(0, 0, 0, 0, 0, 0);
    float m_fRadius = 0.0f;
    int m_iMaxDistance = 0x7FFFFFFF;
    std::vector<uint> m_Frames;
    std::vector<Material*> m_Materials;
};

} // namespace qlr
