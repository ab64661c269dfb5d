// Which filter reads a file: an ordered chain of steps, each tried only while no source has been
// found; each tests the name, the extension and the container family, makes its filter, loads
// the file and keeps it when that works. A few steps add candidates to the builder as well.
#include <QFileInfo>
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/factory/SourceReaders.h"
#include "pipeline/policy/PolicyCall.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Path.h"
#include "foundation/utils/CaughtErrors.h"
#include "platform/win32/LocalFiles.h"

namespace policy {

namespace {

// The same id serves twice: ownReaders creates the splitter by it, and systemSource recognises it
// in the filter the graph picked.
constexpr GUID CLSID_TorvikSplitter = "{55DA30FC-F16B-49FC-BAA5-AE59FC65F82D}"_guid;
constexpr GUID CLSID_WMAsfReader = "{187463A0-5BB7-11D3-ACBE-0080C75E246E}"_guid;
constexpr GUID CLSID_WMSourceOld = "{6B6D0800-9ADA-11D0-A520-00A0D10129C0}"_guid;
constexpr GUID CLSID_DiracSplitter = "{6B97CB13-A992-4970-8864-4F32E845B7B4}"_guid;

// The maker's video-index addresses and an online-video site's playback marker, read by the
// HTTP reader.
const char* const kReaderUrlMarks[] = {"://127.0.0.1", "://vindex.rerudoza.invalid/", "://vod.rerudoza.invalid/",
                                       "/videoplayback?", "ftp://"};

// Steps use this to tell a local file from an address: an address is not a file on disk and gives
// false.
bool fileExists(const QString& name) { return FileFacts(name).IsFile; }
// The pointer goes into the string's own buffer, so it is valid only while that string lives.
// Passing a temporary is fine inside one call expression, but the result must not be stored.
LPCOLESTR wide(const QString& s) { return reinterpret_cast<LPCOLESTR>(s.utf16()); }

// Creates one of the program's own readers and offers it the file. False covers both a reader that
// could not be made and one that did not take the file, so callers simply go on to the next step.
// The local pointer drops its reference on return.
bool reader(TCall& c, TSourceReaderKind kind, const QString& name, int cache = 0) {
  TSourceReaderArgs args;
  args.name = name;
  args.cacheSize = cache;
  ComPtr<IBaseFilter> f;
  if (FAILED(CreateSourceReader(kind, args, f.ReleaseAndGetAddressOf()))) return false;
  return LoadSource(c, f.Get());
}

// Same contract as reader(), but the filter is chosen by class id. It leaves SourceName alone, so
// a caller that wants a name sets it after success.
bool splitter(TCall& c, const GUID& family) {
  ComPtr<IBaseFilter> f;
  if (FAILED(CreateMultiSplitter(family, c.window.FHandle, f.ReleaseAndGetAddressOf()))) return false;
  return LoadSource(c, f.Get());
}

// A source of the BASS library family (or the module source), made by its class id.
bool audioLibrarySource(TCall& c, const GUID& clsid, const QString& name) {
  // A class id with no constructor in the built-in table ends the step here, before anything is
  // created.
  const TBuiltInFilterConstructor create = FindBuiltInFilter(clsid);
  if (!create) return false;
  TBuiltInFilterArgs args;
  args.clsid = clsid;
  args.name = name;
  ComPtr<IBaseFilter> f;
  // Only S_OK counts, so another success code such as S_FALSE is treated as no filter, and the
  // pointer is tested as well.
  if (create(args, f.ReleaseAndGetAddressOf()) != S_OK || !f) return false;
  return LoadSource(c, f.Get());
}

// Copies bitrate and channel count from the source to the window, if the source offers that
// interface. With 128 and 0 already in the window and 320 and 2 reported, onlyWhenUnset gives 128
// and 2, because each value is judged on its own; without it the result is 320 and 2.
void takeAudioInfo(TCall& c, bool onlyWhenUnset) {
  ComPtr<IZuvGetAudioInfo> info;
  if (!c.source || FAILED(c.source->QueryInterface(IZuvGetAudioInfo::iid, reinterpret_cast<void**>(info.ReleaseAndGetAddressOf()))) || !info)
    return;
  std::int32_t rate = 0, channels = 0;
  info->GetInfo(rate, channels);
  if (!onlyWhenUnset || c.window.FAudioBitrate <= 0) c.window.FAudioBitrate = rate;
  if (!onlyWhenUnset || c.window.FAudioNumCh <= 0) c.window.FAudioNumCh = channels;
}

// The candidate object is used only as a loader for a class in a named DLL. It lives for this call
// and is not entered in the builder, unlike the candidates made through c.Dll.
bool dllSource(TCall& c, const GUID& clsid, const QString& dll, const QString& name, LONGLONG merit) {
  TDLLGraphFilter candidate(clsid, &c.list, name, dll, merit);
  ComPtr<IBaseFilter> f;
  if (FAILED(candidate.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr)) || !f) return false;
  return LoadSource(c, f.Get());
}

void lavSource(TCall& c) {
  Guarded(Q_FUNC_INFO, [&] {
    // The name is set only after the load has worked, so a failed try leaves the earlier name in
    // place.
    if (dllSource(c, CLSID_LAVSource, LAVSplitterDll, QStringLiteral("Zuv Built-in LAV Source"), F(0)))
      c.SourceName = QStringLiteral("Zuv Built-in LAV Source");
  });
}

// The comparison is exact, so the extension must arrive in upper case with its dot: ".JPG" matches
// and ".jpg" does not.
bool isPicture(const QString& ext) {
  return ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG") || ext == QLatin1String(".BMP") ||
         ext == QLatin1String(".PNG") || ext == QLatin1String(".GIF");
}

// Steps 1 to 3: addresses and pictures.
void firstSteps(TCall& c) {
  const QString lower = c.FileName.toLower();
  const QString upper = c.FileName.toUpper();
  bool readerUrl = false;
  for (const char* mark : kReaderUrlMarks) readerUrl = readerUrl || lower.contains(QLatin1String(mark));
  // The type test comes last on purpose: the reader is tried whatever the type is, and only the
  // sniffing below is limited to files whose container is still unknown (0).
  if (readerUrl && reader(c, TSourceReaderKind::URLFile, Named(u" HTTP Reader")) && c.FileType == 0) {
    ComPtr<IZuvDetectedSubtype> detected;
    GUID sub = GUID_NULL;
    if (SUCCEEDED(c.source->QueryInterface(IZuvDetectedSubtype::iid, reinterpret_cast<void**>(detected.ReleaseAndGetAddressOf()))) &&
        detected)
      sub = detected->DetectedSubtype();
    int family = 0;
    // The numbers are the FileType values that later steps test, such as 2 for the MKV options, 4
    // for MP4, 5 for Ogg and 6 for AVI. A subtype outside this list leaves family at 0 and the
    // type unknown.
    if (sub == "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid) family = 5;
    else if (sub == "{1AC0BEBD-4D2B-45AD-BCEB-F2C41C5E3788}"_guid) family = 2;
    else if (sub == MEDIASUBTYPE_Avi) family = 6;
    else if (sub == MEDIASUBTYPE_QTMovie) family = 4;
    else if (sub == MEDIASUBTYPE_MPEG1System || sub == MEDIASUBTYPE_MPEG2_PROGRAM) family = 7;
    if (family) {
      c.FileType = family;
      // An AVI subtype gives family 6 and so DetailType 60. The multiples of ten never equal the
      // finer values tested elsewhere, such as 71 or 73. The builder holds its own copy, which has
      // to be set along with this one.
      c.DetailType = family * 10;
      c.builder->FDetailType = c.DetailType;
    }
  }
  if (!c.source && (upper.contains(QLatin1String("RTSP://")) || upper.contains(QLatin1String("RTMP://")) ||
                    upper.contains(QLatin1String("HTTP://"))))
    lavSource(c);
  // The picture source is stored directly and not passed through LoadSource, so unlike the other
  // steps this one succeeds as soon as the filter exists.
  if (!c.source && VisOnImagePlay && isPicture(c.ext) && !c.window.SlideShowSuppressed)
    Guarded(Q_FUNC_INFO, [&] {
      TSourceReaderArgs args;
      args.name = QStringLiteral("Video Source");
      ComPtr<IBaseFilter> f;
      if (SUCCEEDED(CreateSourceReader(TSourceReaderKind::VideoSource, args, f.ReleaseAndGetAddressOf())) && f) {
        c.source = f;
        c.SourceName = QStringLiteral("Image Slide Source");
      }
    });
}

// Steps 6 to 21: plug-ins, streams and the own readers of the families.
void ownReaders(TCall& c) {
  const QString upper = c.FileName.toUpper();
  const QString lower = c.FileName.toLower();
  if (!c.source)
    for (TGeneralPlugInSource plugIn : GeneralPlugInSources()) {
      // Declared inside the loop so that each plug-in starts with an empty pointer and name. An
      // answer counts only when the call returns true and a filter came back, and the first such
      // plug-in ends the search.
      ComPtr<IBaseFilter> f;
      QString name;
      if (plugIn(c.FileName, c.GraphBuilder, f, name) && f) {
        c.source = f;
        c.SourceName = name;
        break;
      }
    }
  // A web server's plain answer, as the address's probe read it, is no radio stream: the radio
  // source would ask again, in three forms, for nothing.
  const bool plainWebAnswer = c.window.FISHTTPMedia && !c.window.FIsMediaShoucast && !c.window.FIsMediaIcecast;
  if (!c.source && UseShoutcast && !plainWebAnswer) {
    // The name is set before the try because the reader is created with it. It must be put back
    // when no source results, since the splitter steps that follow set no name and would be listed
    // as this radio source.
    const QString before = c.SourceName;
    c.SourceName = Named(u" Shoucast Source");
    if (!fileExists(c.FileName) && upper.contains(QLatin1String("HTTP://")))
      Guarded(Q_FUNC_INFO, [&] {
        // False makes the stream's own figures replace whatever bitrate and channel count the
        // window already held.
        if (reader(c, TSourceReaderKind::Shoutcast, c.SourceName)) takeAudioInfo(c, false);
      });
    if (!c.source) c.SourceName = before;
  }
  // These two run with no test of name, type or option. They depend on the splitter declining a
  // file that is not its own.
  if (!c.source) splitter(c, CLSID_SplitterAMR);
  if (!c.source) splitter(c, CLSID_SplitterRA);
  if (!c.source && (lower.contains(QLatin1String("zuv1://")) || lower.contains(QLatin1String("zuv2://"))) &&
      reader(c, TSourceReaderKind::URLFile, Named(u" Streamming Reader")))
    c.NoSourceRetry = true;
  if (!c.source && UseNSVSource) splitter(c, CLSID_SplitterNSV);
  if (!c.source) CreateSeamlessReader(c);
  // Each option counts only for its own container: with Torvik_MKV on, FileType 2 enters and
  // FileType 6 does not unless Torvik_AVI is on too. The last two options are tied to the finer
  // DetailType, 71 and 73.
  if (!c.source && ((Torvik_MKV && c.FileType == 2) || (Torvik_AVI && c.FileType == 6) ||
                    (Torvik_MP4 && c.FileType == 4) || (Torvik_OGG && c.FileType == 5) ||
                    (Torvik_TS && c.DetailType == 71) || (Torvik_PS && c.DetailType == 73))) {
    c.SourceName = QStringLiteral("Torvik's Media Splitter");
    ComPtr<IBaseFilter> f;
    if (SUCCEEDED(CoCreateInstance(CLSID_TorvikSplitter, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                                   reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()))))
      LoadSource(c, f.Get());
  }
  if (!c.source) {
    // The reader's name is the source's only when the reader took the track: any other file
    // would otherwise be listed as the CD reader.
    const QString before = c.SourceName;
    c.SourceName = Named(u" Audio CD Reader");
    // The option and the name are checked before the reader is created, so an ordinary file never
    // gets as far as making a CD reader.
    if ((upper.contains(QLatin1String(".CDA")) || upper.startsWith(QLatin1String("CDA://"))) && UseCDReader &&
        reader(c, TSourceReaderKind::CDDA, c.SourceName)) {
      c.list.Clear();
      c.Registered(CLSID_WAVEParser, F(5));
      // This merit is used a few lines on: the Wave AC3/DTS parser is added with c.Mmerit, so for
      // a CD track it gets F(7) while the WAVE parser registered here has F(5).
      c.Mmerit = F(7);
    }
    if (!c.source) c.SourceName = before;
  }
  // There is no test of c.source because this adds a candidate for later stages and not a source.
  // The pair must be in the list before BuiltIn is called, and the list is emptied on both sides
  // so that no pair leaks from or into another step.
  if (UseDTSAC3Source) {
    c.list.Clear();
    c.Pair(MEDIATYPE_Stream, MEDIASUBTYPE_WAVE);
    c.BuiltIn(CLSID_WavAC3DTSSource, Named(u" Wave AC3/DTS Parser"), c.Mmerit);
    c.list.Clear();
  }
  // Covers Shoutcast streams only. The last step of laterReaders tries the same splitter for the
  // other HTTP media, so one address is not offered to it by both.
  if (!c.source && c.window.FISHTTPMedia && c.window.FIsMediaShoucast) splitter(c, CLSID_SplitterAAC);
  // FileType 0 means no container was recognised, so such a file is offered to this family and to
  // the ones below as well. The name is cleared even when the option is not 1 and no splitter is
  // tried.
  if (!c.source && (c.FileType == 3 || c.FileType == 0)) {
    c.SourceName.clear();
    if (ExtRMSplitter == 1) splitter(c, CLSID_SplitterRM);
  }
  if (!c.source && (c.FileType == 2 || c.FileType == 0)) {
    c.SourceName.clear();
    if (ExtMKVSplitter == 1) splitter(c, CLSID_SplitterMKV);
  }
  // Limited to local Ogg files without video, as this source handles the sound. It stands before
  // the Ogg splitter step, so when both are enabled the audio source has the first chance.
  if (!c.source && UseOGGSource && fileExists(c.FileName) && c.ext == QLatin1String(".OGG") && !c.window.FIsOGGHaveVideo)
    Guarded(Q_FUNC_INFO, [&] {
      if (audioLibrarySource(c, CLSID_MP3SourceOGG, c.SourceName)) {
        takeAudioInfo(c, true);
        c.SourceName = Named(u" OGG Source(BASS)");
      }
    });
  if (!c.source && ExtOGGSplitter <= 1 && (c.FileType == 5 || c.FileType == 0)) {
    c.SourceName.clear();
    if (ExtOGGSplitter == 1) splitter(c, CLSID_SplitterOgg);
  }
}

// Step 21: Windows Media.
void windowsMedia(TCall& c) {
  // Taken before the name is changed below, so it describes the name as it was handed in.
  const bool exists = fileExists(c.FileName);
  const int at = c.FileName.indexOf(QLatin1String("&MSWMExt=.asf"));
  // The marker is 13 characters long: "a?x=1&MSWMExt=.asf" becomes "a?x=1". The change is made in
  // c.FileName itself, so later steps see the shortened address even if this function returns on
  // the next line.
  if (at >= 0) c.FileName.remove(at, 13);
  if (!(IsWindowsMediaUrl(c.FileName) || c.FileType == 1 || c.window.FIsMediaAsf || c.window.FIsWindowMediaFile)) return;
  // Files and addresses have separate modes, and a mode of 5 or more switches this step off for
  // its own kind only.
  if (!((exists && ASFFileReaderMode < 5) || (!exists && ASFURLReaderMode < 5))) return;
  c.SourceName = QStringLiteral("Windows Media Source");
  // r picks the filter: 4 the ASF splitter reader, 3 the program's own ASF splitter, 2 the WM ASF
  // Reader, and 1 none of these, which leads to the older source below. For a file, mode 1 gives 2
  // and mode 2 gives 1; mode 0 asks, and an answer of 1 is turned into 3. For an address, modes 3
  // and 4 stand as they are, 1 gives 2, and 0 or 2 give 1.
  int r = 0;
  if (exists) {
    switch (ASFFileReaderMode) {
      case 0: r = AskAsfFileSeekMode(c.FileName); if (r == 1) r = 3; break;
      case 1: r = 2; break;
      case 2: r = 1; break;
      default: r = ASFFileReaderMode; break;
    }
  } else {
    r = ASFURLReaderMode == 1 ? 2 : ASFURLReaderMode >= 3 ? ASFURLReaderMode : 1;
  }
  // For these recordings the graph chooses the filter. AddSourceFilter creates it, adds it and
  // loads the file in one call, so the result is stored without LoadSource. With r at 3 the
  // program's own splitter is used instead.
  if (r != 3 && c.FileType == 1 && c.ext == QLatin1String(".DVR-MS")) {
    ComPtr<IBaseFilter> f;
    if (SUCCEEDED(c.GraphBuilder->AddSourceFilter(wide(c.FileName), wide(FileNamePart(c.FileName)), f.ReleaseAndGetAddressOf())))
      c.source = f;
    return;
  }
  ComPtr<IBaseFilter> f;
  if (r == 4) {
    TSourceReaderArgs args;
    args.name = Named(u" ASF Splitter");
    args.clsid = CLSID_WMAsfReader;
    if (SUCCEEDED(CreateSourceReader(TSourceReaderKind::ASFSplitter, args, f.ReleaseAndGetAddressOf())) && f)
      c.SourceName = args.name;
  } else if (r == 3) {
    CreateMultiSplitter(CLSID_SplitterASF, c.window.FHandle, f.ReleaseAndGetAddressOf());
    if (f) c.SourceName = Named(u" ASF Reader/Source");
  } else if (r == 2) {
    CoCreateInstance(CLSID_WMAsfReader, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                     reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()));
    if (f) c.SourceName = QStringLiteral("WM ASF Reader");
  }
  // Reached both when r is 1, where nothing has been created yet, and when the chosen filter could
  // not be made.
  if (!f) {
    CoCreateInstance(CLSID_WMSourceOld, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                     reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()));
    c.SourceName = QStringLiteral("Windows Media Source");
  }
  LoadSource(c, f.Get());
}

