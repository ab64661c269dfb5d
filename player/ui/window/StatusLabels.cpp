// The skin's title, time and media-information labels.
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include "controls/SkinLabel.h"
#include "controls/SkinStatic.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"

namespace {


// Both label classes have their own SetCaption, so the type is found by cast. A control of another
// type is left alone.
void SetLabelText(TControl* label, const QString& text) {
  if (auto* l = dynamic_cast<TSkinLabel*>(label)) l->SetCaption(text);
  else if (auto* p = dynamic_cast<TSkinPicLabel*>(label)) p->SetCaption(text);
}

}  // namespace

// Only text labels with one of the three title tags change. The title is also kept in the session,
// shown on the playlist window and recorded.
void TMainForm::SetTitleLabel(const QString& aTitle) {
  FSession.FSkinTitle = aTitle;
  for (TSkinLabel* label : FSkinLabelList) {
    if (label->Tag == 0x6000 || label->Tag == 0x6013 || label->Tag == 0x6018) {
      label->CCL = nullptr;
      label->SetCaption(aTitle);
    }
  }
  if (PlayListForm) PlayListForm->setWindowTitle(aTitle);
  record(QStringLiteral("Title ") + aTitle);
}

// Slow also updates the fields that query the graph, tuner or crossbar. Without it those labels
// keep their last caption.
void TMainForm::UpdateStatusLabels(bool Slow, bool Preview, std::int64_t Current, std::int64_t Shown, std::int64_t Total) {
  // Fixes the third argument of FormatProgressText to false, so both label lists format times the
  // same way.
  auto progress = [](int mode, bool percent, bool isShort, std::int64_t position, std::int64_t total) {
    return FormatProgressText(mode, percent, false, isShort, position, total);
  };
  for (TSkinLabel* label : FSkinLabelList) UpdateStatusLabel(label, Slow, Preview, Current, Shown, Total, progress);
  for (TSkinPicLabel* label : FSkinPicLabelList) UpdateStatusLabel(label, Slow, Preview, Current, Shown, Total, progress);
}

