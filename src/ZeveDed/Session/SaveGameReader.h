// The reader of a save's body: a serialisation reader that finds or makes
// the object of each block by its tag and reads its content. Only the
// objects the game knows are made: the game object ("GAME"), the campaign
// instance ("CMPG"), the players ("VHPL") and islands ("ISLD") of the
// running session by name; any other tag or name makes nothing, and the
// block is passed over.
#pragma once

#include <string>
#include <vector>

#include "core/qlr_serialize.h"

class CGame;

class SaveGameReader : public qlr::SerializeInputAdapter {
public:
    static constexpr qlr::uint TAG_GAME = qlr::MakeTypeCode('E', 'M', 'A', 'G');
    static constexpr qlr::uint TAG_CAMPAIGN = qlr::MakeTypeCode('G', 'P', 'M', 'C');
    static constexpr qlr::uint TAG_ISLAND = qlr::MakeTypeCode('D', 'L', 'S', 'I');
    static constexpr qlr::uint TAG_PLAYER = qlr::MakeTypeCode('L', 'P', 'H', 'V');

    // The stream is positioned at the file's start; the class names the
    // game's session may hold are accepted while the reader lives.
    SaveGameReader(CGame& game, qlr::CInputStream* stream, qlr::StaticBuffer* pool);
    ~SaveGameReader() override;
    SaveGameReader(const SaveGameReader&) = delete;
    SaveGameReader& operator=(const SaveGameReader&) = delete;

    void* CreateObject(qlr::uint address, qlr::uint type, const char* className) override;
    void RestoreObject(void* object, qlr::uint type, const char* className) override;
    // Reads the content of one object; true for every tag.
    bool ReadObject(void* object, qlr::uint type);

private:
    CGame& m_game;
    std::vector<std::string> m_accepted;
};
