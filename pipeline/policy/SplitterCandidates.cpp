// The splitter per container family: the LAV splitter, the system's own multi-format splitter,
// a registered splitter, the system's preferred filter or an external entry, as the user
// chose. Families of the file's sniffed container get the forced tier; the others stay in the
// ordinary range, for streams nothing better takes.
#include "foundation/options/OptionVariables.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/policy/PolicyCall.h"
#include "platform/dshow/MediaGuids.h"

namespace policy {

namespace {

constexpr GUID CLSID_MS_MPEG2PSSplitter = "{3AE86B20-7BE8-11D1-ABE6-00A0C905F375}"_guid;
constexpr GUID CLSID_AACParser = "{3C78B8E2-6C4D-11D1-AEE2-0000F7754B98}"_guid;

// A null subtype works as a wildcard, so a candidate entered with this pair is considered for any
// byte stream, whatever was sniffed.
void streamAny(TCall& c) { c.Pair(MEDIATYPE_Stream, GUID_NULL); }

// The common shape: 0 LAV, 1 the own splitter, then the fixed choices, the default filter and
// external entries. extras lists what sits between the own splitter and the default filter.
struct TFamily {
  // The user's choice for the family, decoded by family(). The own splitter and its name are used
  // only for value 1, and bit and extMerit only for external entries; merit goes to the LAV, own
  // and fixed choices.
  std::int32_t value;
  const GUID* own;
  const char16_t* ownName;
  DWORD bit;
  LONGLONG merit;
  LONGLONG extMerit;
};

// Turns an option value into one candidate for the pairs the caller has put in the list. With one
// fixed choice, 2 calls fixed with index 0, 3 is the default filter and 4 is external entry 0.
// With none, 2 is already the default filter and 3 is external entry 0. Changing fixedCount
// therefore shifts the meaning of stored values.
void family(TCall& c, const TFamily& f, int fixedCount = 0, void (*fixed)(TCall&, int, LONGLONG) = nullptr) {
  const int v = f.value;
  if (v == 0) LAV(c, f.merit);
  else if (v == 1) c.BuiltIn(*f.own, Named(f.ownName), f.merit);
  else if (v < 2 + fixedCount) fixed(c, v - 2, f.merit);
  else if (v == 2 + fixedCount) c.DefaultFilter();
  else c.External(v - 3 - fixedCount, f.bit, f.extMerit);
  // Callers rely on this: each family starts with an empty list and must enter its pairs again
  // before the next call.
  c.list.Clear();
}

void programStream(TCall& c, LONGLONG mps) {
  c.Kind(7);
  streamAny(c);
  // The single fixed choice, value 2, is the system's MPEG-2 splitter, so the callback can ignore
  // its index.
  family(c, {MPEG2SeekFix, &CLSID_SplitterMPEGPS, u" MPEG2(PS) Splitter", 0x80, mps, mps}, 1,
         [](TCall& c, int, LONGLONG m) { c.Registered(CLSID_MS_MPEG2PSSplitter, m); });
}

void transportStream(TCall& c, LONGLONG mps) {
  c.Kind(16);
  streamAny(c);
  family(c, {ExtTPSplitter, &CLSID_SplitterMPEGTS, u" MPEG2(TS) Splitter", 0x10000, mps, mps});
}

void mpeg1System(TCall& c) {
  c.Kind(8);
  streamAny(c);
  // Uses the same own splitter class as program streams, under another name, and always at F(0),
  // whatever container was recognised.
  family(c, {MPEG1SeekFix, &CLSID_SplitterMPEGPS, u" MPEG1 Splitter", 0x100, F(0), F(0)}, 1,
         [](TCall& c, int, LONGLONG m) { c.Registered(CLSID_MPEG1Splitter, m); });
}

// Written out instead of going through family(), because it has two own splitters: external
// entries therefore start at 5, so a value of 6 is entry 1.
void mp3(TCall& c) {
  c.Kind(19);
  streamAny(c);
  const int v = ExtMP3Splitter;
  switch (v) {
    case 0: LAV(c, F(0)); break;
    case 1: c.BuiltIn(CLSID_MP3SourceMP3, Named(u" MP3 Splitter(BASS)"), F(1)); break;
    case 2: c.BuiltIn(CLSID_SplitterMPEGAudio, Named(u" MP3 Splitter"), F(1)); break;
    case 3: c.Registered(CLSID_MPEG1Splitter, F(1)); break;
    case 4: c.DefaultFilter(); break;
    default: c.External(v - 5, 0x80000, F(1)); break;
  }
  // With any choice from 2 up, the BASS splitter is still added as a low reserve. Value 1 has
  // added it above already, and 0 leaves it out.
  if (v > 1) c.BuiltIn(CLSID_MP3SourceMP3, Named(u" MP3 Splitter(BASS)(low merit)"), Low);
  c.list.Clear();
}

void mov(TCall& c) {
  // Forced for an MP4 file and for an unrecognised one (0); for any other container the splitter
  // stays at the ordinary merit.
  const LONGLONG m = c.FileType == 4 || c.FileType == 0 ? F(0) : M(0x600000);
  c.Kind(9);
  streamAny(c);
  family(c, {MPEG4Splitter, &CLSID_SplitterMOV, u" MOV/MP4 Splitter", 0x200, m, m});
}

// Enters the exact subtype first and the wildcard second, so the candidate covers both a sniffed
// stream and an unlabelled one.
void onePair(TCall& c, const GUID& subtype) {
  c.Pair(MEDIATYPE_Stream, subtype);
  streamAny(c);
}

void matroskaAndReal(TCall& c) {
  onePair(c, "{1AC0BEBD-4D2B-45AD-BCEB-F2C41C5E3788}"_guid);
  family(c, {ExtMKVSplitter, &CLSID_SplitterMKV, u" MKV Splitter", 0x800000, F(0), c.ExtLow()});
  onePair(c, "{57428EC6-C2B2-44A2-AA9C-28F0B6A5C48E}"_guid);
  family(c, {ExtRMSplitter, &CLSID_SplitterRM, u" RealMedia Splitter", 0x2000000, F(0), c.ExtLow()});
  // The LAV splitter also takes Real video and audio streams and the private PES types.
  for (const char* f : {"RV10", "RV20", "RV30", "RV40"}) c.Pair(MEDIATYPE_Video, FourCCGuid(MAKEFOURCC(f[0], f[1], f[2], f[3])));
  LAV(c, F(0));
  c.list.Clear();
  for (const char* f : {"14_4", "28_8", "ATRC", "COOK", "DNET", "SIPR", "RAAC"})
    c.Pair(MEDIATYPE_Audio, FourCCGuid(MAKEFOURCC(f[0], f[1], f[2], f[3])));
  LAV(c, F(0));
  c.list.Clear();
  // The list is cleared inside the loop, so each tag becomes its own candidate, at low merit, with
  // the four major types it can arrive under.
  for (DWORD tag : {0xF521u, 0xF522u}) {
    const GUID t = FourCCGuid(tag);
    c.Pair(MEDIATYPE_DVD_ENCRYPTED_PACK, t);
    c.Pair(MEDIATYPE_MPEG2_PACK, t);
    c.Pair(MEDIATYPE_MPEG2_PES, t);
    c.Pair(MEDIATYPE_Audio, t);
    LAV(c, Low);
    c.list.Clear();
  }
  // The Dirac option does not remove the candidates; it only moves them between the forced and the
  // low merit.
  const LONGLONG dirac = UseDiracSource ? F(0) : Low;
  onePair(c, "{A29DA00F-A22B-40EA-98DE-2F7FECADA5DE}"_guid);
  LAV(c, dirac);
  c.list.Clear();
  c.Pair(MEDIATYPE_Video, FourCCGuid("vcrd"));
  streamAny(c);
  LAV(c, dirac);
  c.list.Clear();
}

void ogg(TCall& c) {
  const bool forced = c.FileType == 5 || c.FileType == 0 || c.FileName.toUpper().contains(QLatin1String("BUGS://"));
  const LONGLONG m = forced ? F(0) : M(0x600000);
  c.Kind(17);
  streamAny(c);
  family(c, {ExtOGGSplitter, &CLSID_SplitterOgg, u" OGG/OGM Splitter", 0x20000, m, m});
  // family() has emptied the list, so the pairs are entered again. The BASS splitter is placed one
  // above the chosen Ogg splitter, and Speex files are left out.
  if (UseOGGSource && c.ext.compare(QLatin1String(".SPX"), Qt::CaseInsensitive) != 0) {
    c.Kind(17);
    streamAny(c);
    c.BuiltIn(CLSID_MP3SourceOGG, Named(u" OGG Splitter(BASS)"), m + 1);
    c.list.Clear();
  }
}

void aac(TCall& c) {
  onePair(c, FourCCGuid(0xFF));
  // Even the chosen parser stays near the low merit, as the wildcard pair would otherwise put it
  // forward for every stream. Values of 3 and above add nothing.
  switch (ExtAACSplitter) {
    case 0: LAV(c, Low + 10); break;
    case 1: c.BuiltIn(CLSID_SplitterAAC, Named(u" AAC Splitter"), Low + 10); break;
    case 2: c.Dll(CLSID_AACParser, QStringLiteral("aac_parser.ax"), QStringLiteral("AAC Parser"), Low + 2); break;
    default: break;
  }
  c.list.Clear();
}

void flvAndAvi(TCall& c) {
  onePair(c, "{F2FAC0F1-3852-4670-AAC0-9051D400AC54}"_guid);
  family(c, {ExtFLVSplitter, &CLSID_SplitterFLV, u" FLV Splitter", 0x4000000, F(0), c.ExtLow()});
  if (c.FileType == 6 || c.FileType == 0) {
    // The AVI container's own subtype, so the splitters rank as exact matches.
    onePair(c, MEDIASUBTYPE_Avi);
    // Both calls use the same pairs; the LAV splitter is ranked in the ordinary range and the own
    // AVI splitter remains as the low reserve.
    LAV(c, M(0x600000) + 1);
    c.BuiltIn(CLSID_SplitterAVI, Named(u" AVI Splitter"), Low);
    c.list.Clear();
  }
}

void otherContainers(TCall& c) {
  // Zero switches the catch-all off. Value 1 is LAV, and 2 is external entry 0.
  if (ExtEtcSplitter < 1) return;
  for (const GUID* g : {&MEDIATYPE_Video, &MEDIATYPE_Audio, &MEDIATYPE_Text, &MEDIATYPE_Midi, &MEDIATYPE_Stream,
                        &MEDIATYPE_Interleaved, &MEDIATYPE_File, &MEDIATYPE_ScriptCommand, &MEDIATYPE_AUXLine21Data,
                        &MEDIATYPE_VBI, &MEDIATYPE_Timecode, &MEDIATYPE_LMRT, &MEDIATYPE_URL_STREAM, &GUID_NULL})
    c.list.Add(*g);
  if (ExtEtcSplitter == 1) LAV(c, c.ExtLow());
  else c.External(ExtEtcSplitter - 2, 0x1000000, c.ExtLow());
  c.list.Clear();
}

}  // namespace

// Works on whatever pairs c.list holds at the time and does not clear it, so the caller fills the
// list before and empties it after. The AVI step of the source chain uses it in the same way.
void LAV(TCall& c, LONGLONG merit) {
  c.Dll(CLSID_LAVSplitter, LAVSplitterDll, QStringLiteral("Zuv Built-in LAV Splitter"), merit);
}

// Part 1 covers the MPEG and MP4 families and part 2 the remaining named ones; any other number
// adds just the catch-all.
void AddSplitterCandidates(TCall& c, int part) {
  c.list.Clear();
  if (part == 1) {
    // Shared by program and transport streams: forced for FileType 7 or 0, and ordinary otherwise.
    const LONGLONG mps = c.FileType == 7 || c.FileType == 0 ? F(0) : M(0x600000);
    programStream(c, mps);
    transportStream(c, mps);
    mpeg1System(c);
    mp3(c);
    mov(c);
  } else if (part == 2) {
    matroskaAndReal(c);
    ogg(c);
    aac(c);
    flvAndAvi(c);
  } else {
    otherContainers(c);
  }
}

void AddFallbackSplitters(TCall& c) {
  c.list.Clear();
  streamAny(c);
  const struct {
    const GUID* clsid;
    const char16_t* name;
  } fallbacks[] = {{&CLSID_SplitterASF, u" ASF Splitter(low merit)"},   {&CLSID_SplitterMOV, u" MP4/MOV Splitter(low merit)"},
                   {&CLSID_SplitterOgg, u" OGG/OGM Splitter(low merit)"}, {&CLSID_SplitterMKV, u" MKV Splitter(low merit)"},
                   {&CLSID_SplitterRM, u" Real Splitter(low merit)"},    {&CLSID_SplitterMPEGAudio, u" MP3 Splitter(low merit)"},
                   {&CLSID_SplitterAAC, u" AAC Splitter(low merit)"}};
  // The same wildcard pair serves every entry, so the list is cleared only after the loop. The
  // user's splitter options are not consulted, which keeps these as reserves at low merit.
  for (const auto& f : fallbacks) c.BuiltIn(*f.clsid, Named(f.name), Low);
  c.list.Clear();
}

}  // namespace policy
