// The game's sound shaders. The interface sounds live in their own file.
#include "sounds/interface.h"

sound "ship_engine"
{
    "ships/engine_loop"
    type spatial
    range half
    minrange 256
    beginloop 0
    endloop 88200
}

sound "ship_horn"
{
    "ships/horn_a"
    "ships/horn_b"
    type spatial
    range high
    priority 20
}

// The carrier's hull: a blow against something solid, running aground and
// scraping along the sea bed.
sound "vehicles/carrier_collision"
{
    "sounds/parts/crate_burst"
    type spatial
    range high
    priority 10
}

sound "vehicles/carrier_grounded"
{
    "ships/hull_grounded"
    type spatial
    range high
    priority 10
}

sound "vehicles/carrier_scraping"
{
    "ships/hull_scrape"
    type spatial
    range half
    beginloop 0
    endloop 88200
}

// A crate bursting: a short thud of splintering wood.
sound "crate_burst"
{
    "sounds/parts/crate_burst"
    type spatial
    range high
}

sound "harbour_wind"
{
    "ambience/wind"
    type ambient
    volume 0.6
    stream true
}

// The sound of cutscene and splash videos, which plays the video's own
// audio stream.
sound "default_video"
{
    type ambient
}

// The campaign's spoken lines: a dialog key's sound is "dialogs/" and the
// key; its first sample names the speaker's lip-sync ("sounds/hello.anno").
sound "dialogs/dlg_voyage"
{
    "sounds/hello"
    type spatial
    range half
}
