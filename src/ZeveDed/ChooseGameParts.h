// The game's set-up: the one place where each part of the game is chosen
// that the shell, the session, the user interface, the players and the
// entities hold only through its face. The program runs it first, before
// it makes any of them; they learn what was chosen through the parts
// structures and the service slots they declare themselves (GameParts,
// SessionParts, the services' Choose).
#pragma once

void ChooseGameParts();

// The part of the set-up beyond the shell's parts: what the game object
// makes for itself (SessionParts) and the services the entities, the
// players and the session's network side reach. ChooseGameParts runs it;
// the test, fuzz, benchmark and tool programs run it alone and keep the
// shell's parts each their own choice.
void ChooseSessionParts();
