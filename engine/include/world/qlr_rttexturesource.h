// A widget that renders into a texture, as the visual-object instances of
// entities keep it (Entity::SetRTTexture): the widget library's
// render-target texture widget implements it. The sources alive are known,
// so that an instance still holding a destroyed widget lets go of it
// instead of asking it for its texture; a holder keeps the source's serial
// with it, as a source made later in the memory of one that went is
// another.
#pragma once

#include "core/qlr_handleserial.h"
#include "qlr_api.h"

namespace qlr {

class Texture;

class QLR_API RTTextureSource {
public:
    RTTextureSource();
    virtual ~RTTextureSource();
    RTTextureSource(const RTTextureSource&) = delete;
    RTTextureSource& operator=(const RTTextureSource&) = delete;

    // The texture the widget renders into (null before its first drawing);
    // asking for it has the widget draw into it at the next drawing pass.
    virtual Texture* GetTexture() = 0;

    // A number no other source of the run has (never 0; see HandleSerial).
    uint GetSourceSerial() const { return m_Serial.Get(); }

    // Whether that source still lives: at its address and of that serial.
    static bool IsLive(const RTTextureSource* source, uint serial);

private:
    HandleSerial m_Serial;
};

} // namespace qlr
