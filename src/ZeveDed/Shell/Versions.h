// The program's version and the versions of saves it can read.
#pragma once

struct SaveVersion {
    int major = 1;
    int minor = 5;
    int build = 26;
};

// "1.5.0026": the program's version, the data version expected of the
// static data cache and the version written into saves.
const char* GetVersion();

// True for 1.1.0027 up to 1.5.0026; an older or newer version logs why it
// cannot be loaded (level 4) and answers false.
bool CheckSaveVersion(int major, int minor, int build);

// Reads "major.minor.build" into the version and checks it. A text that
// does not hold three numbers is refused and leaves the version as it was.
bool SetSaveVersion(const char* text, SaveVersion& version);
