// The transform's information picture: the panel and time display of the medium, drawn on the
// user-interface thread and composed into every frame.
#include <cmath>
#include "codecs/table/CodecTable.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/utils/CpuUsage.h"
#include "platform/win32/Time.h"
#include "video/picture/DIBPicture.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/DirectDrawOverlay.h"
#include "video/transform/MediaInfoOSD.h"
#include "video/transform/VideoTransform.h"


// GetOSDMiniInfo turns the transform's sizes, counters and output path into two lines of text.
// DisplayOSDInfoImage adds the codec and bit rates, has the panel drawn into FPlayTimeDIB and
// converts that into FPlayTimeImage. FReconnectLock is held only while FPlayTimeImage is
// exchanged, refilled or freed, not while the texts and the DIB are made. FFPSRate is kept between
// calls, and the bit rates are worked out from it, so GetOSDMiniInfo has to run before the rates
// are collected.
void TVideoTransform::GetOSDMiniInfo(int& inw, int& inh, QString& outinfo, QString& playinfo) {
  inw = FInWidth;
  inh = FSignInHeight;
  if (FUseRotateImage) std::swap(inw, inh);
  TVideoTransformHost* host = VideoTransformHost();
  QString frameText;
  double mediaRate = 0;
  if (FTimePerFrame > 0) {
    // The number is position over frame duration, plus 4: a position of 4000000 with 400000 per
    // frame shows (14). The test above also keeps a zero duration out of the division.
    frameText = QStringLiteral("(%1)").arg(FTimeCurrent / FTimePerFrame + 4);
    mediaRate = host ? host->DecoderFrameRate() : 0;
  }
  const std::uint32_t now = GetTickCount();
  const std::int64_t frames = FPlayFrameCount;
  // The rate is measured anew only after more than 1000 ms; calls in between reuse FFPSRate. 50
  // new frames in 2000 ms give 25.
  if (now - FOldClockTick > 1000) {
    FFPSRate = double(frames - FOldFrameCount) * 1000.0 / double(now - FOldClockTick);
    FOldClockTick = now;
    FOldFrameCount = frames;
    if (AudioPitch == 1000 && FFPSRate > mediaRate + 10) FFPSRate /= 2;
  }
  const QString bitRate = FormatMessageText(
      OSDVideoBitRateStr, double(FOutWidth) * FOutHeight * FBitCount * std::round(FFPSRate) / 100000.0);
  QString format = OutputTypeName(FOutputMediaType);
  if (HQYV12RGB && (FOutputMediaType == moRGB32 || FOutputMediaType == moRGB32BF || FOutputMediaType == moRGB24 ||
                    FOutputMediaType == moRGB24BF))
    format += OSDHQStr;
  if (FOpenGLHan) outinfo = FormatMessageText(OSDOpenGLStr, FRealWidth, FOutWidth, FSignOutHeight, bitRate);
  else if (FDirectDraw) {
    static const char* const names[] = {"Unknown", "YUY2", "RGB32", "RGB24", "RGB565", "RGB555", "YV12", "NV12", "IYUV", "YVYU", "UYVY"};
    // The remainder keeps the index inside the eleven names whatever value the field holds.
    outinfo = FormatMessageText(OSDDirectDrawStr, QString::fromLatin1(names[std::size_t(FDirectDraw->FPixelFormat) % 11]),
                                FRealWidth, FOutWidth, FSignOutHeight, bitRate);
  } else if (FDirect3D) {
    // The version by the presenter's class.
    const QString name = PresenterClassName(FDirect3D);
    const QString version = name == QLatin1String("TAllocator8") ? QStringLiteral("8")
                            : name == QLatin1String("TAllocator7") ? QStringLiteral("7")
                                                                   : QStringLiteral("9");
    outinfo = FormatMessageText(OSDDirect3DStr, version, format, FRealWidth, FOutWidth, FOutHeight);
  }
  else outinfo = FormatMessageText(OSDVideoOutStr, format, FRealWidth, FOutWidth, FSignOutHeight, bitRate);
  CollectCPUData();
  FCPUUsage = GetCPUUsage(0);
  playinfo = FormatMessageText(OSDFrameInfoStr, std::int64_t(frames), frameText, FFPSRate, mediaRate, FCPUUsage);
}

void TVideoTransform::DisplayOSDInfoImage() {
  TVideoTransformHost* host = VideoTransformHost();
  TMediaInfoOSDSource source;
  // Returning here leaves the last FPlayTimeImage in place; only ClearOSDInfoImage takes it away.
  if (!host || !host->MediaInfoOSDSource(source)) return;
  TMediaInfoOSDVideo video;
  GetOSDMiniInfo(video.InputWidth, video.InputHeight, video.OutInfo, video.PlayInfo);
  video.InputName = FOutFourcc;
  QStringList rates;
  if (IDecodedPictureSource* own = FZuvVCodec) {
    const QString fourCC = own->InputFourCC();
    // Padding to four characters keeps the four index reads on the next line in range when the
    // code is shorter.
    const QByteArray fcc = fourCC.toLatin1().leftJustified(4, ' ');
    const TVideoCodecInfo* info = FindVideoCodecByFourCC(MAKEFOURCC(fcc[0], fcc[1], fcc[2], fcc[3]));
    video.InputName = fourCC + u'(' + (info ? QString::fromUtf16(info->name) : QString()) + u')';
    // Mean bytes per picture times the measured rate: 1000000 bytes over 200 pictures at 25 per
    // second give 1000. No average is formed before the first decoded picture, which would divide
    // by zero.
    if (const std::int32_t frames = own->PicturesDecoded(); frames > 0)
      rates << FormatMessageText(OSDBitRateAvgStr, double(own->InputBytes()) / frames * 8 * std::round(FFPSRate) / 1000.0);
  }
  if (FBitRate / 1000 >= 1) rates << FormatMessageText(OSDBitRateHadStr, double(FBitRate) / 1000.0);
  video.BitRates = rates.join(QStringLiteral(", "));
  video.Aspect = FOutHeight > 0 ? double(FRealWidth) / FOutHeight : 0;
  if (!DrawMediaInfoOSD(FPlayTimeDIB, FRealWidth & ~1, FOutHeight, false, -1, source, video, host->SoundRendererPin()))
    return;
  // An odd height loses its last row, 61 becoming 60. A height of 1 would leave nothing, hence the
  // empty test after the cut.
  if (FPlayTimeDIB.Height() % 2) {
    // The picture's chroma rows need an even height.
    FPlayTimeDIB.SetSize(FPlayTimeDIB.Width(), FPlayTimeDIB.Height() - 1);
    if (FPlayTimeDIB.Empty()) return;
  }
  // A picture of unchanged size is refilled in place. After a size change the old one is freed
  // first, and the code relies on FreeYV12Image leaving the pointer null so that a new one is
  // made.
  TBCAutoLock l(&FReconnectLock);
  if (FPlayTimeImage && (FPlayTimeImage->Height != FPlayTimeDIB.Height() || FPlayTimeImage->Width != FPlayTimeDIB.Width()))
    FreeYV12Image(FPlayTimeImage);
  if (!FPlayTimeImage) FPlayTimeImage = YV12FromDIB(FPlayTimeDIB);
  else RefillYV12FromDIB(FPlayTimeImage, FPlayTimeDIB);
}

void TVideoTransform::ClearOSDInfoImage() {
  TBCAutoLock l(&FReconnectLock);
  FreeYV12Image(FPlayTimeImage);
}
