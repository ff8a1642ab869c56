// The default key bindings the options menu restores: key name (as the
// controls module names the keyboard's keys), action name and modifiers
// (0x20 ctrl, 0x40 alt, 0x80 shift), in the table's order.
#pragma once

#include <vector>

struct DefaultKeyRow {
    const char* key;
    const char* action;
    unsigned modifiers;
};

const std::vector<DefaultKeyRow>& DefaultKeyTable();
