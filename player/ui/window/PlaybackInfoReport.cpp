// The advanced playback information: what the graphs hold, which decoders and formats are in
// use, which picture, sound and subtitle processing is on, and the program's modules.
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <variant>
#include "audio/decoder/FFAudioCodec.h"
#include "audio/transform/AudioTransform.h"
#include <cstring>
#include "codecs/video/FFVideoCodec.h"
#include "foundation/general/FileHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/dshowutil/ZuvCodecEx.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "pipeline/diagnostics/AdvFilterInfo.h"
#include "player/ui/window/MediaInfoForm.h"
#include <QTreeWidget>
#include "platform/com/ClassTable.h"
#include "player/ui/window/PlaybackInfoReport.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include "video/tools/DScalerHost.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// A switch may be stored as a boolean or as an integer, where any value but 0 counts as on. An
// option held in another form, such as a floating-point number or text, reads as off.
bool on(const char* name) {
  const TOptionValue v = GetNamedOption(QString::fromLatin1(name));
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) return *i != 0;
  return false;
}

// Brings the stored kinds down to one int: a boolean becomes 1 or 0, and a floating-point value
// loses its fraction, so 2.9 gives 2. Text and other kinds give 0, which the mode lines below take
// as "not in use".
int num(const char* name) {
  const TOptionValue v = GetNamedOption(QString::fromLatin1(name));
  if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) return *i;
  if (const bool* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (const double* d = std::get_if<double>(&v)) return int(*d);
  return 0;
}

// The array length is deduced from the table, so the bound follows when a name is added. An index
// outside the table is printed as the bare number: 2 looked up in the two warp-sharpen names gives
// "2", and a negative value is shown the same way instead of reading before the array.
template <std::size_t N>
QString nameOf(const char* const (&table)[N], int index) {
  return index >= 0 && index < int(N) ? QString::fromLatin1(table[index]) : QString::number(index);
}

// The position in each of these name tables is the stored option value, so a new name belongs at
// the end; one put in the middle would shift the label of every later value. ResizeMode 9, for
// example, reads "Lanczos".
const char* const kResizeModes[] = {"Fast bilinear", "Bilinear", "Bicubic", "Experimental", "Point", "Area", "Bicublin",
                                    "Gauss", "Sinc", "Lanczos", "Spline", "Simple Resize", "Warped Resize"};
const char* const kDeinterlaceModes[] = {"None", "Linear interpolation", "Linear blending", "Cubic interpolation",
                                         "Cubic blending", "Median", "ffmpeg deinterlace", "TomsMoComp", "DScaler"};
const char* const kSharpenModes[] = {"None", "XSharpen", "Unsharpen Mask", "MSharpen", "ASharpen"};
const char* const kWarpSharpenModes[] = {"ffdshow warsharpen", "Advanced warsharpen"};
const char* const kEqualizerModes[] = {"Frequency Domain", "Time Domain", "DirectX DMO"};
// Indexed by AFResampleRate, which holds a position and not a rate: 2 stands for 48000 Hz. Entry 0
// is a placeholder, as the report prints the resampling line only for a positive index.
const int kResampleRates[] = {0, 44100, 48000, 96000, 22050, 24000, 11025, 12000, 8000};
const char* const kResampleModes[] = {"Internal", "AVC Fast mode", "AVC Normal mode", "AVC HQ mode", "sinc HQ mode",
                                      "sinc Normal mode", "sinc Fast mode", "zoh Normal mode", "linear Normal mode"};
const char* const kDrawModes[] = {"Overlay", "Image", "VMR"};
// Indexed by FCaptionDrawType, the mode in use, while the table above is indexed by the
// CaptionDrawMode option. The two numberings differ: 2 is "VMR" there and "VMR(DIB)" here.
const char* const kDrawTypes[] = {"On Overlay", "On Image", "VMR(DIB)", "VMR(Renderless)", "None"};
const char* const kRenderMethods[] = {"Window(GDI)", "Rasterizer"};

