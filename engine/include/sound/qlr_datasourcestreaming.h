// Streams 16-bit PCM that a data source produces while the sound plays.
// Its buffers hold a quarter of a second of the source's frames, so a
// producer that keeps more than that ready (the video player keeps one
// second) feeds the voice whatever its channel count.
#pragma once
#include "sound/qlr_xsoundstreaming.h"

namespace qlr {

class XAudioDataSource;

class QLR_API DataSourceStreaming : public XSoundStreaming {
public:
    // Takes a reference on the source; released with the stream.
    DataSourceStreaming(XAudio2System* module, XAudioDataSource* source);
    ~DataSourceStreaming() override;

    // READ_NOT_READY while the source holds fewer than n values, until the
    // source has finished: then what is left is read (the last, short
    // buffer) and READ_END follows.
    int Read(uint8_t* destination, uint n, bool loop, uint& count) override;

private:
    XAudioDataSource* m_pSource;
};

} // namespace qlr
