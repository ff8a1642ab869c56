// A non-interactive entity whose material takes two colours and a screen
// scale: the first colour is 0 while a colour is set, the second is the
// colour with red and blue exchanged (as the strategic map's materials
// read them). SetModel shows the object of a preloaded key (-1 none).
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/NonInteractiveEntity.h"

namespace game {

class Colorizable : public NonInteractiveEntity {
public:
    // The values the material reads, in the order it reads them.
    struct Vars {
        std::uint32_t color0 = 0;
        std::uint32_t color1 = 0xFFFFFFFFu;
        float scale = 1.0f;
    };

    Colorizable(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}

    // 0xAARRGGBB.
    void SetColor(std::uint32_t argb);
    // Channels 0..1 each; the alpha stays.
    void SetRGB(float r, float g, float b);
    void SetAlpha(float a);
    void SetScreenScale(float scale) { m_vars.scale = scale; }
    // Both colour variables as the material reads them (0xAABBGGRR).
    void SetVariableColors(std::uint32_t first, std::uint32_t second)
    {
        m_vars.color0 = first;
        m_vars.color1 = second;
    }
    const Vars& GetVars() const { return m_vars; }

    // Shows the object found for the preloaded key; key -1 (or no object)
    // shows none and hides the entity.
    using NonInteractiveEntity::SetModel;
    void SetModel(int key, qlr::VObject* found);
    int GetModelKey() const { return m_modelKey; }
    void CleanUp() override;

private:
    Vars m_vars;
    int m_modelKey = -1;
};

} // namespace game
