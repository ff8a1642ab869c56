// What holds a unit's marker on the strategic map: the ExquisiteDef row of
// the marker it shows (-1: none) and the marker the session made for it. The marker names its holder back through a slot of
// its own; whichever of the two goes first clears the other's link.
#pragma once

namespace game {

class GameEntity;

class MarkerOwner {
public:
    virtual int GetMarkerDefinition() const = 0;
    GameEntity* GetMarker() const { return m_marker; }
    // The marker bound, its slot (back) naming this holder from now on;
    // a marker bound before is let go first.
    void BindMarker(GameEntity* marker, MarkerOwner*& back)
    {
        UnbindMarker();
        m_marker = marker;
        m_back = &back;
        back = this;
    }
    // The marker let go: its slot no longer names this holder.
    void UnbindMarker()
    {
        if (m_back)
            *m_back = nullptr;
        m_back = nullptr;
        m_marker = nullptr;
    }

protected:
    MarkerOwner() = default;
    ~MarkerOwner() { UnbindMarker(); }
    MarkerOwner(const MarkerOwner&) = delete;
    MarkerOwner& operator=(const MarkerOwner&) = delete;

private:
    GameEntity* m_marker = nullptr;
    MarkerOwner** m_back = nullptr;
};

} // namespace game
