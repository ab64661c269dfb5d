/*
 * Decodes RealAudio through codec libraries loaded by name from the program folder. init picks the
 * library from the subtype, and OpenDecoder reads the stream header with ReadRealAudioFormat and
 * sizes the super-block buffer. decode gathers input in Fbuff until a super-block is full,
 * superBlockDone puts its blocks in order, and decodeBlocks turns them one by one into 16-bit PCM;
 * AAC input skips the gathering. FRai fixes the block geometry, and FrtBuffStart carries the
 * running time from call to call.
 */
#include "codecs/audio/RealAudioCodec.h"

#include <cstring>
#include "demux/common/FourCC.h"
#include "demux/common/RealAudioHeader.h"
#include "demux/common/StreamReaders.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"
#include "platform/win32/Program.h"

namespace {

// Upper limit, 16777216 bytes, for a non-AAC super-block. Its dimensions come from the stream, and
// OpenDecoder allocates five times their product.
constexpr std::uint32_t kMaxSuperBlock = 16 << 20;

// The caller has to provide 48 readable bytes, since the last field ends there. The two
// four-character codes keep their memory order; the other fields are big-endian.
Trainfo readRai(const std::uint8_t* p) {
  Trainfo r;
  r.fourcc1 = ReadDwordLE(p);
  r.version1 = std::uint16_t(ReadWordBE(p + 4));
  r.unknown1 = std::uint16_t(ReadWordBE(p + 6));
  r.fourcc2 = ReadDwordLE(p + 8);
  r.unknown2 = ReadDwordBE(p + 12);
  r.version2 = std::uint16_t(ReadWordBE(p + 16));
  r.header_size = ReadDwordBE(p + 18);
  r.flavor = std::uint16_t(ReadWordBE(p + 22));
  r.coded_frame_size = ReadDwordBE(p + 24);
  r.unknown3 = ReadDwordBE(p + 28);
  r.unknown4 = ReadDwordBE(p + 32);
  r.unknown5 = ReadDwordBE(p + 36);
  r.sub_packet_h = std::uint16_t(ReadWordBE(p + 40));
  r.frame_size = std::uint16_t(ReadWordBE(p + 42));
  r.sub_packet_size = std::uint16_t(ReadWordBE(p + 44));
  r.unknown6 = std::uint16_t(ReadWordBE(p + 46));
  // A stored height of 0x1234 is replaced by 30 rows, so the super-block becomes 30 times
  // coded_frame_size.
  if (r.sub_packet_h == 0x1234) r.sub_packet_h = 30;
  return r;
}

bool isAacSubtype(const GUID& g) { return g == FourCCGuid("RAAC") || g == FourCCGuid("RACP") || g == FourCCGuid(DWORD(0xFF)); }

}  // namespace

