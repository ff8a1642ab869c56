// The game's sound shaders (none yet).
