#include "ZeveDed/StrategyMap/StrategyGrid.h"

#include "ZeveDed/StrategyMap/StrategyGridMesh.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_entity.h"

namespace game {

StrategyGrid::StrategyGrid(const qlr::Class* cls, const qlr::EntitySource* source)
    : NonInteractiveEntity(cls, source)
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    ClearFlags(qlr::TFL_SOLID);
    SetEventMask(8);
    InitFromSource(source);
}

StrategyGrid::~StrategyGrid()
{
    // An entity that goes without its deletion step (no class object)
    // still lets go of what it owns.
    CleanUp();
}

void StrategyGrid::Setup(float width, float height)
{
    BuildGrid(MajorMaterial, width, height, Cells, Cells, 0);
    qlr::Class* cls = GetClass();
    qlr::ScriptModule* module = cls ? cls->GetModule() : nullptr;
    qlr::Instance* made = module ? module->New("StrategyGrid", true, nullptr) : nullptr;
    auto* fine = dynamic_cast<StrategyGrid*>(made);
    if (!fine) {
        if (made)
            made->Delete();
        return;
    }
    if (StrategyGrid* old = m_fineGrid.Get())
        old->Delete();
    m_fineGrid.Set(fine);
    fine->BuildGrid(FineMaterial, width, height, Cells, Cells, FineSubdivision);
}

void StrategyGrid::BuildGrid(const char* material, float width, float height, std::int32_t n, std::int32_t m,
                             std::int32_t subdivision)
{
    ReleaseMesh();
    m_mesh = new strategymap::StrategyGridMesh(material, n + 4, m + 4, subdivision);
    // Two major cells beyond each side.
    m_mesh->SetSize(this, width + 4.0f * width / float(n - 1), height + 4.0f * height / float(m - 1));
    SetObject(m_mesh, nullptr);
    SetVisualObject(m_mesh);
    SetFlags(qlr::TFL_VISIBLE);
    Update();
}

void StrategyGrid::ReleaseMesh()
{
    ReleaseOwnedVisual(m_mesh);
    m_mesh = nullptr;
}

void StrategyGrid::CleanUp()
{
    NonInteractiveEntity::CleanUp();
    ReleaseMesh();
    if (StrategyGrid* fine = m_fineGrid.Get()) {
        m_fineGrid.Reset();
        fine->Delete();
    }
}

void StrategyGrid::OnDelete()
{
    // Whoever holds the grid lets go of it now.
    ResetReferences();
    CleanUp();
    NonInteractiveEntity::OnDelete();
}

} // namespace game
