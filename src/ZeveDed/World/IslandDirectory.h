// The session's islands as the players and the islands' natives ask for
// them: the island of an area number, how many there are, the island the
// game is at, the island nearest to a point of the map, and the radio that
// plays the controlled player's messages. The session implements it.
#pragma once

class IslandModel;
class RadioProtocol;

class IslandDirectory {
public:
    virtual ~IslandDirectory() = default;

    // Null for a number that names no island.
    virtual IslandModel* GetIsland(int area) const = 0;
    virtual int GetNumIslands() const = 0;
    // Null when the game is at no island.
    virtual IslandModel* GetCurrentIsland() const = 0;
    // The area number of the island nearest to the point in 2D; -1 when
    // there is none.
    virtual int FindNearestIsland2D(float x, float y) = 0;
    virtual RadioProtocol* GetRadio() = 0;

    // The running session's, or null without one.
    static IslandDirectory* OfGame();
};