// Step 35: the audio formats of the audio-library sources.
void audioLibrarySources(TCall& c) {
  if (c.source) return;
  // A null option means the row is always active. No extension appears in two rows, and they must
  // be in upper case. The clsid is a pointer because the loop tells the module row by address, so
  // that row has to keep pointing at CLSID_MODSource itself.
  const struct {
    const bool* option;
    std::initializer_list<const char*> exts;
    const char16_t* name;
    const GUID* clsid;
  } sources[] = {
      {&UseMODSource, {".MO3", ".IT", ".XM", ".S3M", ".MTM", ".MOD", ".UMX", ".ZIP", ".RAR"}, u" Module Audio Source Filter", &CLSID_MODSource},
      {&UseFLACSource, {".FLAC", ".FLA"}, u" FLAC Source(BASS)", &CLSID_MP3SourceFLAC},
      {&UseMPCSource, {".MPC", ".MP+", ".MPP"}, u" MPC Source(BASS)", &CLSID_MP3SourceMPC},
      {&UseMonkeySource, {".APE", ".APL"}, u" APE Source(BASS)", &CLSID_MP3SourceAPE},
      {&UseTTASource, {".TTA"}, u" TTA Source(BASS)", &CLSID_MP3SourceTTA},
      {&UseALACSource, {".ALAC", ".ALS", ".M4A"}, u" ALAC Source(BASS)", &CLSID_MP3SourceALAC},
      {&UseWVSource, {".WV"}, u" WavePack Source(BASS)", &CLSID_MP3SourceWV},
      {nullptr, {".OFR"}, u" OFR Audio Source(BASS)", &CLSID_MP3SourceOFR},
      {nullptr, {".SPX"}, u" SPX Audio Source(BASS)", &CLSID_MP3SourceSPX},
  };
  // A member of an archive may be a module: the module source looks at the member's own name
  // and declines any other.
  const bool archiveMember = c.FileName.startsWith(QLatin1String("zip://"), Qt::CaseInsensitive) ||
                             c.FileName.startsWith(QLatin1String("rar://"), Qt::CaseInsensitive);
  // Row order matters for archive members. With the extension .FLAC such a member matches both the
  // module row and the FLAC row; the module source is asked first, and the FLAC source only if
  // that one declines.
  for (const auto& s : sources) {
    if (c.source) return;
    if (s.option && !*s.option) continue;
    bool match = archiveMember && s.clsid == &CLSID_MODSource;
    for (const char* e : s.exts) match = match || c.ext == QLatin1String(e);
    // The graph knows the source by the name it was made with, as the MP3 and Ogg ones.
    if (match)
      Guarded(Q_FUNC_INFO, [&] {
        if (audioLibrarySource(c, *s.clsid, Named(s.name))) c.SourceName = Named(s.name);
      });
  }
}