// Takes the code from its lowest byte upwards, the order in which the characters are stored:
// 0x3231564E gives 4E, 56, 31, 32 and so "NV12". A byte outside printable ASCII becomes a dot, so
// the result is four characters long whatever the input.
QString fourCCText(std::uint32_t code) {
  QString s;
  for (int i = 0; i < 4; ++i) {
    const char c = char((code >> (8 * i)) & 0xFF);
    s += c >= 32 && c < 127 ? QChar(c) : QChar(u'.');
  }
  return s;
}

// Written to follow a version text directly, as "(size, date)" in the short form of the default
// locale. QFileInfo gives size 0 for a file that does not exist, so callers test for a missing
// file themselves where it matters.
QString fileFacts(const QString& path) {
  const QFileInfo f(path);
  return QStringLiteral("(%1, %2)").arg(FormatMessageText(QStringLiteral("%.0n"), double(f.size())),
                                        QLocale().toString(f.lastModified(), QLocale::ShortFormat));
}

// The graph's filters, the last listed first, numbered from 0.
void listFilters(IFilterGraph* graph, QStringList& lines) {
  std::vector<TGraphFilterName> names;
  GetGraphFilterNames(graph, names, true);
  if (names.empty()) GetGraphFilterNames(graph, names, true);
  // The index is signed so that an empty list starts at -1 and the loop does not run. With filters
  // A, B and C the lines are "0) - C", "1) - B" and "2) - A".
  for (int i = int(names.size()) - 1, n = 0; i >= 0; --i, ++n)
    lines << FormatMessageText(QStringLiteral("%d) - %s"), n, names[std::size_t(i)].name);
}

}  // namespace

// Returns exactly two lines on every path: the types first, then the numbers or the "no format
// details" text. formatLines below relies on both being there.
QStringList MediaTypeSummary(const AM_MEDIA_TYPE& mt) {
  const bool video = mt.majortype == MEDIATYPE_Video, audio = mt.majortype == MEDIATYPE_Audio;
  const QString major = video ? QStringLiteral("Video") : audio ? QStringLiteral("Audio") : QStringLiteral("Other");
  // Wave format tags sit in the low word of their sub type.
  const std::uint32_t code = mt.subtype.Data1;
  // Code 1 is named PCM, other values up to 0xFFFF are shown as a four-digit hexadecimal tag, so
  // 85 gives "0x0055", and larger ones are read as four characters. A GUID that does not begin
  // with a character code therefore shows up mostly as dots.
  const QString sub = code == 1 ? QStringLiteral("PCM")
                      : code <= 0xFFFF ? QStringLiteral("0x%1").arg(code, 4, 16, QChar(u'0'))
                                       : fourCCText(code);
  QStringList lines{major + QStringLiteral(": ") + sub};
  BITMAPINFOHEADER h{};
  if (video && GetBitmapInfoHeader(&mt, h)) {
    const std::int64_t frame = GetAvgTimePerFrame(&mt);
    // A negative biHeight marks a picture stored top row first, so the sign is dropped: 1920 by
    // -1080 at 32 bits reads "1920 x 1080, 32 bits".
    QString line = QStringLiteral("%1 x %2, %3 bits").arg(h.biWidth).arg(std::abs(h.biHeight)).arg(h.biBitCount);
    // The frame time counts units of 100 ns, ten million to the second: 400000 gives 25.000 fps. A
    // time of 0 means the rate is unknown, and the test also keeps it out of the division.
    if (frame > 0) line += FormatMessageText(QStringLiteral(", %.3n fps"), 10000000.0 / double(frame));
    lines << line;
  } else if (audio && mt.pbFormat && mt.cbFormat >= sizeof(WAVEFORMATEX) - 2) {
    // The block may be two bytes shorter than WAVEFORMATEX, as in the plain PCM form that lacks
    // cbSize. Only the bytes present are copied, into a zeroed structure, so nothing is read past
    // the end of the block and the absent field stays 0.
    WAVEFORMATEX w{};
    std::memcpy(&w, mt.pbFormat, std::min<std::size_t>(mt.cbFormat, sizeof(w)));
    lines << QStringLiteral("%1 Hz, %2 channels, %3 bits").arg(w.nSamplesPerSec).arg(w.nChannels).arg(w.wBitsPerSample);
  } else {
    lines << QStringLiteral("no format details");
  }
  return lines;
}

