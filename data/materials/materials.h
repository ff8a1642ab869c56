// The game's material sources (none yet).
