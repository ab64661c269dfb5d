/*
 * Binds the container parsers to splitter class ids and makes the one splitter class reachable in
 * three ways: by COM class creation, through the filter mapper, and as a built-in filter of the
 * graph builder. The kFormats table drives the first two, and kFamilies lists the ids for the
 * third. RegisterDemuxFormats does the whole job and starts with the open routines, because
 * createFamilySplitter looks them up before it builds a splitter. Last, it hands over four trials
 * that recognise a stream by opening it and then naming its subtype.
 */
#include "demux/common/TrialDemuxers.h"
#include "demux/formats/DemuxFormats.h"
#include "platform/dshow/graph/FilterMapper.h"
#include "demux/aac/AacDemuxer.h"
#include "demux/amr/AmrDemuxer.h"
#include "demux/asf/AsfDemuxer.h"
#include "demux/asf/AsfHeaderReaders.h"
#include "demux/net/AsfStreaming.h"
#include "demux/avi/AviDemuxer.h"
#include "demux/dv/RawDvDemuxer.h"
#include "demux/flv/FlvDemuxer.h"
#include "demux/libcodec/LibcodecDemuxer.h"
#include "demux/mkv/MkvDemuxer.h"
#include "demux/nsv/NsvDemuxer.h"
#include "demux/rm/RealAudioDemuxer.h"
#include "demux/rm/RealDemuxer.h"
#include "demux/ogg/OggDemuxer.h"
#include "demux/mp4/MovDemuxer.h"
#include "demux/mpegps/MpegPsDemuxer.h"
#include "demux/mpegts/MpegTsDemuxer.h"
#include "demux/mpegaudio/MpegAudioDemuxer.h"
#include "demux/splitter/MultiSplitter.h"
#include "demux/splitter/SplitterFormats.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/factory/SourceReaders.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include <initializer_list>
#include <vector>