bool ReadRealAudioFormat(const AM_MEDIA_TYPE* mt, TRealAudioFormat& format) {
  if (!mt || !mt->pbFormat || mt->formattype != FORMAT_WaveFormatEx || mt->cbFormat < sizeof(WAVEFORMATEX)) return false;
  const std::uint8_t* b = mt->pbFormat;
  const std::size_t size = mt->cbFormat;
  WAVEFORMATEX wf;
  std::memcpy(&wf, b, sizeof wf);
  // A cbSize of 18, the size of WAVEFORMATEX itself, is taken to mean no extra bytes.
  const std::size_t x = wf.cbSize == 18 ? 0 : wf.cbSize;
  format = {};
  std::size_t at = std::string::npos;
  // The search starts behind the declared extra bytes: with cbSize 10 at offset 28. A cbSize that
  // points past the block just keeps the loop from running, and the block then counts as having no
  // header.
  for (std::size_t i = 18 + x; i + 5 <= size; ++i)
    if (std::memcmp(b + i, ".ra", 3) == 0) {
      at = i;
      break;
    }
  if (at == std::string::npos) {
    // No header: the codec data stands behind the wave format.
    if (size > 18) format.extra.assign(b + 18, b + size);
    return true;
  }
  // Every field the header announces has to lie inside the block.
  const std::uint8_t* h = b + at;
  const std::size_t left = size - at;
  // readRai reads up to offset 48 without checks of its own.
  if (left < 48) return false;
  format.header = true;
  format.rai = readRai(h);
  std::size_t idAt = 0, lengthAt = 0;
  // Version 4 has two strings, each behind a length byte, so the later offsets move. With h[56] =
  // 4 the second length byte is at 61; if that is 4 too, the data length stands at 61 + 1 + 4 + 3
  // = 69. Version 5 has both at fixed places.
  if (format.rai.version2 == 4) {
    idAt = 57;
    if (left < 62) return false;
    const std::size_t second = 56 + 1 + std::size_t(h[56]);
    // The second length byte has to lie inside the block before it is read.
    if (left < second + 1) return false;
    lengthAt = second + 1 + std::size_t(h[second]) + 3;
  } else if (format.rai.version2 == 5) {
    idAt = 62;
    lengthAt = 74;
  } else {
    return false;
  }
  if (left < idAt + 4 || left < lengthAt + 4) return false;
  const std::uint32_t id = ReadDwordLE(h + idAt);
  // Other ids leave interleaver at 0, and superBlockDone then goes by the subtype instead.
  if (id == FourCCOf("Int4") || id == FourCCOf("genr") || id == FourCCOf("sipr")) format.interleaver = id;
  const std::uint32_t length = ReadDwordBE(h + lengthAt);
  // The check before this one makes the subtraction safe from wrapping, whereas adding a huge
  // length to an offset could wrap and pass.
  if (length > left - lengthAt - 4) return false;
  format.extra.assign(h + lengthAt + 4, h + lengthAt + 4 + length);
  return true;
}

void RealDeinterleaveCopy(const std::uint8_t* superBlock, std::uint8_t* copy, std::size_t capacity, std::uint32_t c,
                          std::uint32_t h, std::uint32_t s, bool int4) {
  // A zero piece size would otherwise end in the division c / s.
  if (!s) return;
  const std::size_t total = std::size_t(c) * h;
  std::size_t read = 0;
  // read moves on even when a piece is left out, so the following pieces still come from their own
  // places in the input.
  const auto place = [&](std::size_t offset) {
    if (read + s <= total && offset + s <= capacity) std::memcpy(copy + offset, superBlock + read, s);
    read += s;
  };
  // In the "genr" order even rows fill the first half of each group of h pieces and odd rows the
  // second. With h = 4, c = 4 and s = 2, row 0 goes to offsets 0 and 8, row 1 to 4 and 12, row 2
  // to 2 and 10, row 3 to 6 and 14.
  for (std::uint32_t r = 0; r < h; ++r) {
    if (int4)
      for (std::uint32_t i = 0; i < c / 2; ++i) place((2 * std::size_t(i) + r) * c);
    else
      for (std::uint32_t j = 0; j < c / s; ++j)
        place(std::size_t(s) * (std::size_t(h) * j + ((h + 1) / 2) * (r & 1) + r / 2));
  }
}

TRealAudioCodec::~TRealAudioCodec() {
  // The decoder is freed by functions inside the library, so it has to go before the library does.
  CloseDecoder();
  if (FHan) FreeLibrary(FHan);
}

