// The template agents of the AI, by navigation type: what a graph probes
// with when it looks for the container nodes a new sub-graph joins at. The
// AI manager answers it; null where it keeps no template of that type.
#pragma once

class NavUnit;

class NavTemplateSource {
public:
    virtual const NavUnit* GetTemplateUnit(int navigationType) const = 0;

protected:
    ~NavTemplateSource() = default;
};
