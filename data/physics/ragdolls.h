// The game's ragdolls (none yet).