// One switch serves text and picture labels. Some tags give a picture label a number or digit
// where a text label gets a name, and an unknown tag changes nothing.
void TMainForm::UpdateStatusLabel(TControl* label, bool Slow, bool Preview, std::int64_t Current, std::int64_t Shown,
                                  std::int64_t Total,
                                  const std::function<QString(int, bool, bool, std::int64_t, std::int64_t)>& progress) {
  const bool text = dynamic_cast<TSkinLabel*>(label) != nullptr;
  switch (label->Tag) {
    case 0x6001:
      SetLabelText(label, Total == 0 ? QStringLiteral("00:00:00/00:00:00") : progress(2, DisplayPercent, false, Current, Shown));
      break;
    case 0x6002:
      SetLabelText(label, Current == 0 ? QStringLiteral("00:00:00") : progress(0, false, false, Current, Total));
      break;
    case 0x6003:
      SetLabelText(label, Total == 0 ? QStringLiteral("00:00:00") : progress(3, false, false, Current, Shown));
      if (auto* pic = dynamic_cast<TSkinPicLabel*>(label)) pic->SetIsRunning(Preview);
      break;
    case 0x6004:
      SetLabelText(label, Current == 0 ? QStringLiteral("00:00:00") : progress(1, false, false, Current, Total));
      break;
    case 0x6005:
      SetLabelText(label, Total == 0 ? QStringLiteral("0%") : progress(5, true, false, Current, Total));
      break;
    // Display mode 3 is shown as mode 0 here; other modes pass through unchanged.
    case 0x600e: SetLabelText(label, progress(TimeDisplay == 3 ? 0 : TimeDisplay, DisplayPercent, true, Current, Total)); break;
    case 0x600f:
      SetLabelText(label, Total == 0 ? QStringLiteral("00:00") : progress(0, false, true, Current, Total));
      break;
    case 0x6010:
      SetLabelText(label, Total == 0 ? QStringLiteral("00:00") : progress(3, false, true, Current, Total));
      break;
    case 0x6011:
      SetLabelText(label, Total == 0 ? QStringLiteral("00:00") : progress(1, false, true, Current, Total));
      break;
    case 0x6019:
    case 0x601a: {
      // A repeat point of 0 shows the fixed zeros. Any other point is formatted as if it were the
      // current position.
      const std::int64_t point = label->Tag == 0x6019 ? FSession.FRepeatStart : FSession.FRepeatEnd;
      SetLabelText(label, point == 0 ? QStringLiteral("00:00:00") : progress(1, false, false, point, Total));
      break;
    }
    case 0x6006:
      if (!Slow) break;
      // Runs before the codec fields are read, so the label shows what this refresh found.
      RefreshAudioCodecInfo();
      if (text) SetLabelText(label, FSession.FAudioCodecStrType.isEmpty() ? QStringLiteral("none") : FSession.FAudioCodecStrType);
      else SetLabelText(label, QString::number(FSession.FAudioCodecNumType));
      break;
    case 0x601c:
      if (!Slow) break;
      RefreshAudioCodecInfo();
      SetLabelText(label, FSession.FAudioCodecTagStr);
      break;
    case 0x6007:
    case 0x6008:
    case 0x6009: {
      if (!Slow) break;
      FindSoundPin();
      // Without a renderer pin the caption is cleared, so no value from an earlier medium stays. A
      // failed type query below keeps the old caption instead.
      if (!FSession.FSoundPin) {
        SetLabelText(label, QString());
        break;
      }
      AM_MEDIA_TYPE mt{};
      if (FAILED(FSession.FSoundPin->ConnectionMediaType(&mt))) break;
      // Sixteen bytes are needed because the last field read, the bit depth, takes bytes 14 and
      // 15. Formats other than PCM and float leave the caption unchanged.
      if (mt.formattype == FORMAT_WaveFormatEx && mt.pbFormat && mt.cbFormat >= 16 &&
          (mt.subtype == MEDIASUBTYPE_PCM || mt.subtype == MEDIASUBTYPE_IEEE_FLOAT)) {
        // Fields are read by byte offset in the WAVEFORMATEX layout: channels at 2, rate at 4,
        // bits at 14. A rate of 44100 is shown as 44.1.
        const std::uint32_t rate = qFromLittleEndian<std::uint32_t>(mt.pbFormat + 4);
        const int channels = qFromLittleEndian<std::uint16_t>(mt.pbFormat + 2), bits = qFromLittleEndian<std::uint16_t>(mt.pbFormat + 14);
        if (label->Tag == 0x6007) SetLabelText(label, QString::number(rate / 1000.0));
        else SetLabelText(label, QString::number(label->Tag == 0x6008 ? channels : bits));
      }
      // The format block belongs to this copy of the media type, so it must be released once the
      // query has succeeded.
      FreeMediaType(mt);
      break;
    }
    case 0x600a:
    case 0x6014: {
      if (!Slow) break;
      AM_MEDIA_TYPE mt{};
      bool have = false;
      // Keeps the first connected type that has a format block and ignores later pins. Whatever an
      // unsuccessful try left is freed before the next one, so mt never holds two blocks.
      auto take = [&](IPin* pin) {
        if (have || !pin) return;
        FreeMediaType(mt);
        mt = AM_MEDIA_TYPE{};
        have = SUCCEEDED(pin->ConnectionMediaType(&mt)) && mt.pbFormat;
      };
      // The order matters: the decoder's input describes the coded stream, so it is tried before
      // its output.
      if (FSession.FAudioCodecInPin) {
        take(FSession.FAudioCodecInPin.Get());
        take(FSession.FAudioCodecOutPin.Get());
      } else {
        take(AudioDecoderInputPin().Get());
      }
      // The renderer's input is the last resort, tried when no decoder pin gave a format.
      if (!have) {
        FindSoundPin();
        take(FSession.FSoundPin.Get());
      }
      // Values the session already knows win; a 0 means unknown and is filled from the format
      // block below.
      int channels = FSession.FAudioNumCh, bitrate = FSession.FAudioBitrate;
      // With neither a format nor a session value there is nothing to show, so the label is
      // cleared rather than set to 0.
      if (!have && channels == 0 && bitrate == 0) {
        FreeMediaType(mt);
        SetLabelText(label, QString());
        break;
      }
      if (have) {
        const BYTE* f = mt.pbFormat;
        if (mt.formattype == FORMAT_VorbisFormat && mt.cbFormat >= 16) {
          if (!channels) channels = qFromLittleEndian<std::uint16_t>(f + 0);
          if (!bitrate) bitrate = int(qFromLittleEndian<std::uint32_t>(f + 12));
        } else if (mt.formattype == FORMAT_VorbisFormat2 && mt.cbFormat >= 4) {
          if (!channels) channels = int(qFromLittleEndian<std::uint32_t>(f + 0));
        } else if (mt.formattype == FORMAT_WaveFormatEx && mt.cbFormat >= 16) {
          if (!channels) channels = qFromLittleEndian<std::uint16_t>(f + 2);
          // Average bytes per second become kilobits: 24000 * 8 / 1000 gives 192.
          if (!bitrate) bitrate = int(qFromLittleEndian<std::uint32_t>(f + 8) * 8 / 1000);
        }
      }
      FreeMediaType(mt);
      // Larger rates are shown as 0. PCM at 192000 Hz with 8 channels of 24 bits comes to 36864
      // and is dropped, while 48000 Hz gives 9216 and stays.
      if (bitrate > 9999) bitrate = 0;
      // On a DVD the current stream's attributes replace the channel count found so far. The
      // stream number has to be read first, and if either call fails the earlier count stays.
      if (FSession.FDvdInfo2) {
        ULONG available = 0, current = 0;
        DVD_AudioAttributes audio;
        if (SUCCEEDED(FSession.FDvdInfo2->GetCurrentAudio(&available, &current)) &&
            SUCCEEDED(FSession.FDvdInfo2->GetAudioAttributes(current, &audio)))
          channels = audio.bNumberOfChannels;
      }
      // For codec types 3 and 4 a count of 5 is shown as 6. This comes after the DVD query so that
      // its count is adjusted too.
      if (channels == 5 && (FSession.FAudioCodecNumType == 3 || FSession.FAudioCodecNumType == 4)) channels = 6;
      SetLabelText(label, QString::number(label->Tag == 0x6014 ? bitrate : channels));
      break;
    }
    case 0x600b:
      if (Slow) SetLabelText(label, FSession.FTuner ? QString::number(FSession.FWdmChannel) : QString());
      break;
    case 0x601d:
      // The signal text goes to text labels only; a picture label is emptied.
      if (Slow && text) SetLabelText(label, FSession.GetSignalQualityText());
      else if (Slow) SetLabelText(label, QString());
      break;
    case 0x600c:
    case 0x600d:
      if (Slow) SetLabelText(label, CrossbarInputText(label->Tag == 0x600c, text));
      break;
    case 0x6015:
      if (text) SetLabelText(label, FLastEqulizerName.isEmpty() ? QStringLiteral("Default") : FLastEqulizerName);
      break;
    case 0x6016:
      if (text && PlayListForm) SetLabelText(label, PlayListForm->FCurrAlbum);
      break;
    case 0x601b: SetLabelText(label, FSession.FVideoCodecFCC); break;
    case 0x601f: SetLabelText(label, FSession.FVideoCodecAccel); break;
    case 0x601e: {
      // Only the part after the last dot counts, so "a.b.mkv" gives ".mkv". A name without a
      // suffix gives an empty caption.
      const QString suffix = QFileInfo(FSession.FCurrentMediaFile).suffix();
      SetLabelText(label, suffix.isEmpty() ? QString() : u'.' + suffix);
      break;
    }
    default: break;
  }
}

