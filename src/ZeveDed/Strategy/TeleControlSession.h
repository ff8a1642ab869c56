// What the tele-control asks of the game session: the player whose units it
// commands (the controlled player), whether that player steers a unit
// directly, which view is shown and the switch between them (the session's
// switch tells the campaign), the orders the strategy layer carries out for
// the player, the entity the controlled entity designates, and the
// strategic interface's context-menu flag. The game object implements it.
#pragma once

namespace qlr {
class Entity;
} // namespace qlr

namespace game {
class PlayerOrders;
} // namespace game

class VHPlayer;

class TeleControlSession {
public:
    virtual ~TeleControlSession() = default;

    // The session as this face; null without a game or when the game is
    // not one.
    static TeleControlSession* Get();

    // Null without a controlled player.
    virtual VHPlayer* GetTelePlayer() = 0;
    virtual bool HasTeleDirectControl() = 0;
    virtual bool IsTeleMapShown() = 0;
    virtual bool IsTeleActionShown() = 0;
    // Whether the view switched.
    virtual bool SwitchTeleView() = 0;
    // Null when the session carries out no orders.
    virtual game::PlayerOrders* GetTeleOrders() = 0;
    // Null when the controlled entity designates none.
    virtual qlr::Entity* GetTeleDesignatedEntity() = 0;
    virtual void SetTeleContextMenu(bool on) = 0;
};
