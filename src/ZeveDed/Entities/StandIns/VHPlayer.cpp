#include "ZeveDed/Entities/StandIns/VHPlayer.h"

#include <algorithm>
#include <string>

#include "ZeveDed/Entities/StandIns/EntityBasic.h"
#include "standins/GameStandIns.h"

VHPlayer::~VHPlayer() = default;

game::EntityBasic* VHPlayer::GetCarrierBasic()
{
    if (m_index == 0)
        return nullptr;
    if (!m_carrierBasic) {
        m_carrierBasic = std::make_unique<game::EntityBasic>();
        m_carrierBasic->SetSlot(0);
        m_carrierBasic->BindPlayer(this);
    }
    return m_carrierBasic.get();
}

void VHPlayer::RemoveUnit(qlr::Entity* unit)
{
    m_units.erase(std::remove(m_units.begin(), m_units.end(), unit), m_units.end());
}

unsigned VHPlayer::AddAssembly(game::EntityBasic* assembly)
{
    const auto slot = static_cast<unsigned>(m_assemblies.size());
    m_assemblies.push_back(assembly);
    if (assembly) {
        assembly->SetSlot(slot);
        assembly->BindPlayer(this);
    }
    return slot;
}

namespace {

void NotePlayerStep(unsigned index, const char* step)
{
    gamestandins::StepLog().push_back("Player " + std::to_string(index) + " " + step);
}

} // namespace

void VHPlayer::DropCarrierLinks()
{
    m_units.clear();
    m_carrier = nullptr;
    // The carrier goes with the world; its record stays the player's.
    if (m_carrierBasic)
        m_carrierBasic->Adopt(nullptr);
    NotePlayerStep(m_index, "DropCarrierLinks");
}

void VHPlayer::PrepareStatistics()
{
    m_statistics = true;
    NotePlayerStep(m_index, "PrepareStatistics");
}

void VHPlayer::ReleaseStatistics()
{
    m_statistics = false;
    NotePlayerStep(m_index, "ReleaseStatistics");
}

void VHPlayer::ReadyUnits()
{
    NotePlayerStep(m_index, "ReadyUnits");
}

void VHPlayer::RefreshIslandLinks()
{
    NotePlayerStep(m_index, "RefreshIslandLinks");
}

void VHPlayer::SpawnStartUnits()
{
    if (!m_carrier)
        m_carrier = m_startCarrier;
    NotePlayerStep(m_index, "SpawnStartUnits");
}

void VHPlayer::ClearWaypoint()
{
    NotePlayerStep(m_index, "ClearWaypoint");
}