// Steps 24 to 38: the remaining readers and file formats.
void laterReaders(TCall& c) {
  const QString lower = c.FileName.toLower();
  const bool exists = fileExists(c.FileName);
  // Unlike the earlier radio and streaming steps, this accepts https as well. Playlist addresses
  // containing ".m3u8" are kept from it and pass on to the later steps.
  if (!c.source && !lower.contains(QLatin1String(".m3u8")) &&
      (lower.contains(QLatin1String("http://")) || lower.contains(QLatin1String("https://"))) &&
      reader(c, TSourceReaderKind::URLFile, Named(u" HTTP Reader")))
    c.NoSourceRetry = true;
  if (!c.source && c.window.FIsMediaAVI) CreateAviSource(c);
  if (!c.source && c.FileType == 8) splitter(c, CLSID_SplitterAVI2);
  if (!c.source && (c.FileType == 6 || c.FileType == 0))
    Guarded(Q_FUNC_INFO, [&] {
      c.list.Clear();
      c.Pair(MEDIATYPE_Stream, MEDIASUBTYPE_Avi);
      // Picks the AVI method. For a local file, unless LAV (3) is chosen, a check result of 1
      // swaps in the second option: sAVISplitter 0 with sAVISplitterFix 1 then gives 1 and
      // CreateAviSource. Values 1 and 2 try to load a source now. Value 3, and 0 or anything above
      // 3, only add candidates for the pair put in the list above, so c.source stays empty and the
      // chain goes on. A negative value does nothing.
      int a = sAVISplitter;
      if (a != 3 && !c.FileName.contains(QLatin1String("://")) && AskCheckAVIStructure(c.FileName) == 1) a = sAVISplitterFix;
      if (a == 1) CreateAviSource(c);
      else if (a == 2) Guarded(Q_FUNC_INFO, [&] { splitter(c, CLSID_SplitterAVI); });
      else if (a == 3) LAV(c, F(0));
      else if (a >= 0) {
        c.Registered(CLSID_AviSplitter, F(0));
        c.Dll(CLSID_AviSplitter, QStringLiteral("Old_QUARTZ.DLL"), QStringLiteral("Old AVI Splitter"), MeritAboveSystem - 1);
      }
      c.list.Clear();
    });
  // The image form needs both options and is tried before the plain CDXA reader, which needs only
  // the second.
  if (!c.source && UseCDImageReader && UseCDXAReader)
    Guarded(Q_FUNC_INFO, [&] { reader(c, TSourceReaderKind::ISOCDXA, Named(u" CD-Image CDXA Reader")); });
  if (!c.source && UseCDXAReader) Guarded(Q_FUNC_INFO, [&] { reader(c, TSourceReaderKind::CDXA, Named(u" CDXA Reader")); });
  if (exists) {
    if (!c.source && UseVTSReader) Guarded(Q_FUNC_INFO, [&] { reader(c, TSourceReaderKind::VTS, Named(u" VTS Reader")); });
    if (!c.source && UseFLCSource) Guarded(Q_FUNC_INFO, [&] { reader(c, TSourceReaderKind::FLC, Named(u" FLC/FLI Source")); });
    if (!c.source && UseDTSAC3Source) Guarded(Q_FUNC_INFO, [&] { reader(c, TSourceReaderKind::AC3DTS, Named(u" AC3/DTS Source")); });
    if (!c.source && UseDTSAC3Source)
      Guarded(Q_FUNC_INFO, [&] { reader(c, TSourceReaderKind::WavAC3DTS, Named(u" Wave AC3/DTS Source")); });
  }
  // The option has the same meaning as in the MP3 splitter candidates: 1 is the BASS source and 2
  // the own splitter. Value 0 enters but loads nothing, and higher values leave the file to the
  // candidates.
  if (!c.source && ExtMP3Splitter <= 2 && exists && c.ext == QLatin1String(".MP3"))
    Guarded(Q_FUNC_INFO, [&] {
      if (ExtMP3Splitter == 1 && audioLibrarySource(c, CLSID_MP3SourceMP3, c.SourceName)) {
        takeAudioInfo(c, true);
        c.SourceName = Named(u" MP3 Source(BASS)");
      } else if (ExtMP3Splitter == 2 && splitter(c, CLSID_SplitterMPEGAudio)) {
        c.SourceName = Named(u" MP3 Source");
      }
    });
  if (!c.source && ExtAACSplitter <= 1 && exists && c.ext == QLatin1String(".AAC"))
    Guarded(Q_FUNC_INFO, [&] {
      if (ExtAACSplitter == 1 && splitter(c, CLSID_SplitterAAC)) c.SourceName = Named(u" AAC Source");
    });
  // There is no test of extension or existence, so with option 1 every name still without a source
  // is offered to the FLV splitter, addresses included. The MOV/MP4 step below differs in that it
  // needs a local file.
  if (!c.source && ExtFLVSplitter <= 2)
    Guarded(Q_FUNC_INFO, [&] {
      c.SourceName.clear();
      if (ExtFLVSplitter == 1 && splitter(c, CLSID_SplitterFLV)) c.SourceName = Named(u" FLV Source");
    });
  if (!c.source && MPEG4Splitter <= 2 && exists)
    Guarded(Q_FUNC_INFO, [&] {
      c.SourceName.clear();
      if (MPEG4Splitter == 1 && splitter(c, CLSID_SplitterMOV)) c.SourceName = Named(u" MOV/MP4 Source");
    });
  // Placed after the MOV/MP4 step, so with MPEG4Splitter at 1 an .M4A file is offered to that
  // splitter first and reaches the ALAC source only when it was declined.
  audioLibrarySources(c);
  if (!c.source && c.ext == QLatin1String(".DV"))
    Guarded(Q_FUNC_INFO, [&] {
      c.SourceName.clear();
      if (splitter(c, CLSID_SplitterRawDV)) c.SourceName = Named(u" Digital Video Source");
    });
  // Disc images, Dirac and archives are considered only when no container was recognised, so a
  // file of a known family is not opened as one of these.
  if (!c.source && c.FileType == 0) {
    if (UseCDImageReader) Guarded(Q_FUNC_INFO, [&] { reader(c, TSourceReaderKind::ISOFile, Named(u" CD-Image Reader")); });
    if (!c.source && UseDiracSource)
      Guarded(Q_FUNC_INFO, [&] {
        c.SourceName.clear();
        if (dllSource(c, CLSID_DiracSplitter, QStringLiteral("DiracSplitter.ax"), QString(), Low))
          c.SourceName = QStringLiteral("Pellard Dirac Source");
      });
    if (!c.source && UseArchiveSource)
      Guarded(Q_FUNC_INFO, [&] {
        c.SourceName.clear();
        if (reader(c, TSourceReaderKind::ArchiveFile, QStringLiteral("arch"))) c.SourceName = Named(u" Archive Source");
      });
  }
  // A last try for HTTP media, made whatever the user's AAC, MP3 and Ogg splitter options say.
  if (!c.source && c.window.FISHTTPMedia) {
    if (!c.window.FIsMediaShoucast) splitter(c, CLSID_SplitterAAC);
    if (!c.source) splitter(c, CLSID_SplitterMPEGAudio);
    if (!c.source) splitter(c, CLSID_SplitterOgg);
  }
}


