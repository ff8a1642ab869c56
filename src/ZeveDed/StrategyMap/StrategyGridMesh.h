// The lines of the strategic map's coordinate grid: a line list in the
// object's x-y plane, centred on its origin. A plain grid (subdivision 0 or
// 1) draws its lines across and along every cell's width from edge to edge,
// both edges included; a subdivided one draws only the subdivision - 1 fine
// lines inside each cell, stepping over the positions of the plain lines.
// It is built whenever its size changes.
#pragma once

#include <cstdint>

#include "ZeveDed/StrategyMap/VStrategyObject.h"

namespace strategymap {

class StrategyGridMesh : public VStrategyObject {
public:
    // linesAcross lines run parallel to x, linesAlong parallel to y.
    StrategyGridMesh(const char* materialName, std::int32_t linesAcross, std::int32_t linesAlong,
                     std::int32_t subdivision);

    // Builds the grid for that extent unless both sizes equal the stored
    // ones and it is built. The entity (may be null) hears that its visual
    // changed.
    void SetSize(qlr::Entity* entity, float width, float height);
    // (width, height); the third value is not used.
    void Set(qlr::Entity* entity, float width, float height, float) override { SetSize(entity, width, height); }
    void Rebuild() override { Build(nullptr); }

    // The vertex count the counts give: two a line.
    std::uint32_t CountVertices() const;
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    std::int32_t GetLinesAcross() const { return m_linesAcross; }
    std::int32_t GetLinesAlong() const { return m_linesAlong; }
    std::int32_t GetSubdivision() const { return m_subdivision; }

private:
    void Build(qlr::Entity* entity);

    float m_width = 0.0f;
    float m_height = 0.0f;
    std::int32_t m_linesAcross;
    std::int32_t m_linesAlong;
    std::int32_t m_subdivision;
};

} // namespace strategymap
