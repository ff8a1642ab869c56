// Streams 16-bit PCM that a data source produces while the sound plays.
#pragma once
#include "sound/qlr_xsoundstreaming.h"

namespace qlr {

class XAudioDataSource;

class QLR_API DataSourceStreaming : public XSoundStreaming {
public:
    // Takes a reference on the source; released with the stream.
    DataSourceStreaming(XAudio2System* module, XAudioDataSource* source);
    ~DataSourceStreaming() override;

    // READ_NOT_READY while the source holds fewer than n values.
    int Read(uint8_t* destination, uint n, bool loop, uint& count) override;

private:
    XAudioDataSource* m_pSource;
};

} // namespace qlr