// Step 39: whether the system's source stays when it is the generic reader.
void keepSystemSourceDecision(TCall& c) {
  // Both flags are reset first, because several returns below leave without setting them. If the
  // options cannot be opened, the system's source is kept.
  c.KeepSystemSource = false;
  OwnAsyncReaderInUse = false;
  TStoreKeyBlock key(OptionAreaPath(), false);
  if (!key.Open()) {
    c.KeepSystemSource = true;
    return;
  }
  // The decision matters only if the own async reader is on and at least one kind of caching is as
  // well. Otherwise both flags stay false.
  if (!(ReadOptionBool(QStringLiteral("UseZuvAsyncFilter"), false) &&
        (ReadOptionBool(QStringLiteral("UseCacheCDFile"), false) || ReadOptionBool(QStringLiteral("UseCacheNetFile"), false) ||
         ReadOptionBool(QStringLiteral("UseCacheNorFile"), false))))
    return;
  OwnAsyncReaderInUse = true;
  // The family options read again with their defaults of the option table.
  auto read = [](const QString& name) {
    const TOptionInfo* info = FindOption(name);
    return ReadOptionInteger(name, info ? std::get<std::int32_t>(OptionDefault(*info)) : 0);
  };
  if (c.ext.compare(QLatin1String(".avi"), Qt::CaseInsensitive) == 0 &&
      (read(QStringLiteral("sAVISplitter")) == 3 || read(QStringLiteral("sAVISplitterFix")) == 2))
    c.KeepSystemSource = true;
  if (c.KeepSystemSource) return;
  // One option decides for a recognised family, the first match winning: for FileType 2,
  // ExtMKVSplitter 1 (the own splitter) gives false and any other value gives true. Without a
  // family the system's source is given up only when MPEG1SeekFix and ExtFLVSplitter are both 1
  // and ExtEtcSplitter is 0.
  const char16_t* family = c.FileType == 3   ? u"ExtRMSplitter"
                           : c.FileType == 2 ? u"ExtMKVSplitter"
                           : c.FileType == 5 ? u"ExtOGGSplitter"
                           : c.FileType == 7 ? u"MPEG2SeekFix"
                           : c.DetailType == 71 ? u"ExtTPSplitter"
                           : c.FileType == 4 ? u"MPEG4Splitter"
                                             : nullptr;
  if (family) c.KeepSystemSource = read(QString::fromUtf16(family)) != 1;
  else
    c.KeepSystemSource = read(QStringLiteral("MPEG1SeekFix")) != 1 || read(QStringLiteral("ExtFLVSplitter")) != 1 ||
                         read(QStringLiteral("ExtEtcSplitter")) != 0;
}

