#include "standins/qlr_particleparametertextures.h"

#include "render/qlr_texture.h"

namespace qlr {

ParticleParameterTextures::~ParticleParameterTextures()
{
    for (Texture*& t : m_Textures)
        if (t) {
            t->Release();
            t = nullptr;
        }
}

bool ParticleParameterTextures::Set(uint index, Texture* texture)
{
    if (index >= COUNT)
        return false;
    if (texture)
        texture->AddRef();
    if (m_Textures[index])
        m_Textures[index]->Release();
    m_Textures[index] = texture;
    return true;
}

} // namespace qlr