namespace {

// A missing pin and one whose ConnectionMediaType call fails, as it does on an unconnected pin,
// both give an empty list, which formatLines then leaves out of the report.
QStringList pinFormat(IPin* pin) {
  if (!pin) return {};
  AM_MEDIA_TYPE mt{};
  if (FAILED(pin->ConnectionMediaType(&mt))) return {};
  QStringList lines = MediaTypeSummary(mt);
  // ConnectionMediaType hands the format block over to the caller. It is freed only here, after
  // the summary has turned its numbers into text.
  FreeMediaType(mt);
  return lines;
}

// Adds both lines of a summary or nothing, so the heading text never stands without a format
// behind it.
void formatLines(QStringList& lines, const QStringList& format) {
  if (format.size() < 2) return;
  lines << APIFormatStr + format[0] << format[1];
}

}  // namespace

// Appends the report to Lines, which the caller must pass in empty, and replaces the other four
// results. Each section after the first opens with a blank line, and the section order below is
// the order the user reads. Nothing is cached: options, graphs and decoders are read afresh on
// every call.
void TMainForm::FillAdvInfo(QStringList& Lines, QString& VideoDecoder, QString& AudioDecoder, QStringList& VideoFormat,
                            QStringList& AudioFormat) {
  VideoDecoder = FSession.FVideoCodec;
  // A kind other than 0 asks the session's own codec object for its details, while kind 0 asks the
  // decoder's extended interface. Where neither answers, the plain codec name set above stays as
  // the whole text. The sound decoder below follows the same pattern.
  if (UseVideoCodecKind != 0) {
    if (TFFVideoCodec* own = FSession.GetZuvVideoCodec()) VideoDecoder += own->GetCodecInfo();
  } else if (ComPtr<IZuvVideoEx> ex = FSession.GetZuvVideoEx()) {
    VideoDecoder += QStringLiteral("(") + QString::fromUtf16(ex->GetDecoderName()) + u'-' +
                    QString::fromUtf16(ex->GetDecoderInfo()) + u')';
  }
  AudioDecoder = FSession.FAudioCodec;
  if (FSession.UseAudioCodecKind() != 0) {
    if (TFFAudioCodec* own = FSession.GetZuvAudioCodec()) AudioDecoder += own->GetCodecInfo();
  } else if (ComPtr<IZuvAudioEx> ex = FSession.GetZuvAudioEx()) {
    const char* name = nullptr;
    int a = 0, b = 0, c = 0, d = 0;
    // Zero is the success result here. The name starts as null and is tested as well, so a call
    // that succeeds without setting it adds nothing. The four integers have to be passed but are
    // not shown.
    if (ex->GetStreamInfo(&name, &a, &b, &c, &d) == 0 && name)
      AudioDecoder += QStringLiteral("(") + QString::fromLocal8Bit(name) + u')';
  }
  VideoFormat = pinFormat(FSession.FVideoCodecOutPin.Get());
  AudioFormat = pinFormat(FSession.FAudioCodecOutPin.Get());
  // 2, 3: the graphs.
  QStringList primary;
  // Collected in a list of its own so that the heading appears only when the graph has filters.
  // The alternate graph below gets its heading as soon as it exists, even with no filter to list.
  listFilters(FSession.FMediaGraphBuilder.Get(), primary);
  if (!primary.isEmpty()) Lines << APIPrimaryStr << primary;
  if (FSession.FIdleGraphBuilder) {
    Lines << QString() << APIAlterStr;
    listFilters(FSession.FIdleGraphBuilder.Get(), Lines);
  }
  // 4, 5: decoders and formats.
  Lines << QString() << APIVideoInfoStr << APIDecoderStr + VideoDecoder;
  formatLines(Lines, VideoFormat);
  // A second format may follow the decoder's: what leaves the video transform. Comparing the two
  // shows what the transform changed. With no transform, or with its output unconnected, only the
  // decoder's format is listed.
  if (TVideoTransform* trans = FSession.GetVideoTrans())
    if (ComPtr<IPin> out = GetPinByDirection(PINDIR_OUTPUT, 0, trans)) formatLines(Lines, pinFormat(out.Get()));
  Lines << QString() << APIAudioInfoStr << APIDecoderStr + AudioDecoder;
  formatLines(Lines, AudioFormat);
  // 6: basic picture filters.
  Lines << QString() << APIBasicVideoDSPStr;
  if (on("IgnoreVideoFilter")) Lines << QStringLiteral("+All Video DSPs are disabled!");
  // The option counts in 64ths, so 64 is 100% and 96 is 150%. The multiplication comes before the
  // integer division; the other way round, every value below 64 would show as 0%.
  Lines << QStringLiteral("Internal brightness: %1%").arg(num("BrightnessAmp") * 100 / 64);
  // Pairs the option name with its report line. The left text must match the stored option name
  // exactly, since it is the lookup key, and the pair order is the order of the lines.
  const std::pair<const char*, const char*> basic[] = {
      {"MotionBlur", "+MotionBlur"},           {"LowPassFilter", "+Low Pass Filter"},
      {"SharpenFilter", "+Sharpen Filter"},    {"MedianBlockFilter", "+Median Vert Filter"},
      {"MedianCrossFilter", "+Median Hori Filter"}, {"MeanFilterY", "+Mean Y Filter"},
      {"MeanFilterUV", "+Mean UV Filter"},     {"GrayScaleFilter", "+Gray Scale Filter"},
      {"AutoLevelFilter", "+Auto Level Filter"}, {"ChangeLRFilter", "+Mirror Filter"},
      {"ChangeTBFilter", "+Input Inverse"},    {"ScreenReverse", "+Output Inverse"},
      {"HighPassFilter", "+High Pass Filter"}, {"LaplaceFilter", "+Laplace Filter"},
      {"EdgeFindFilter", "+Edge Find Filter"}, {"EdgeEnhanceFilter", "+Edge Enhance Filter"},
      {"ColorEmbossFilter", "+Color Emboss Filter"}, {"InverseFilter", "+Color Inverse Filter"},
      {"HistogramFilter", "+Histogram Filter"}};
  for (const auto& [option, line] : basic)
    if (on(option)) Lines << QString::fromLatin1(line);
  // 7: advanced picture processing.
  Lines << QString() << APIAdvVideoDSPStr;
  if (on("IgnoreVideoFilter")) Lines << QStringLiteral("+All Video DSPs are disabled!");
  // Goes by the state of the running transform and not by an option, so without a transform there
  // is no resizer line whatever ResizeMode holds.
  if (TVideoTransform* trans = FSession.GetVideoTrans(); trans && trans->FDoubleSampling == 1)
    Lines << QStringLiteral("+Resizer Filter, Mode: ") + nameOf(kResizeModes, num("ResizeMode"));
  // Value 0 is the "None" entry of the table and is left out; 3, for example, is reported as
  // "Cubic interpolation". SharpenMode below works the same way.
  if (num("DeInterlace") > 0) Lines << QStringLiteral("+DeInterlace, Mode: ") + nameOf(kDeinterlaceModes, num("DeInterlace"));
  // The individual filters are listed only under this heading: one that is switched on while
  // PostProcessMode is 0 does not appear at all.
  if (num("PostProcessMode") > 0) {
    Lines << QStringLiteral("+PostProcess");
    const std::pair<const char*, const char*> pp[] = {{"PostProcMPlayer", "  -MPlayer"}, {"PostProcNic", "  -Nic"},
                                                      {"SPPDeblocker", "  -SPP Deblocking"},
                                                      {"FastSppDeblocker", "  -FSPP Deblocking"},
                                                      {"XVIDPostProcess", "  -Xvid Deblocking"}};
    for (const auto& [option, line] : pp)
      if (on(option)) Lines << QString::fromLatin1(line);
  }
  if (on("PictureProperty")) {
    Lines << QStringLiteral("+PictureProperty(S/W Process)") << QStringLiteral("  -LumGain: %1").arg(num("LumGain"))
          << QStringLiteral("  -LumOffset: %1").arg(num("LumOffset")) << QStringLiteral("  -Gamma: %1").arg(num("GammaCorrection"))
          << QStringLiteral("  -HUE: %1").arg(num("HUE")) << QStringLiteral("  -Saturation: %1").arg(num("Saturation"));
  }
  if (num("SharpenMode") > 0) Lines << QStringLiteral("+Sharpen, Mode: ") + nameOf(kSharpenModes, num("SharpenMode"));
  if (on("UseWarSharpen")) Lines << QStringLiteral("+WarSharpen, Mode: ") + nameOf(kWarpSharpenModes, num("WarSharpenMode"));
  if (on("Denoise")) Lines << QStringLiteral("+Gradual Denoise, Val: %1").arg(num("DenoiseVal"));
  if (on("Denoise3DUse")) Lines << QStringLiteral("+Denoise 3D");
  if (on("LevelControl")) Lines << QStringLiteral("+Level Control");
  if (on("AddNoise")) Lines << QStringLiteral("+Noise Add");
  if (on("UseDScalerFilter")) {
    Lines << QStringLiteral("+DScaler Filter");
    for (int i = 0; i < DScalerPluginCount(); ++i)
      if (const TDScalerFilter* f = DScalerPluginAt(i); f && f->Use)
        Lines << QStringLiteral("  -") + f->szName + u'(' + QFileInfo(f->DllName).fileName() + u')';
  }
  // Each enabled effect of each loaded plug-in, named with its library.
  auto plugInLines = [&](const TDSPPlugInList& list) {
    // Shared by the video and the sound section, which differ only in the list passed. A library
    // with three modules, two of them enabled, gives two lines that end in the same file name.
    for (int i = 0; i < list.Count(); ++i)
      for (int m = 0; m < list.ModuleCount(i); ++m)
        if (list.ModuleEnabled(i, m)) Lines << QStringLiteral("  -") + list.ModuleName(i, m) + u'(' + QFileInfo(list.Path(i)).fileName() + u')';
  };
  if (on("UseVideoPlugIn")) {
    Lines << QStringLiteral("+Video Plugin");
    plugInLines(VideoPlugInList);
  }
  // 8: sound processing.
  Lines << QString() << APIAudioDSPStr;
  if (on("IgnoreAudioFilter")) Lines << QStringLiteral("+All Audio DSPs are disabled!");
  // The option is in tenths of a percent: 1000 shows as 100% and 1505 as 150%, as the integer
  // division drops the last digit.
  Lines << QStringLiteral("+Pre amplification: Main: (%1%)").arg(num("AudioAmp") / 10);
  const int rate = num("AFResampleRate");
  // The option alone is not enough: a sound transform must exist and resampling must be allowed at
  // this moment. Index 3 prints 96,000 Hz; an index past the end of the table prints 0 instead of
  // reading beyond it.
  if (rate > 0 && FSession.FMediaAudioTrans && ResampleAllowed.load())
    Lines << FormatMessageText(QStringLiteral("+Resampling to: %.0nHz, Mode: %s"),
                               double(rate < int(std::size(kResampleRates)) ? kResampleRates[rate] : 0),
                               nameOf(kResampleModes, num("AFResampleMode")));
  // Stored in tenths of a decibel, so 60 is shown as 6dB and 125 as 12dB.
  if (on("AudioUseAC3DTSAmp")) Lines << QStringLiteral("+Pre amplification: AC3/DTS: (%1dB)").arg(num("AudioAC3DTSAmp") / 10);
  if (on("UseEqulizer")) Lines << QStringLiteral("+Equaliser, Mode: ") + nameOf(kEqualizerModes, num("EqulizerMode"));
  const std::pair<const char*, const char*> channels[] = {{"AudioRmLeft", "+Remove Left Channel"},
                                                          {"AudioRmRight", "+Remove Right Channel"},
                                                          {"AudioMergeRL", "+Downmix to Mono"},
                                                          {"AudioRemoveVoice", "+Voice Removal"},
                                                          {"AudioAmpVoice", "+Voice Emphasis"}};
  for (const auto& [option, line] : channels)
    if (on(option)) Lines << QString::fromLatin1(line);
  if (on("AudioUseDynCompress"))
    Lines << QStringLiteral("+Dynamic compress")
          << FormatMessageText(QStringLiteral("  -Attack: %d, Decay: %d, Threshold: %d, Ratio: %d, Gain: %d"), num("AudioDynAttack2"),
                               num("AudioDynDecay2"), num("AudioDynThreshold2"), num("AudioDynRatio2"), num("AudioDynGain2"));
  if (on("AudioUseAutoGain_2")) Lines << QStringLiteral("+Auto Volume Control");
  if (on("AudioUseBandPass"))
    Lines << QStringLiteral("+Bandpass Filter")
          << QStringLiteral("  -Low Cutoff: %1, High Cutoff: %2").arg(num("AudioLowPassCutoff")).arg(num("AudioHighPassCutoff"));
  if (on("AudioUseTrueBass")) Lines << QStringLiteral("+TrueBass: %1").arg(num("AudioTrueBass"));
  if (on("AudioUseTrebleEnhance")) Lines << QStringLiteral("+Treble Enhance: %1").arg(num("AudioTrebleEnhance"));
  // 1000 is normal speed and pitch and gets no line; 1100 is shown as 110%.
  if (num("AudioPitch") != 1000) Lines << QStringLiteral("+Tempo or Pitch: %1%").arg(num("AudioPitch") / 10);
  if (on("Audio3DEffect")) Lines << QStringLiteral("+3D Effect: %1").arg(num("Audio3DVolume"));
  if (on("AudioXtalUse")) Lines << QStringLiteral("+Crystality: %1").arg(num("AudioXtalfilter_level"));
  if (on("UseAudioPlugIn")) {
    Lines << QStringLiteral("+Audio Plugin");
    plugInLines(AudioPlugInList);
  }
  // 9: subtitles.
  Lines << QString() << APISubSetStr << QStringLiteral("+Draw Mode(Selected): ") + nameOf(kDrawModes, num("CaptionDrawMode"))
        << QStringLiteral("+Draw Mode(In use): ") + nameOf(kDrawTypes, FCaptionDrawType)
        << QStringLiteral("+Text Rendering Method: ") + nameOf(kRenderMethods, num("CaptionRenderMode"));
  if (on("CaptionHTML")) Lines << QStringLiteral("+Support HTML Tags(SMI)");
  // 10: the program and its modules.
  Lines << QString() << APIRerudozaStr;
  const QString program = GetProgramFileName();
  Lines << QStringLiteral("+Version: ") + GetFileVersionText(program) + fileFacts(program);
  // Each name added to this list gets its own line, either with version, size and date or with
  // "Missed" when the file is absent.
  for (const char* module : {"libcodec.so"}) {
    // The name is joined on without a separator, so the folder text has to end with one.
    const QString path = GetProgramFolder() + QString::fromLatin1(module);
    Lines << (QFileInfo::exists(path)
                  ? QStringLiteral("+%1: ").arg(QString::fromLatin1(module)) + GetFileVersionText(path) + fileFacts(path)
                  : QStringLiteral("+%1: Missed").arg(QString::fromLatin1(module)));
  }
}