namespace {

// These wrappers give the parsers the one signature that the format table and the trial list take.
// Where the parser's answer is converted here, success becomes 1 and failure 0.
std::int32_t openMov(Tdemuxer* d) { return OpenMovDemuxer(d) ? 1 : 0; }
std::int32_t openMpegAudio(Tdemuxer* d) { return OpenMpegAudioDemuxer(d) ? 1 : 0; }
std::int32_t openAac(Tdemuxer* d) { return OpenAacDemuxer(d) ? 1 : 0; }
std::int32_t openMpegPs(Tdemuxer* d) { return OpenMpegPsDemuxer(d) ? 1 : 0; }
std::int32_t openMpegTs(Tdemuxer* d) { return OpenMpegTsDemuxer(d) ? 1 : 0; }
std::int32_t openMkv(Tdemuxer* d) { return OpenMkvDemuxer(d) ? 1 : 0; }
// AVI and AMV share one parser, and the flag alone tells them apart. They still need two wrappers,
// because an open routine receives nothing but the demuxer.
std::int32_t openAvi(Tdemuxer* d) { return OpenAviDemuxer(d, false); }
std::int32_t openAmv(Tdemuxer* d) { return OpenAviDemuxer(d, true); }
std::int32_t openFlv(Tdemuxer* d) { return OpenFlvDemuxer(d); }
std::int32_t openOgg(Tdemuxer* d) { return OpenOggDemuxer(d); }
std::int32_t openReal(Tdemuxer* d) { return OpenRealDemuxer(d); }
std::int32_t openRealAudio(Tdemuxer* d) { return OpenRealAudioDemuxer(d); }
std::int32_t openAmr(Tdemuxer* d) { return OpenAmrDemuxer(d); }
std::int32_t openNsv(Tdemuxer* d) { return OpenNsvDemuxer(d); }
std::int32_t openRawDv(Tdemuxer* d) { return OpenRawDvDemuxer(d); }
std::int32_t openAsf(Tdemuxer* d) { return OpenAsfDemuxer(d); }

// Used both in the AAC table entry and as the answer of the AAC trial. The two have to agree, or
// the mapper would not find the splitter for a stream that the trial has named.
constexpr GUID kAacSubtype = FourCCGuid(0xFF);
constexpr GUID kMatroskaSubtype = "{1AC0BEBD-4D2B-45AD-BCEB-F2C41C5E3788}"_guid;
constexpr GUID kFlvSubtype = "{F2FAC0F1-3852-4670-AAC0-9051D400AC54}"_guid;
constexpr GUID kOggSubtype = "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid;
constexpr GUID kRealMediaSubtype = "{57428EC6-C2B2-44A2-AA9C-28F0B6A5C48E}"_guid;

// The file source's trials for streams no signature names: only MPEG audio frames count (a WAVE
// or FLAC file has its own signature).
GUID mpegAudioSubtype(Tdemuxer* d) {
  // Any other kind the parser reports gives GUID_NULL, so a successful open alone does not decide
  // the trial.
  return MpegAudioDemuxerKind(d) == MpegAudioKindMpeg ? MEDIASUBTYPE_MPEG1Audio : GUID_NULL;
}
// Nothing is inspected here: the answer is the same for whatever demuxer comes in, so recognition
// rests on openAac alone.
GUID aacSubtype(Tdemuxer*) { return kAacSubtype; }
// Program streams count only with a picture.
GUID mpegPsSubtype(Tdemuxer* d) {
  const Tdemux_video_header* sh = SelectedVideoHeader(d);
  // A video header without its bitmap header counts as no picture, so both are tested before a
  // subtype is chosen.
  if (!sh || !sh->bih) return GUID_NULL;
  return MpegPsHasMpeg1Video(d) ? MEDIASUBTYPE_MPEG1System : MEDIASUBTYPE_MPEG2_PROGRAM;
}
// Follows the same picture rule as program streams, but has a single subtype to give.
GUID mpegTsSubtype(Tdemuxer* d) {
  const Tdemux_video_header* sh = SelectedVideoHeader(d);
  return sh && sh->bih ? MEDIASUBTYPE_MPEG2_TRANSPORT : GUID_NULL;
}

// The class id is a template argument because a create function gets no class id when it is
// called. Each instantiation is thus a plain function of its own that fits TComCreateFunction and
// knows which family it builds.
template <const GUID* Clsid>
HRESULT createSplitter(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* splitter = new TMultiSplitter(*Clsid, nullptr);
  // This reference holds the splitter during the query. With a count that starts at zero, a
  // successful query takes it to 2 and the release below leaves the caller's 1; a failed query
  // leaves it at 1, and the release then destroys the object.
  splitter->NonDelegatingAddRef();
  const HRESULT hr = splitter->NonDelegatingQueryInterface(riid, ppv);
  splitter->NonDelegatingRelease();
  return hr;
}

// The graph builder's splitter for a family: only where a parser is registered for it.
HRESULT createFamilySplitter(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  TSplitterFormat format;
  // One of the two routines is enough: the codec library entry has no stream routine and opens by
  // file name only.
  if (!FindSplitterFormat(args.clsid, format) || (!format.open && !format.openByName)) return E_FAIL;
  return HandOutBuiltInFilter(new TMultiSplitter(args.clsid, args.window), filter);
}

// The same ids as in kFormats, in another order. A new format has to be added to both, since this
// list alone decides what the graph builder is offered. One factory serves them all, as it reads
// the class id from its arguments.
const GUID* const kFamilies[] = {&CLSID_SplitterASF,    &CLSID_SplitterAVI,   &CLSID_SplitterAVI2,
                                 &CLSID_SplitterMOV,    &CLSID_SplitterMPEGPS, &CLSID_SplitterOgg,
                                 &CLSID_SplitterMPEGTS, &CLSID_SplitterMKV,   &CLSID_SplitterMPEGAudio,
                                 &CLSID_SplitterAAC,    &CLSID_SplitterRM,    &CLSID_SplitterRA,
                                 &CLSID_SplitterFLV,    &CLSID_SplitterRawDV, &CLSID_SplitterAMR,
                                 &CLSID_SplitterNSV,    &CLSID_SplitterFFmpeg};

// One row for each splitter family. The last two fields have defaults, so a row names them only
// where it differs. The row holds pointers, and its subtypes list merely refers to an array, so
// rows belong in static storage.
struct TFormatEntry {
  const GUID* clsid;
  TDemuxerOpenRoutine open;
  TComCreateFunction create;
  const WCHAR* name;
  std::initializer_list<const GUID*> subtypes;  // of the byte streams the splitter takes (GUID_NULL: any)
  DWORD merit = MERIT_NORMAL;
  TDemuxerOpenByName openByName = nullptr;
};

// A row with empty braces for its subtypes can still be created by class id but is not listed with
// the mapper; this holds for AMV, RealAudio, AMR and the codec library. Leaving the list empty is
// therefore not the same as giving GUID_NULL.
const TFormatEntry kFormats[] = {
    {&CLSID_SplitterASF, &openAsf, &createSplitter<&CLSID_SplitterASF>, u"Zuv ASF Splitter", {&MEDIASUBTYPE_Asf}},
    {&CLSID_SplitterMOV, &openMov, &createSplitter<&CLSID_SplitterMOV>, u"Zuv MP4/QuickTime Splitter",
     {&MEDIASUBTYPE_QTMovie}},
    {&CLSID_SplitterMPEGPS, &openMpegPs, &createSplitter<&CLSID_SplitterMPEGPS>, u"Zuv MPEG-PS Splitter",
     {&MEDIASUBTYPE_MPEG1System, &MEDIASUBTYPE_MPEG2_PROGRAM}},
    {&CLSID_SplitterAVI, &openAvi, &createSplitter<&CLSID_SplitterAVI>, u"Zuv AVI Splitter", {&MEDIASUBTYPE_Avi}},
    {&CLSID_SplitterAVI2, &openAmv, &createSplitter<&CLSID_SplitterAVI2>, u"Zuv AMV Splitter", {}},
    {&CLSID_SplitterFLV, &openFlv, &createSplitter<&CLSID_SplitterFLV>, u"Zuv FLV Splitter", {&kFlvSubtype}},
    {&CLSID_SplitterOgg, &openOgg, &createSplitter<&CLSID_SplitterOgg>, u"Zuv Ogg Splitter", {&kOggSubtype}},
    {&CLSID_SplitterMKV, &openMkv, &createSplitter<&CLSID_SplitterMKV>, u"Zuv Matroska Splitter", {&kMatroskaSubtype}},
    {&CLSID_SplitterMPEGTS, &openMpegTs, &createSplitter<&CLSID_SplitterMPEGTS>, u"Zuv MPEG-TS Splitter",
     {&MEDIASUBTYPE_MPEG2_TRANSPORT}},
    {&CLSID_SplitterMPEGAudio, &openMpegAudio, &createSplitter<&CLSID_SplitterMPEGAudio>, u"Zuv MPEG Audio Splitter",
     {&MEDIASUBTYPE_MPEG1Audio}},
    {&CLSID_SplitterAAC, &openAac, &createSplitter<&CLSID_SplitterAAC>, u"Zuv AAC Splitter", {&kAacSubtype}},
    {&CLSID_SplitterRM, &openReal, &createSplitter<&CLSID_SplitterRM>, u"Zuv RealMedia Splitter", {&kRealMediaSubtype}},
    {&CLSID_SplitterRA, &openRealAudio, &createSplitter<&CLSID_SplitterRA>, u"Zuv RealAudio Splitter", {}},
    {&CLSID_SplitterAMR, &openAmr, &createSplitter<&CLSID_SplitterAMR>, u"Zuv AMR Splitter", {}},
    {&CLSID_SplitterNSV, &openNsv, &createSplitter<&CLSID_SplitterNSV>, u"Zuv NSV Splitter", {&GUID_NULL}},
    // Its open test (a DIF header block) also passes Matroska and MP4 files: tried last.
    {&CLSID_SplitterRawDV, &openRawDv, &createSplitter<&CLSID_SplitterRawDV>, u"Zuv DV Splitter", {&GUID_NULL},
     MERIT_UNLIKELY},
    {&CLSID_SplitterFFmpeg, nullptr, &createSplitter<&CLSID_SplitterFFmpeg>, u"Zuv Codec Library Splitter", {},
     MERIT_NORMAL, &OpenLibcodecDemuxer},
};

// Without a mapper the listing is skipped and no error is reported. The format's open routine and
// class factory are registered before this call, so they do not depend on it.
void listWithMapper(const TFormatEntry& f) {
  ComPtr<IFilterMapper2> mapper;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                              reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf()))))
    return;
  std::vector<REGPINTYPES> inputs;
  // Each subtype becomes one accepted type under the stream major type; the MPEG-PS row, for
  // example, gives two pairs.
  for (const GUID* subtype : f.subtypes) inputs.push_back({&MEDIATYPE_Stream, subtype});
  REGPINTYPES output{&GUID_NULL, &GUID_NULL};
  // One input pin with the types above, then an output that may occur many times and leaves its
  // type open. Both entries point at local data, so inputs and output must live until the
  // registration call returns.
  REGFILTERPINS2 pins[2] = {{0, 1, UINT(inputs.size()), inputs.data(), 0, nullptr, nullptr},
                            {REG_PINFLAG_B_OUTPUT | REG_PINFLAG_B_MANY, 1, 1, &output, 0, nullptr, nullptr}};
  REGFILTER2 rf{};
  // Version 2 tells the mapper to read the pins from rgPins2 rather than from the older pin
  // structure.
  rf.dwVersion = 2;
  rf.dwMerit = f.merit;
  rf.cPins2 = 2;
  rf.rgPins2 = pins;
  RegisterFilterKeepingMerit(mapper.Get(), *f.clsid, f.name, &CLSID_LegacyAmFilterCategory, nullptr, &rf);
}

}  // namespace

