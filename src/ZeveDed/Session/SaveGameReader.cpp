#include "ZeveDed/Session/SaveGameReader.h"

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"

namespace {

void* NoObject(qlr::uint, const char*)
{
    return nullptr;
}

IslandModel* IslandByNumber(void* game, int number)
{
    return static_cast<CGame*>(game)->GetIsland(number);
}

} // namespace

SaveGameReader::SaveGameReader(CGame& game, qlr::CInputStream* stream, qlr::StaticBuffer* pool)
    : qlr::SerializeInputAdapter(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, stream, pool), m_game(game)
{
    // Blocks name their objects: the islands by template, the players by
    // name. Only these names may come out of the file.
    for (int i = 0; i < game.GetNumIslands(); ++i)
        m_accepted.push_back(game.GetIsland(i)->GetTemplateName());
    for (unsigned i = 0; i < game.GetPlayerCount(); ++i)
        m_accepted.push_back(game.GetPlayer(i)->GetName());
    for (const std::string& name : m_accepted)
        if (!qlr::SerializeFactory::IsRegistered(name.c_str()))
            qlr::SerializeFactory::Register(name.c_str(), NoObject);
}

SaveGameReader::~SaveGameReader()
{
    for (const std::string& name : m_accepted)
        if (qlr::SerializeFactory::Find(name.c_str()) == NoObject)
            qlr::SerializeFactory::Unregister(name.c_str());
}

void* SaveGameReader::CreateObject(qlr::uint, qlr::uint type, const char* className)
{
    switch (type) {
    case TAG_GAME:
        return &m_game;
    case TAG_CAMPAIGN:
        return GetCampaign();
    case TAG_ISLAND: {
        const int index = className ? m_game.FindIslandIndexByTemplate(className) : -1;
        return m_game.GetIsland(index);
    }
    case TAG_PLAYER:
        return className ? m_game.FindPlayerByName(className) : nullptr;
    default:
        return nullptr;
    }
}

void SaveGameReader::RestoreObject(void* object, qlr::uint type, const char*)
{
    if (object)
        ReadObject(object, type);
}

bool SaveGameReader::ReadObject(void* object, qlr::uint type)
{
    switch (type) {
    case TAG_GAME:
        static_cast<CGame*>(object)->Serialize(*this);
        break;
    case TAG_CAMPAIGN:
        static_cast<qlr::Instance*>(object)->Serialize(*this);
        break;
    case TAG_ISLAND:
        // The island's own record is not kept yet: its one fixed value.
        ReadUInt32();
        break;
    case TAG_PLAYER:
        static_cast<VHPlayer*>(object)->Read(*this, IslandByNumber, &m_game);
        break;
    default:
        break;
    }
    return true;
}