// Works as a toggle while a graph exists: an open window is closed, otherwise one is made and
// filled. With no graph it can only close. During opening it closes the window and returns before
// the log call, as the graphs are still changing. The toggle counts on FMediaInfoForm being null
// once the window is gone.
void TMainForm::AdvPlayInfoMenuClick(TMenuItem* Sender) {
  if (FSession.MediaOpening) {
    if (FMediaInfoForm) FMediaInfoForm->close();
    return;
  }
  if (FSession.FMediaGraphBuilder || FSession.FIdleGraphBuilder) {
    if (FMediaInfoForm) {
      FMediaInfoForm->close();
    } else {
      FMediaInfoForm = new TMediaInfoForm(this);
      // Comes before the fill, so the decoder and format texts are written last and are what the
      // window shows.
      LoadLanguage(FMediaInfoForm);
      ShowMediaInfoForm();
    }
  } else if (FMediaInfoForm) {
    FMediaInfoForm->close();
  }
  MenuClickLog(Sender ? Sender->Name : QString());
}

// Can be called again while the window is open, since the whole report is rebuilt and each text
// replaced. Without a window it does nothing; creating one is left to the menu handler.
void TMainForm::ShowMediaInfoForm() {
  if (!FMediaInfoForm) return;
  QStringList lines, videoFormat, audioFormat;
  QString video, audio;
  FillAdvInfo(lines, video, audio, videoFormat, audioFormat);
  FMediaInfoForm->Memo1->setPlainText(lines.join(u'\n'));
  FMediaInfoForm->VideoDecoderButton->setText(video);
  FMediaInfoForm->AudioDecoderButton->setText(audio);
  FMediaInfoForm->VideoFormatLabel->setText(videoFormat.join(u'\n'));
  FMediaInfoForm->AudioFormatLabel->setText(audioFormat.join(u'\n'));
  FMediaInfoForm->show();
}

