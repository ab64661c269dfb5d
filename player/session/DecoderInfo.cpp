// The decoders of the rendered graph, as found upstream of a renderer: their pins, names and
// the format they take (the codec texts of the playback information).
#include <cstdlib>
#include "foundation/utils/ZuvUtils.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/PinUtil.h"
#include "player/session/PlaybackSession.h"

namespace {

// Reads the code from its lowest byte up and drops zero bytes, so 0x31435641 gives "AVC1" and 0
// gives an empty text. The result can be shorter than four characters, which callers must allow
// for.
QString fourccText(DWORD c) {
  QString s;
  for (int i = 0; i < 4; ++i) {
    const char ch = char((c >> (8 * i)) & 0xFF);
    if (ch) s += QChar(ch);
  }
  return s;
}

// A connected pin may still fail to report its type, so haveIn and haveOut, not the pins, tell
// whether inType and outType may be read.
struct TPinTypes {
  ComPtr<IPin> in, out;
  TBCMediaType inType, outType;
  bool haveIn = false, haveOut = false;
};

TPinTypes pinTypes(IBaseFilter* f) {
  TPinTypes t;
  t.in = GetConnectedPinByDirection(PINDIR_INPUT, f);
  t.out = GetConnectedPinByDirection(PINDIR_OUTPUT, f);
  if (t.in) t.haveIn = SUCCEEDED(t.in->ConnectionMediaType(&t.inType));
  if (t.out) t.haveOut = SUCCEEDED(t.out->ConnectionMediaType(&t.outType));
  return t;
}

}  // namespace

// Walks from the renderer towards the source and rewrites the codec members at each filter,
// stopping at the first one that takes compressed and gives uncompressed video. If there is none,
// the members describe the filter where the walk ended.
void TPlaybackSession::FindVideoDecoder(IBaseFilter* Renderer) {
  ComPtr<IBaseFilter> f(Renderer);
  while (f) {
    TPinTypes t = pinTypes(f.Get());
    FVideoCodecInPin = t.in;
    FVideoCodecOutPin = t.out;
    const QString name = FilterName(f.Get());
    FVideoCodec = name;
    if (t.haveIn && t.inType.pbFormat) {
      const AM_MEDIA_TYPE& mt = t.inType;
      // Points into the format block of t, so it must not be used beyond this pass of the loop.
      const BITMAPINFOHEADER* bih = nullptr;
      REFERENCE_TIME avg = 0;
      if (mt.formattype == FORMAT_MPEGVideo) {
        FVideoCodec = QStringLiteral("(MPEG1) ") + name;
        FVideoCodecFCC = QStringLiteral("MPG1");
        bih = &reinterpret_cast<const MPEG1VIDEOINFO*>(mt.pbFormat)->hdr.bmiHeader;
        avg = reinterpret_cast<const MPEG1VIDEOINFO*>(mt.pbFormat)->hdr.AvgTimePerFrame;
      } else if (mt.formattype == FORMAT_MPEG2Video) {
        const auto* v = reinterpret_cast<const MPEG2VIDEOINFO*>(mt.pbFormat);
        FVideoCodec = QStringLiteral("(MPEG2) ") + name;
        FVideoCodecFCC = QStringLiteral("MPG2");
        const QString fcc = fourccText(v->hdr.bmiHeader.biCompression);
        // Only a full four-character code replaces the MPG2 default: a biCompression of 0 keeps
        // "MPG2", while the code "H264" gives "(H264) " before the name.
        if (v->hdr.bmiHeader.biCompression && fcc.size() >= 4) {
          FVideoCodecFCC = fcc;
          FVideoCodec = u'(' + fcc.toUpper() + QStringLiteral(") ") + name;
        }
        bih = &v->hdr.bmiHeader;
        avg = v->hdr.AvgTimePerFrame;
      } else if (mt.formattype == FORMAT_VideoInfo) {
        const auto* v = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
        bih = &v->bmiHeader;
        avg = v->AvgTimePerFrame;
      } else if (mt.formattype == FORMAT_VideoInfo2) {
        const auto* v = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
        bih = &v->bmiHeader;
        avg = v->AvgTimePerFrame;
      }
      if (bih && (mt.formattype == FORMAT_VideoInfo || mt.formattype == FORMAT_VideoInfo2)) {
        FVideoCodecFCC = fourccText(bih->biCompression);
        FVideoCodec = u'(' + FVideoCodecFCC + QStringLiteral(") ") + name;
      }
      if (bih) {
        FVideoCodecWidth = bih->biWidth;
        // A negative height marks a top-down picture, so -1080 is stored as 1080.
        FVideoCodecHeight = std::abs(bih->biHeight);
      }
      // The frame time counts units of 100 ns: 400000 gives 25 frames a second. A time of 0 would
      // divide by zero, so the earlier value is kept.
      if (avg > 0) FVideoCodecFPS = 10000000.0 / double(avg);
      FVideoCodecFCC = FVideoCodecFCC.toUpper();
    }
    // Tested after the members are filled, so that they describe the decoder itself when the walk
    // stops.
    if (t.haveIn && t.haveOut && !IsUncompressedVideo(&t.inType) && IsUncompressedVideo(&t.outType)) return;
    f = t.in ? GetUpstreamFilter(f.Get(), t.in.Get()) : ComPtr<IBaseFilter>();
  }
}

// The same walk for sound. When compressed sound is passed through to the renderer no filter meets
// the stop condition, and the walk runs on until a filter has no connected input.
void TPlaybackSession::FindAudioDecoder(IBaseFilter* Renderer) {
  ComPtr<IBaseFilter> f(Renderer);
  while (f) {
    TPinTypes t = pinTypes(f.Get());
    FAudioCodecInPin = t.in;
    FAudioCodecOutPin = t.out;
    const QString name = FilterName(f.Get());
    FAudioCodec = name;
    if (t.haveIn && t.inType.formattype == FORMAT_WaveFormatEx && t.inType.pbFormat) {
      const WORD tag = reinterpret_cast<const WAVEFORMATEX*>(t.inType.pbFormat)->wFormatTag;
      const QString format = WaveFormatTagName(tag);
      // A tag without a known name is shown in hexadecimal without padding: an unnamed 0x00ff
      // would read "(0xff) " before the filter's name.
      FAudioCodec = format.isEmpty() ? QStringLiteral("(0x%1) ").arg(tag, 0, 16) + name
                                     : u'(' + format.toUpper() + QStringLiteral(") ") + name;
    }
    if (t.haveIn && t.haveOut && !IsUncompressedAudio(&t.inType) && IsUncompressedAudio(&t.outType)) return;
    // A filter without a connected input is the end of the chain; the empty pointer ends the loop.
    f = t.in ? GetUpstreamFilter(f.Get(), t.in.Get()) : ComPtr<IBaseFilter>();
  }
}