bool TRealAudioCodec::init(const QString&, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  FIntrID = 0;
  Fbuff.clear();
  if (!mt) return false;
  FCodecID = std::int32_t(codecId);
  char name[5] = {};
  // The four bytes of Data1 are read as characters and become the library's base name; a COOK
  // subtype tries COOK.dll, then COOK3260.dll.
  std::memcpy(name, &mt->subtype.Data1, 4);
  QString base = QString::fromLatin1(name, 4);
  if (mt->subtype == FourCCGuid("RACP") || mt->subtype == FourCCGuid(DWORD(0xFF))) base = QStringLiteral("RAAC");
  // The name comes from the file: only the RealAudio codecs' own names are loaded, and only from
  // the program folder.
  static const QStringList kCodecs{QStringLiteral("14_4"), QStringLiteral("28_8"), QStringLiteral("cook"),
                                   QStringLiteral("sipr"), QStringLiteral("atrc"), QStringLiteral("raac")};
  if (!kCodecs.contains(base, Qt::CaseInsensitive)) return false;
  const QString folder = GetProgramFolder();
  for (const QString& file : {base + QStringLiteral(".dll"), base + QStringLiteral("3260.dll")}) {
    if ((FHan = LoadLibraryW(folder + file))) {
      FDLLName = file;
      break;
    }
  }
  if (!FHan) return false;
  BindProc(FHan, RACloseCodec, "RACloseCodec");
  BindProc(FHan, RADecode, "RADecode");
  BindProc(FHan, RAFlush, "RAFlush");
  BindProc(FHan, RAFreeDecoder, "RAFreeDecoder");
  BindProc(FHan, RAGetFlavorProperty, "RAGetFlavorProperty");
  BindProc(FHan, RAInitDecoder, "RAInitDecoder");
  BindProc(FHan, RAOpenCodec, "RAOpenCodec");
  BindProc(FHan, RAOpenCodec2, "RAOpenCodec2");
  BindProc(FHan, RASetFlavor, "RASetFlavor");
  BindProc(FHan, RASetDLLAccessPath, "RASetDLLAccessPath");
  // RAFlush, RASetFlavor and RASetDLLAccessPath may be missing, and one of the two open functions
  // is enough.
  if (!RACloseCodec || !RADecode || !RAFreeDecoder || !RAGetFlavorProperty || !RAInitDecoder ||
      !(RAOpenCodec || RAOpenCodec2))
    return false;
  FDLLPath = folder;
  if (RASetDLLAccessPath) {
    const QByteArray text = QByteArrayLiteral("DT_Codecs=") + FDLLPath.toLocal8Bit();
    GuardedOutsideCall([&] { RASetDLLAccessPath(text.constData()); });
  }
  if (OpenDecoder(mt) < 0) return false;
  Fbufflen = 0;
  FrtBuffStart = 0;
  return true;
}

// Clearing FReal makes a second call do nothing, so OpenDecoder and the destructor can both call
// this freely. FReal is set only after init has found both functions used here.
void TRealAudioCodec::CloseDecoder() {
  if (!FReal) return;
  GuardedOutsideCall([&] {
    RAFreeDecoder(FReal);
    RACloseCodec(FReal);
  });
  FReal = nullptr;
}

