#include "AILib/Player.h"

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"

std::uint32_t Player::HashName(const char* name)
{
    std::uint32_t h = 0;
    for (const char* c = name; c && *c; ++c)
        h = h * 37u + std::uint32_t(std::int32_t(static_cast<signed char>(*c)));
    return h;
}

Player::Player(const char* name, std::uint8_t flag, void* owner, std::uint32_t sideId)
    : AIScriptInstance(tideai::GetAIScriptModule(), kClassName), m_name(name ? name : ""), m_flag(flag),
      m_owner(owner), m_sideId(sideId)
{
    m_handle = std::make_unique<Handle>();
    m_handle->player = this;
    m_handle->nameHash = HashName(m_name.c_str());
}

Player::~Player()
{
    // A side of its own takes its threat maps with it: no set is found
    // under a side gone. A side whose id the game's record gave keeps its
    // maps until that record lets them go.
    if (m_sideId == 0)
        if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
            manager->RemoveThreatMap(GetSideId());
    m_handle.reset();
}

bool Player::IsEnemyOf(const Player* other) const
{
    if (!other || other == this || IsAlly(other))
        return false;
    const std::uint32_t mine = m_handle ? m_handle->nameHash : HashName(m_name.c_str());
    const std::uint32_t theirs = other->m_handle ? other->m_handle->nameHash : HashName(other->m_name.c_str());
    if (mine != theirs)
        return true;
    // Names that only hash alike are two sides.
    return m_name != other->m_name;
}

void Player::AddAlly(const Player& ally)
{
    if (&ally == this)
        return;
    if (!m_allies)
        m_allies = std::make_unique<std::set<unsigned>>();
    m_allies->insert(ally.GetSerial());
}

void Player::RemoveAlly(const Player& ally)
{
    if (!m_allies)
        return;
    m_allies->erase(ally.GetSerial());
    if (m_allies->empty())
        m_allies.reset();
}

bool Player::IsAlly(const Player* other) const
{
    return other && m_allies && m_allies->count(other->GetSerial()) != 0;
}