// A toggle like the one above, but during opening it returns at once and leaves an open window as
// it is. The tree is filled before the window is shown.
void TMainForm::N321Click(TMenuItem* Sender) {
  if (FSession.MediaOpening) return;
  if (FFilterInfoForm) {
    FFilterInfoForm->close();
  } else {
    FFilterInfoForm = new TAdvFilterInfoForm(this);
    LoadLanguage(FFilterInfoForm);
    FillFilterInfoTree();
    FFilterInfoForm->show();
  }
  MenuClickLog(Sender ? Sender->Name : QString());
}

// Makes one root node per filter and one child per property page. The main graph is used first,
// and the idle graph only when the main one yields no filters. Filters run from last to first, as
// in the text report, so both windows list them in the same order.
void TMainForm::FillFilterInfoTree() {
  if (!FFilterInfoForm) return;
  FFilterInfoForm->ClearTree();
  std::vector<TGraphFilterName> names;
  GetGraphFilterNames(FSession.FMediaGraphBuilder.Get(), names, true);
  if (names.empty()) GetGraphFilterNames(FSession.FIdleGraphBuilder.Get(), names, true);
  for (int i = int(names.size()) - 1; i >= 0; --i) {
    const TGraphFilterName& n = names[std::size_t(i)];
    // A filter that offers IFileSourceFilter is labelled "Source" in place of its own name.
    QTreeWidgetItem* root =
        FFilterInfoForm->AddFilterNode(QueryAs<IFileSourceFilter>(n.filter) ? QStringLiteral("Source") : n.name, n.filter);
    ComPtr<ISpecifyPropertyPages> pages = QueryAs<ISpecifyPropertyPages>(n.filter);
    CAUUID ids{};
    // A filter without property pages keeps its root node and simply has no children. Nothing
    // needs freeing on this path, as no page list was handed over.
    if (!pages || FAILED(pages->GetPages(&ids))) continue;
    for (ULONG p = 0; p < ids.cElems; ++p) {
      // The try block sits inside the loop, so an exception from one page is logged and costs only
      // that page; the rest still load and the list of ids is still freed.
      try {
        ComPtr<IPropertyPage> page;
        if (FAILED(CoCreateInstance(ids.pElems[p], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                    reinterpret_cast<void**>(page.ReleaseAndGetAddressOf()))) ||
            !page)
          continue;
        PROPPAGEINFO info{};
        info.cb = sizeof(info);
        if (FAILED(page->GetPageInfo(&info))) continue;
        FFilterInfoForm->AddPageNode(root, info.pszTitle ? FromOleStr(info.pszTitle) : QString(), page.Get());
        // GetPageInfo allocates these texts for the caller to free. The title must be converted to
        // a QString first, as above, and CoTaskMemFree accepts null for texts the page left out.
        for (LPOLESTR text : {info.pszTitle, info.pszDocString, info.pszHelpFile}) CoTaskMemFree(text);
        // The page receives its site first and then the object it edits, the order a COM property
        // frame uses. The window itself is the site.
        page->SetPageSite(FFilterInfoForm);
        IUnknown* object = n.filter;
        page->SetObjects(1, &object);
      } catch (...) {
        LogCaughtException(Q_FUNC_INFO);
      }
    }
    // The array was allocated by GetPages and belongs to this method, so it is released once per
    // filter, after its last page.
    CoTaskMemFree(ids.pElems);
  }
  // Has to follow the loop, because expandAll affects only the nodes that exist when it is called.
  FFilterInfoForm->TreeView1->expandAll();
}
