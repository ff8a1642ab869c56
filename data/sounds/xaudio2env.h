// The game's sound environments (none yet).
