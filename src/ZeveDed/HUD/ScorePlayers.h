// What the multiplayer score table reads of the game: its players by index
// (0 is the local side, which has no row), their names and their scores.
#pragma once

class PlayerScore;

class ScorePlayers {
public:
    virtual ~ScorePlayers() = default;
    virtual int GetPlayerCount() const = 0;
    // Null when there is no player at that index; the name may be empty.
    virtual const char* GetPlayerName(int index) const = 0;
    virtual const PlayerScore* GetPlayerScore(int index) const = 0;
};