// The kind of the input each crossbar output is routed to, video or audio: a name for a text
// label, a digit for a picture label ("0" and, as text, "Unknown" when none is known).
// The audio renderer's input, looked up once per medium.
void TMainForm::FindSoundPin() {
  // The pin stays null when there is no graph or renderer, so callers must test it. A miss is not
  // remembered, and the next call searches again.
  if (FSession.FSoundPin || !FSession.FMediaGraphBuilder) return;
  ComPtr<IBaseFilter> renderer = FindAudioRenderer(FSession.FMediaGraphBuilder.Get());
  if (renderer) FSession.FSoundPin = GetPinByDirection(PINDIR_INPUT, 0, renderer.Get());
}

// Walks the outputs and finds the input routed to each. If several match, the last one decides the
// result. Without a crossbar the text is empty, not "Unknown".
QString TMainForm::CrossbarInputText(bool video, bool asName) const {
  if (!FSession.FCrossbar) return QString();
  // Digits start again at 1 for the audio kinds, from 0x1000 up, so "2" is Composite for video but
  // LineIn for audio.
  static const std::tuple<long, const char*, const char*> kinds[] = {
      {1, "Tuner", "1"},     {2, "Composite", "2"}, {3, "SVideo", "3"},   {8, "SCSI", "4"},     {9, "AUX", "5"},
      {10, "1394", "6"},     {11, "USB", "7"},      {0x1000, "Tuner", "1"}, {0x1001, "LineIn", "2"}, {0x1005, "SCSI", "3"},
      {0x1006, "AUX", "4"},  {0x1007, "1394", "5"}, {0x1008, "USB", "6"}};
  QString result = QStringLiteral("0");
  long outputs = 0, inputs = 0;
  if (FAILED(FSession.FCrossbar->get_PinCounts(&outputs, &inputs))) return result;
  for (long out = 0; out < outputs; ++out) {
    long routed = -1;
    if (FAILED(FSession.FCrossbar->get_IsRoutedTo(out, &routed))) continue;
    for (long in = 0; in < inputs; ++in) {
      // An output with no input reports -1, which matches no index. CanRoute is compared with S_OK
      // because S_FALSE is also a success code but means the route is not possible.
      if (in != routed || FSession.FCrossbar->CanRoute(out, in) != S_OK) continue;
      long related = 0, type = 0;
      if (FAILED(FSession.FCrossbar->get_CrossbarPinInfo(TRUE, in, &related, &type))) continue;
      // Kinds below 0x1000 are video inputs and the rest audio; those of the other sort are
      // skipped.
      if ((type < 0x1000) != video) continue;
      for (const auto& [kind, name, digit] : kinds)
        if (kind == type) result = QString::fromLatin1(asName ? name : digit);
    }
  }
  if (asName && result == QStringLiteral("0")) return QStringLiteral("Unknown");
  return result;
}
