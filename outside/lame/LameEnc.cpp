/*
 * Serves the MP3 encoder calls listed under lame_enc.dll with functions built on libmp3lame.
 * RegisterLameEncModule publishes their addresses as a virtual module. The stream handle they
 * share is the address of a heap TStream, made by beInitStream and freed by beCloseStream.
 * beEncodeChunk runs once per chunk, beDeinitStream then writes out what the encoder still holds,
 * and beCloseStream must come last.
 */
#include <lame/lame.h>
#include <algorithm>
#include "outside/lame/LameEncApi.h"
#include "platform/win32/Library.h"

namespace {
// Frames, that is samples per channel, in one chunk: a stereo caller is told 2304 samples and an
// output buffer of 1.25 * 1152 + 7200 = 8640 bytes.
constexpr DWORD kChunkFrames = 1152;
// libmp3lame's own bound for the output of n samples a channel.
DWORD outputBound(DWORD frames) { return DWORD(1.25 * frames + 7200); }

struct TStream {
  lame_t lame = nullptr;
  int channels = 2;
};

BE_ERR beInitStream(BE_CONFIG* config, DWORD* samples, DWORD* bufferSize, HBE_STREAM* stream) {
  if (!config || !samples || !bufferSize || !stream || config->dwConfig != BE_CONFIG_LAME || config->dwSampleRate == 0)
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
  auto* s = new TStream;
  s->channels = config->nMode == BE_MP3_MODE_MONO ? 1 : 2;
  s->lame = lame_init();
  if (!s->lame) {
    delete s;
    return BE_ERR_NO_MORE_HANDLES;
  }
  lame_set_in_samplerate(s->lame, int(config->dwSampleRate));
  if (config->dwReSampleRate) lame_set_out_samplerate(s->lame, int(config->dwReSampleRate));
  lame_set_num_channels(s->lame, s->channels);
  lame_set_mode(s->lame, s->channels == 1 ? MONO : config->nMode == BE_MP3_MODE_JSTEREO ? JOINT_STEREO : STEREO);
  // Below 32 kHz the stream is MPEG-2 or 2.5, whose bit rates stop at 160 and 64 kbit/s.
  const int rate = int(config->dwReSampleRate ? config->dwReSampleRate : config->dwSampleRate);
  // A request for 192 kbit/s becomes 160 at 22050 Hz and 64 at 11025 Hz, and stays 192 at 44100
  // Hz.
  const int maxRate = rate < 16000 ? 64 : rate < 32000 ? 160 : 320;
  lame_set_brate(s->lame, std::min(int(config->dwBitrate), maxRate));
  lame_set_error_protection(s->lame, config->bCRC != 0);
  lame_set_copyright(s->lame, config->bCopyright != 0);
  lame_set_original(s->lame, config->bOriginal != 0);
  // LAME's VBR tag is a frame at the start that has to be rewritten once the stream is complete;
  // these calls only hand out bytes in order, so it is off.
  lame_set_bWriteVbrTag(s->lame, 0);
  if (config->bEnableVBR) {
    lame_set_VBR(s->lame, vbr_default);
    lame_set_VBR_q(s->lame, config->nVBRQuality);
  }
  // Validates and applies the settings, so the setters have to run before it.
  if (lame_init_params(s->lame) < 0) {
    lame_close(s->lame);
    delete s;
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
  }
  *samples = kChunkFrames * DWORD(s->channels);
  *bufferSize = outputBound(kChunkFrames);
  *stream = reinterpret_cast<HBE_STREAM>(s);
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beEncodeChunk(HBE_STREAM stream, DWORD samples, const std::int16_t* input, BYTE* output, DWORD* written) {
  auto* s = reinterpret_cast<TStream*>(stream);
  if (!s || !written) return BE_ERR_INVALID_HANDLE;
  *written = 0;
  // The count covers all channels together: 2304 stereo samples are 1152 frames.
  const DWORD frames = samples / DWORD(s->channels);
  if (frames > kChunkFrames) return BE_ERR_BUFFER_TOO_SMALL;  // the caller's buffer holds one chunk's output
  const int n = s->channels == 1 ? lame_encode_buffer(s->lame, input, input, int(frames), output, int(outputBound(frames)))
                                 : lame_encode_buffer_interleaved(s->lame, const_cast<short*>(input), int(frames), output,
                                                                  int(outputBound(frames)));
  // Zero is a normal result, as LAME gathers input until it has a whole frame; only negative
  // values are errors.
  if (n < 0) return BE_ERR_BUFFER_TOO_SMALL;
  *written = DWORD(n);
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beDeinitStream(HBE_STREAM stream, BYTE* output, DWORD* written) {
  auto* s = reinterpret_cast<TStream*>(stream);
  if (!s || !written) return BE_ERR_INVALID_HANDLE;
  // Flushing leaves the TStream alive; the handle still has to go to beCloseStream.
  const int n = lame_encode_flush(s->lame, output, int(outputBound(kChunkFrames)));
  *written = n > 0 ? DWORD(n) : 0;
  return BE_ERR_SUCCESSFUL;
}

BE_ERR beCloseStream(HBE_STREAM stream) {
  auto* s = reinterpret_cast<TStream*>(stream);
  if (!s) return BE_ERR_INVALID_HANDLE;
  lame_close(s->lame);
  delete s;
  return BE_ERR_SUCCESSFUL;
}
}  // namespace

void RegisterLameEncModule() {
  // The static local is initialised once, even with several threads calling, so later calls
  // register nothing.
  static const bool done = [] {
    RegisterVirtualModule(QStringLiteral("lame_enc.dll"), {{"beInitStream", ExportAddress(&beInitStream)},
                                                           {"beEncodeChunk", ExportAddress(&beEncodeChunk)},
                                                           {"beDeinitStream", ExportAddress(&beDeinitStream)},
                                                           {"beCloseStream", ExportAddress(&beCloseStream)}});
    return true;
  }();
  (void)done;
}
