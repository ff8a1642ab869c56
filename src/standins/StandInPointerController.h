// Stand-in: the pointer controller without its pointer images. It is in
// its move mode (state 4) while the session shows the strategic map and
// the controlled player has a current unit, and idle (state 0) otherwise;
// its own pointer is always the arrow. It never takes a click itself and
// never follows the map cursor.
#pragma once

#include "ZeveDed/Shell/PointerController.h"

namespace gamestandins {

class StandInPointerController : public PointerController {
public:
    void SetShape(int shape) override { m_shape = shape; }
    int GetShape() const override { return m_shape; }
    void Update(float) override {}
    // Asked of the session (GetGame) each time.
    int GetState() const override;
    int GetIndex() const override { return IndexArrow; }
    bool Follows() const override { return false; }
    bool IsPressed() const override { return m_pressed; }
    void Press() override { m_pressed = true; }
    bool Click() override;
    void Follow() override {}
    void Reset() override { m_pressed = false; }

private:
    int m_shape = IndexNone;
    bool m_pressed = false;
};

} // namespace gamestandins