std::int32_t TRealAudioCodec::OpenDecoder(const AM_MEDIA_TYPE* mt) {
  FIntrID = 0;
  CloseDecoder();
  std::int32_t hr = -1;
  const QByteArray folder = FDLLPath.toLocal8Bit();
  if (RAOpenCodec2) {
    GuardedOutsideCall([&] { hr = RAOpenCodec2(&FReal, folder.constData()); });
    if (hr < 0 || !FReal) return -1;
  }
  if (RAOpenCodec) {
    GuardedOutsideCall([&] { hr = RAOpenCodec(&FReal); });
    if (hr < 0 || !FReal) return -1;
  }
  TRealAudioFormat format;
  if (!ReadRealAudioFormat(mt, format)) return -1;
  WAVEFORMATEX wf;
  std::memcpy(&wf, mt->pbFormat, sizeof wf);
  if (wf.nChannels == 0 || wf.nSamplesPerSec == 0) return -1;
  FBitsPerSample = wf.wBitsPerSample ? wf.wBitsPerSample : 16;
  // Bytes of decoded PCM per second, by which decodeBlocks turns output into time: 44100 Hz, 16
  // bits and 2 channels give 176400.
  FAVGByte = wf.nSamplesPerSec * FBitsPerSample * wf.nChannels / 8;
  FChannel = wf.nChannels;
  FSampleRate = std::int32_t(wf.nSamplesPerSec);
  FIsAAC = isAacSubtype(mt->subtype);
  std::vector<std::uint8_t> extra;
  if (mt->subtype == FourCCGuid(DWORD(0xFF))) {
    // cbSize is cut to what the block really holds: 5 in a 20-byte block gives 2.
    // ReadRealAudioFormat has already made sure that cbFormat is at least 18.
    const std::size_t x = wf.cbSize == 18 ? 0 : std::min<std::size_t>(wf.cbSize, mt->cbFormat - 18);
    extra.push_back(2);
    extra.insert(extra.end(), mt->pbFormat + 18, mt->pbFormat + 18 + x);
  } else if (FIsAAC && !format.header) {
    // The splitter gives the bare decoder configuration: the library reads a type byte first.
    extra.push_back(2);
    extra.insert(extra.end(), format.extra.begin(), format.extra.end());
  } else {
    extra = format.extra;
  }
  if (format.header) {
    FRai = format.rai;
    FIntrID = format.interleaver;
  } else {
    // Whole blocks of the wave format's size, already in order.
    FRai = {};
    FRai.coded_frame_size = wf.nBlockAlign;
    FRai.sub_packet_h = 1;
  }
  // Multiplied in 64 bits, because a 32-bit size times a 16-bit height can exceed 32 bits. AAC is
  // exempt from the test since decode never gathers super-blocks for it.
  const std::uint64_t superBlock = std::uint64_t(FRai.coded_frame_size) * FRai.sub_packet_h;
  if (!FIsAAC && (superBlock == 0 || superBlock > kMaxSuperBlock)) return -1;
  // params points into extra, which must stay alive and unchanged until RAInitDecoder returns.
  const TRADecoderParams params{wf.nSamplesPerSec, FBitsPerSample, wf.nChannels, 100,
                                format.header ? FRai.sub_packet_size : std::uint32_t(wf.nBlockAlign),
                                FRai.coded_frame_size, std::uint32_t(extra.size()), extra.data()};
  GuardedOutsideCall([&] { hr = RAInitDecoder(FReal, &params); });
  if (hr < 0) return hr;
  // The flavor call's result replaces hr, so a refused flavor makes init fail as well.
  if (RASetFlavor && format.header) GuardedOutsideCall([&] { hr = RASetFlavor(FReal, FRai.flavor); });
  // The subtype decides the reordering only for a stream with a header but no known interleaver
  // id. GUID_NULL for a headerless stream leaves its blocks as they arrive.
  FInputGuid = format.header && !FIntrID ? mt->subtype : GUID_NULL;
  // The first fifth gathers the input; the rest is where superBlockDone puts the de-interleaved
  // copy.
  Fbuff.assign(std::size_t(superBlock) * 5, 0);
  Fbufflen = 0;
  return hr;
}

// The result points into Fbuff and holds until the next input is copied in. "Int4" and "genr" need
// a second area, "sipr" is reordered in place, and other blocks are returned untouched.
const std::uint8_t* TRealAudioCodec::superBlockDone() {
  const std::uint32_t c = FRai.coded_frame_size, h = FRai.sub_packet_h, s = FRai.sub_packet_size;
  const std::size_t total = std::size_t(c) * h;
  const bool copied = s >= 1 && (FInputGuid == FourCCGuid("COOK") || FInputGuid == FourCCGuid("ATRC") ||
                                 FIntrID == FourCCOf("Int4") || FIntrID == FourCCOf("genr"));
  if (copied) {
    RealDeinterleaveCopy(Fbuff.data(), Fbuff.data() + total, Fbuff.size() - total, c, h, s, FIntrID == FourCCOf("Int4"));
    return Fbuff.data() + total;
  }
  if (FInputGuid == FourCCGuid("SIPR") || FIntrID == FourCCOf("sipr")) RealSiprReorder(Fbuff.data(), h, c);
  return Fbuff.data();
}

