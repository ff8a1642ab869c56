// The game's set-up: the one place where each part of the game is chosen
// that the shell, the session, the user interface, the players and the
// entities hold only through its face. The program runs it first, before
// it makes any of them; they learn what was chosen through the parts
// structures and the service slots they declare themselves (GameParts,
// SessionParts, the services' Choose).
#pragma once

void ChooseGameParts();
