// Stand-in: the particle system's table of emitter parameter textures,
// indexed by an emitter definition's row; it holds a reference to each.
#pragma once

#include "common/qlr_strings.h"

namespace qlr {

class Texture;

class QLR_API ParticleParameterTextures {
public:
    static constexpr uint COUNT = 256;

    ParticleParameterTextures() = default;
    ~ParticleParameterTextures();
    ParticleParameterTextures(const ParticleParameterTextures&) = delete;
    ParticleParameterTextures& operator=(const ParticleParameterTextures&) = delete;

    // Null past the table or for an empty entry.
    Texture* Get(uint index) const { return index < COUNT ? m_Textures[index] : nullptr; }
    // Adds a reference to the texture and releases the one replaced; false
    // past the table.
    bool Set(uint index, Texture* texture);

private:
    Texture* m_Textures[COUNT] = {};
};

} // namespace qlr
