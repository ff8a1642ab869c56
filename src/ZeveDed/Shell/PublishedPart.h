// The end of a part of the game's shell that is published through a
// Get/Set pair (GetMusicPlayer/SetMusicPlayer, ...): unpublished first when
// it is the one published, then deleted, and its slot emptied.
#pragma once

template <class Part>
void DeletePublishedPart(Part*& part, Part* (*published)() = nullptr, void (*publish)(Part*) = nullptr)
{
    if (!part)
        return;
    if (published && publish && published() == part)
        publish(nullptr);
    delete part;
    part = nullptr;
}