// Step 41: the system's own choice, unless the open has taken 30 seconds already.
void systemSource(TCall& c) {
  // Returning here leaves c.source empty, so the chain goes straight to ownAsyncReader.
  if (c.DetailType == 41 || c.ext == QLatin1String(".J2J") || PolicyTicks() - c.t0 >= 30000) return;
  Guarded(Q_FUNC_INFO, [&] {
    c.SourceName.clear();
    ComPtr<IBaseFilter> f;
    c.GraphBuilder->AddSourceFilter(wide(c.FileName), wide(FileNamePart(c.FileName)), f.ReleaseAndGetAddressOf());
    // Set before the result is looked at, so it holds even when the graph found no filter. The
    // return below leaves only the lambda.
    c.NoSourceRetry = true;
    if (!f) return;
    const GUID id = GetFilterClassID(f.Get());
    const bool drop = (id == CLSID_TorvikSplitter && !((Torvik_TS && (c.DetailType == 71 || c.DetailType == 75)) ||
                                                       c.KeepSystemSource)) ||
                      (id == CLSID_AsyncReader && UseZuvAsyncFilter && !c.KeepSystemSource);
    // AddSourceFilter has already put the filter into the graph, so refusing it means removing it;
    // otherwise it would remain there beside the own reader. For example, the system's async
    // reader is dropped when UseZuvAsyncFilter is on and KeepSystemSource is false, and
    // ownAsyncReader then runs.
    if (drop) c.builder->GraphBuilder()->RemoveFilter(f.Get());
    else c.source = f;
  });
}

