#pragma once
// Plain audio files: MPEG audio (layers 1 to 3, behind ID3v2 tags), WAV and FLAC.
#include "demux/common/Demuxer.h"

enum TMpegAudioKind : std::int32_t { MpegAudioKindNone = 0, MpegAudioKindMpeg = 1, MpegAudioKindWav = 2, MpegAudioKindFlac = 3 };

// Installs the callbacks; the header read decides. Always true.
bool OpenMpegAudioDemuxer(Tdemuxer* demuxer);
// What the header read found (the file source's format probe asks for MPEG audio).
TMpegAudioKind MpegAudioDemuxerKind(const Tdemuxer* demuxer);
