// The game's tuning constants, read by ID from the static data's Constant
// rows when the framework loads the data; before that they hold compiled
// defaults. Used from the main thread only.
#pragma once

#include <map>

class DataTemplateStore;

class GameConstants {
public:
    GameConstants();

    // Reads every constant the game uses from the store's Constant table,
    // each with its transform (an ID the table lacks takes the table's
    // dummy row). Without a store or table the values stay.
    void Load(const DataTemplateStore* store);
    // The value under an ID; fallback for an ID the game does not read.
    float Get(int id, float fallback = 0.0f) const;

private:
    std::map<int, float> m_values;
};

// The process's constants.
GameConstants& GetGameConstants();