// Step 42: the program's own reader, cached where the user asked for it.
void ownAsyncReader(TCall& c) {
  Guarded(Q_FUNC_INFO, [&] {
    int cache = 0;
    QString name = Named(u" Async Reader(") + FileNamePart(c.FileName) + u')';
    // Integer division: a setting of 9 gives 4, and a setting of 1 gives 0, which means no cache
    // and no "[Cached]" prefix. The tests below fall through, so a file on a disc with
    // UseCacheCDFile off is still cached when UseCacheNorFile is on.
    const int half = UseCacheSize / 2;
    // Drive types are mount types here: an optical disc, or a share ("\\" names included).
    if (UseCacheCDFile && IsOpticalMountPath(c.FileName)) cache = half;
    else if (UseCacheNetFile && (c.FileName.startsWith(QLatin1String("\\\\")) || IsNetworkMountPath(c.FileName)))
      cache = half;
    else if (UseCacheNorFile) cache = half;
    // Overrides the choice above, and must come before the name is built, as the prefix depends on
    // the final value.
    if (c.KeepSystemSource || c.DetailType == 71 || c.DetailType == 75) cache = 0;
    if (cache != 0) name = QStringLiteral("[Cached] ") + name;
    reader(c, TSourceReaderKind::AsyncFile, name, cache);
    // As the last step of the chain, it sets the name and the retry flag whether or not the reader
    // took the file.
    c.SourceName = name;
    c.NoSourceRetry = true;
  });
}

}  // namespace

void RunSourceChain(TCall& c) {
  firstSteps(c);
  RunUserFilterList(c);
  // The user's filter list can call the search off. That also discards a source firstSteps had
  // already found, and no fallback candidates are added.
  if (!c.BuildSource) {
    c.source.Reset();
    return;
  }
  ownReaders(c);
  if (!c.source) Guarded(Q_FUNC_INFO, [&] { windowsMedia(c); });
  // Runs whether or not a source was found, because it adds candidates to the builder and does not
  // choose a source.
  AddFallbackSplitters(c);
  if (c.source) return;
  laterReaders(c);
  if (c.source) return;
  // Has to run before the two steps that read KeepSystemSource: systemSource, for keeping or
  // dropping the graph's choice, and ownAsyncReader, for its cache.
  keepSystemSourceDecision(c);
  if (UseLAVSrcFilter) lavSource(c);
  if (!c.source) systemSource(c);
  if (!c.source) ownAsyncReader(c);
}

}  // namespace policy
