#include "standins/qlr_videowidget.h"

namespace qlr {

int VideoWidget::Play(int command)
{
    enum { PLAY, STOP, REWIND, POSITION, REPEAT, ISPLAYING };
    if (command < PLAY || command > ISPLAYING)
        return 0;
    m_Commands.Insert(command);
    if (command == PLAY)
        m_bPlaying = true;
    else if (command == STOP)
        m_bPlaying = false;
    else if (command == ISPLAYING)
        return m_bPlaying ? 1 : 0;
    return 1;
}

} // namespace qlr
