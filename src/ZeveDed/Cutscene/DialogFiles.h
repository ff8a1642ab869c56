// The files behind a dialog key: the sound the line plays and the lip-sync
// annotation a speaking character's face follows. Both are read from the
// widget manager's string table, whose rows carry the columns "sound" and
// "lipsyncFile". A path that would leave the data root (a ".." segment, an
// absolute path or a backslash) is refused with one level-3 line,
// and the answer is empty.
#pragma once

#include <string>

// The sound path of a dialog key: the row's "sound" value when it has one,
// else the row's group chain (outermost group first, the root left out),
// each group's name and "/", then the key; "dialogs/" and the key when the
// key is empty or the table does not know it.
std::string ResolveDialogSound(const char* key);

// The lip-sync file of a dialog key: the row's "lipsyncFile" value when it
// is not empty; else the first sample name of the sound shader of the
// key's sound path with ".anno" after it; else "sounds/", that path and
// ".anno".
std::string ResolveLipsyncFile(const char* key);