void TRealAudioCodec::decodeBlocks(IAudioDelever* trans, const std::uint8_t* blocks, std::uint32_t count,
                                   std::uint32_t c, std::uint8_t* dst, std::uint32_t dstLength,
                                   std::int32_t& actualDstLength, bool& timeSet) {
  FScratch.resize(kRAMaxDecodeOutput);
  const int bytes = FBitsPerSample / 8;
  for (std::uint32_t k = 0; k < count; ++k) {
    // The time is given once per decode call, for its first block, before FrtBuffStart moves on.
    if (!timeSet && trans) trans->SetMediaTime(FrtBuffStart);
    timeSet = true;
    std::uint32_t n = 0;
    std::int32_t hr = -1;
    GuardedOutsideCall([&] { hr = RADecode(FReal, blocks + std::size_t(k) * c, c, FScratch.data(), &n, -1); });
    // A failed block adds neither samples nor time, and the next one is still tried.
    if (hr < 0) continue;
    // n drives both the sample count and the running time: 17640 bytes at 176400 per second
    // advance it by 100 ms, or 1000000 units of 100 ns.
    n = std::min<std::uint32_t>(n, std::uint32_t(FScratch.size()));
    const std::uint32_t samples = bytes > 0 ? n / std::uint32_t(bytes) : 0;
    const std::uint8_t* p = FScratch.data();
    // Samples are brought to 16 bits whatever the codec's width: the 8-bit values 0, 128 and 255
    // become -32768, 0 and 32512, and the 24-bit bytes 00 00 80 become -32768. Samples that no
    // longer fit in dst are dropped.
    for (std::uint32_t i = 0; i < samples && std::uint32_t(actualDstLength) + 2 <= dstLength; ++i, p += bytes) {
      std::int32_t v = 0;
      if (bytes == 1) v = (std::int32_t(p[0]) - 128) * 256;
      else if (bytes == 2) v = std::int16_t(p[0] | p[1] << 8);
      else if (bytes == 3) v = (std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24) >> 8) / 256;
      else if (bytes == 4) v = std::int32_t(ReadDwordLE(p)) / 65536;
      const auto s16 = std::int16_t(v);
      std::memcpy(dst + actualDstLength, &s16, 2);
      actualDstLength += 2;
    }
    // The time runs on by what the codec gave, at its own sample size.
    if (FAVGByte) FrtBuffStart += std::int64_t(std::uint64_t(n) * 1000 / FAVGByte) * 10000;
  }
}

bool TRealAudioCodec::decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength,
                             std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  if (!srcLength || !src || !FReal) return true;
  if (IMediaSample* sample = trans ? trans->GetSample() : nullptr) {
    REFERENCE_TIME start = 0, stop = 0;
    const HRESULT times = sample->GetTime(&start, &stop);
    if (sample->IsSyncPoint() == S_OK) {
      // A sync point starts a new super-block, so a partly filled one is discarded.
      Fbufflen = 0;
      // A sync point that repeats the last one's time (files whose sound packets all say 0)
      // leaves the running time as it counts on.
      if (SUCCEEDED(times) && start != FLastSyncStart) FrtBuffStart = start;
      // OnSeek resets this to kNoSyncTime, so the first sync point after a seek sets the running
      // time even if its start is the same as before.
      if (SUCCEEDED(times)) FLastSyncStart = start;
    }
  }
  bool timeSet = false;
  try {
    if (FIsAAC) {
      // Each AAC input is passed on as one block of its full length.
      decodeBlocks(trans, src, 1, srcLength, dst, dstLength, actualDstLength, timeSet);
      return true;
    }
    const std::uint32_t c = FRai.coded_frame_size, h = FRai.sub_packet_h;
    const std::size_t total = std::size_t(c) * h;
    // The input fills the super-block piece by piece: what follows a completed one starts the next.
    while (srcLength) {
      // With 1000 bytes to a super-block and 900 held, an input of 300 gives 100 to finish it and
      // 200 to start the next.
      const std::uint32_t take = std::uint32_t(std::min<std::size_t>(srcLength, total - Fbufflen));
      std::memcpy(Fbuff.data() + Fbufflen, src, take);
      Fbufflen += take, src += take, srcLength -= take;
      if (Fbufflen < total) break;
      // Reset before decoding, so that an exception in decodeBlocks does not leave a full buffer
      // behind for the next call.
      Fbufflen = 0;
      decodeBlocks(trans, superBlockDone(), h, c, dst, dstLength, actualDstLength, timeSet);
    }
  } catch (...) {
  }
  return true;
}
