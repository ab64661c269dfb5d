#include "pipeline/dshowutil/PcmMediaType.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

DWORD PcmChannelMask(int channels) {
  switch (channels) {
    case 1: return 0x4;
    case 2: return 0x3;
    case 3: return 0x7;
    case 4: return 0x33;
    case 5: return 0x37;
    case 6: return 0x3F;
    default: return 0;
  }
}

void SetPcmMediaType(TBCMediaType* pmt, int channels, int rate, int bits) {
  pmt->InitMediaType();
  pmt->SetType(&MEDIATYPE_Audio);
  pmt->SetSubtype(&MEDIASUBTYPE_PCM);
  pmt->SetFormatType(&FORMAT_WaveFormatEx);
  pmt->SetSampleSize(ULONG(channels * (bits / 8)));
  pmt->SetTemporalCompression(false);
  WAVEFORMATEXTENSIBLE x{};
  x.Format.nChannels = WORD(channels);
  x.Format.nSamplesPerSec = DWORD(rate);
  x.Format.wBitsPerSample = WORD(bits);
  x.Format.nBlockAlign = WORD(channels * (bits / 8));
  x.Format.nAvgBytesPerSec = x.Format.nSamplesPerSec * x.Format.nBlockAlign;
  if (channels > 2 || bits > 16) {
    x.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    x.Format.cbSize = 22;
    x.Samples.wValidBitsPerSample = WORD(bits);
    x.dwChannelMask = PcmChannelMask(channels);
    x.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    pmt->SetFormat(reinterpret_cast<const BYTE*>(&x), sizeof x);
  } else {
    x.Format.wFormatTag = 1;
    pmt->SetFormat(reinterpret_cast<const BYTE*>(&x.Format), sizeof x.Format);
  }
}
