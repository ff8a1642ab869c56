// A unit's planned route on the strategic map, drawn as a textured path
// line with joints and an arrow head. The unit fills its path data and
// asks for it to be shown or rebuilt; each frame the path makes its line
// object once, and while a rebuild is wanted it uploads the strip (a path
// of fewer than two points, or a strip of fewer than two records, waits
// for the next frame) and applies the wanted visibility.
#pragma once

#include <cstdint>
#include <memory>

#include "ZeveDed/Entities/Colorizable.h"
#include "ZeveDed/StrategyMap/StrategyPathData.h"

namespace strategymap {
class VObjectPath;
} // namespace strategymap

namespace game {

class StrategyPath : public Colorizable {
public:
    static constexpr const char* MaterialName = "gui/strategic/pathline";
    static constexpr std::uint8_t FlagMeshMade = 0x1;
    static constexpr std::uint8_t FlagShown = 0x2;
    static constexpr std::uint8_t FlagRebuild = 0x4;
    static constexpr std::uint8_t FlagWantShown = 0x8;

    StrategyPath(const qlr::Class* cls, const qlr::EntitySource* source);
    ~StrategyPath() override;

    void Show(bool shown);
    void Invalidate() { m_flags |= FlagRebuild; }
    void EOnFrame(qlr::Entity* other, int extra) override;

    strategymap::StrategyPathData& GetPathData() { return *m_data; }
    strategymap::VObjectPath* GetLine() const { return m_line; }
    std::uint8_t GetStateFlags() const { return m_flags; }

    void CleanUp() override;
    void OnDelete() override;

private:
    void ReleaseLine();

    std::unique_ptr<strategymap::StrategyPathData> m_data;
    strategymap::VObjectPath* m_line = nullptr;
    std::uint8_t m_flags = 0;
};

} // namespace game