// Stops at the first refusal and leaves the rows before it registered. The network start comes
// after the loop, when the ASF row already has its open routine.
bool RegisterSplitterOpenRoutines() {
  for (const auto& f : kFormats)
    if (!RegisterSplitterOpenRoutine(*f.clsid, f.open, f.openByName)) return false;
  return RegisterSplitterNetworkStart(CLSID_SplitterASF, &StartNetworkAsf);
}

HRESULT RegisterDemuxFormats() {
  // The flag guards the class factories only. A later call repeats the other registrations,
  // including the mapper listings. It is set after the loop, so the first pass registers a factory
  // for each row.
  static bool registered = false;
  if (!RegisterSplitterOpenRoutines()) return E_FAIL;
  for (const auto& f : kFormats) {
    if (!registered) RegisterClassFactory(*f.clsid, f.create);
    if (f.subtypes.size() > 0) listWithMapper(f);
  }
  registered = true;
  RegisterAsfFileSeekMode(&GetAsfFileSeekMode);
  for (const GUID* family : kFamilies) RegisterBuiltInFilter(*family, &createFamilySplitter);
  // Each trial pairs an open routine with the function that names the subtype. The subtypes these
  // functions can return, apart from GUID_NULL, are ones that kFormats lists for the same open
  // routine, so a trial's answer leads to the splitter whose parser has just opened the stream.
  SetAsyncTrialDemuxers({{&openMpegPs, &mpegPsSubtype}, {&openMpegTs, &mpegTsSubtype}, {&openMpegAudio, &mpegAudioSubtype}, {&openAac, &aacSubtype}});
  return S_OK;
}
