// One side of the battle as the AI scripts see it (script class "Player"):
// the side's name, its handle record with the hash of the name, the sides
// allied to it, the flag byte and the game's record of the side that made
// it. Two sides are enemies unless they are one, the one counts the other
// among its allies, or they carry the same name. Its natives "IsEnemyOf"
// and "GetName" are bound with the AI script module.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "AILib/AIScriptInstance.h"
#include "core/qlr_handleserial.h"

class Player : public AIScriptInstance {
public:
    // Its script class in the AI script module (GetAIScriptModule), which a
    // side made while the module has it belongs to.
    static constexpr const char* kClassName = "Player";

    // The side and the hash of its name.
    struct Handle {
        Player* player = nullptr;
        std::uint32_t nameHash = 0;
    };

    // h = h * 37 + c over the name's characters taken as signed bytes, from 0.
    static std::uint32_t HashName(const char* name);

    // The name is copied (null is the empty name); the owner is the game's
    // record of the side, not owned. The side id is what the side's threat
    // maps are kept under: the game's record of a side gives every AI side
    // it makes in turn the same id, so that the maps outlive a side's AI
    // object made anew. Without one (0) the id is the object's own serial,
    // and the side's maps go with the object.
    Player(const char* name, std::uint8_t flag, void* owner, std::uint32_t sideId = 0);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Null is no enemy, nor the side itself, an ally or a side of the same
    // name. Sides whose names hash alike but differ are enemies.
    bool IsEnemyOf(const Player* other) const;
    const char* GetName() const { return m_name.c_str(); }

    // Allies are kept by the serial of the side, so that a side gone and
    // another made in its memory is no ally.
    void AddAlly(const Player& ally);
    void RemoveAlly(const Player& ally);
    bool IsAlly(const Player* other) const;

    // The colour the game shows the side in (0xAARRGGBB), kept for it.
    void SetColor(std::uint32_t color) { m_color = color; }
    std::uint32_t GetColor() const { return m_color; }

    const Handle* GetHandle() const { return m_handle.get(); }
    std::uint8_t GetFlag() const { return m_flag; }
    void* GetOwner() const { return m_owner; }
    unsigned GetSerial() const { return m_serial.Get(); }
    // Never 0.
    std::uint32_t GetSideId() const { return m_sideId != 0 ? m_sideId : m_serial.Get(); }

private:
    std::string m_name;
    std::unique_ptr<Handle> m_handle;
    // Null while the side has no ally.
    std::unique_ptr<std::set<unsigned>> m_allies;
    std::uint8_t m_flag = 0;
    void* m_owner = nullptr;
    std::uint32_t m_color = 0;
    qlr::HandleSerial m_serial;
    std::uint32_t m_sideId = 0;
};
