/*
 * Turns VC-1 headers into DXVA picture parameters. Sequence and entry-point fields come from the
 * extradata or, in the advanced profile, also from units ahead of a frame, and stay in the members
 * for later pictures. UpdatePictureParam parses the picture header into further members, and Fill
 * packs both sets into the structure. For a field pair the first call does the parsing and the
 * second, with `secondField` set, only reuses that state, so the calls must come in this order.
 */
#include "outside/libcodec/dxva/Vc1DxvaParser.h"

#include <cstring>
#include "outside/libcodec/dxva/RbspReader.h"

namespace {

// Motion-vector modes, as the picture parameters name them.
enum { kMv1MvHpelBilin, kMv1Mv, kMv1MvHpel, kMvMixed, kMvIntensity };
// The row is 0 for a quantiser above 12 and 1 otherwise; the column is the number of zeros read, 0
// to 4. The second table serves the mode that follows intensity compensation, so it lacks that
// entry and needs only 0 to 3.
constexpr int kPModes[2][5] = {{kMv1MvHpelBilin, kMv1Mv, kMv1MvHpel, kMvIntensity, kMvMixed},
                               {kMv1Mv, kMvMixed, kMv1MvHpel, kMvIntensity, kMv1MvHpelBilin}};
constexpr int kPModes2[2][4] = {{kMv1MvHpelBilin, kMv1Mv, kMv1MvHpel, kMvMixed},
                                {kMv1Mv, kMvMixed, kMv1MvHpel, kMv1MvHpelBilin}};
// PQINDEX to PQUANT with implicit quantiser choice.
constexpr int kPqImplicit[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  6,  7,  8,  9,  10, 11, 12,
                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 29, 31};

// Zeros read until a one, at most `max`.
int unary(TRbspReader& r, int max) {
  // After `max` zeros no closing one is read, so the longest code is `max` bits and the result
  // lies in 0..max.
  int n = 0;
  while (n < max && r.u(1) == 0) ++n;
  return n;
}

// BFRACTION's code; true for the BI picture code (0x7F).
bool readBFraction(TRbspReader& r) {
  // A code is 3 bits long, or 7 when the first three are all ones. Thus 111 followed by 1111 is
  // the BI code, while 010 ends after three bits.
  const int head = int(r.u(3));
  if (head < 7) return false;
  return r.u(4) == 0xF;
}

// Start code (00 00 01 xx) positions: the code byte at the returned index, -1 when none.
long findCode(const std::uint8_t* d, std::size_t n, std::size_t from, int code) {
  // A start code with no byte after it is not reported, so a caller can index the data with any
  // result that is not negative.
  for (std::size_t i = from; i + 3 < n; ++i)
    if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && (code < 0 || d[i + 3] == code)) return long(i + 3);
  return -1;
}

// The payload of the unit whose code byte is at `code`: up to the next start code.
std::size_t unitEnd(const std::uint8_t* d, std::size_t n, long code) {
  const long next = findCode(d, n, std::size_t(code) + 1, -1);
  // The code byte lies three bytes after the beginning of its start code, hence the step back by
  // 3.
  return next < 0 ? n : std::size_t(next - 3);
}

}  // namespace

// The given size stands for the simple format, whose sequence data carries none. In the advanced
// profile the sequence header replaces it, and an entry point with a coded size replaces it again.
// Without extradata the members keep their initial values.
TVc1DxvaParser::TVc1DxvaParser(bool advanced, const std::uint8_t* extradata, std::size_t size, int width, int height)
    : FAdvanced(advanced), FWidth(width), FHeight(height) {
  if (!extradata || !size) return;
  if (!advanced) {
    ReadSimpleSequence(extradata, size);
    return;
  }
  for (long at = findCode(extradata, size, 0, -1); at >= 0; at = findCode(extradata, size, std::size_t(at) + 1, -1)) {
    const std::size_t end = unitEnd(extradata, size, at);
    TRbspReader r(extradata + at + 1, end - std::size_t(at) - 1);
    if (extradata[at] == 0x0F) ReadSequenceAdvanced(r);
    if (extradata[at] == 0x0E) ReadEntryPoint(r);
  }
}

// Fields are packed back to back and add up to 31 bits, so four bytes suffice. Values not kept are
// still read to hold the alignment.
void TVc1DxvaParser::ReadSimpleSequence(const std::uint8_t* data, std::size_t size) {
  TRbspReader r(data, size < 4 ? size : 4);
  r.u(4);  // profile and two reserved bits
  r.u(3), r.u(5);
  FLoopFilter = r.flag();
  r.u(1);
  FMultires = r.flag();
  r.u(1);
  FFastUvmc = r.flag();
  FExtendedMv = r.flag();
  FDquant = int(r.u(2));
  FVsTransform = r.flag();
  r.u(1);
  FOverlap = r.flag();
  FSyncMarker = r.flag();
  FRangeRed = r.flag();
  FMaxBFrames = int(r.u(3));
  FQuantizer = int(r.u(2));
  FFinterp = r.flag();
}

void TVc1DxvaParser::ReadSequenceAdvanced(TRbspReader& r) {
  // Another profile value leaves the earlier sequence state untouched.
  if (r.u(2) != 3) return;
  r.u(3), r.u(2), r.u(3), r.u(5);  // level, colour difference format, post-processing rates
  FPostProcFlag = r.flag();
  const int w = int(r.u(12)), h = int(r.u(12));
  // Sizes are coded in units of two pixels, minus one: 959 gives 1920 and 539 gives 1080.
  FWidth = (w + 1) * 2;
  FHeight = (h + 1) * 2;
  FPulldown = r.flag();
  FInterlace = r.flag();
  FTfcntr = r.flag();
  FFinterp = r.flag();
  r.u(1);
  FPsf = r.flag();
  FMaxBFrames = 7;  // B pictures may come at any time
}

void TVc1DxvaParser::ReadEntryPoint(TRbspReader& r) {
  FBrokenLink = r.flag();
  FClosedEntry = r.flag();
  FPanScan = r.flag();
  FRefDist = r.flag();
  FLoopFilter = r.flag();
  FFastUvmc = r.flag();
  FExtendedMv = r.flag();
  FDquant = int(r.u(2));
  FVsTransform = r.flag();
  FOverlap = r.flag();
  FQuantizer = int(r.u(2));
  // Buffer model parameters are not signalled here without HRD in the sequence header.
  if (r.flag()) {
    FWidth = (int(r.u(12)) + 1) * 2;
    FHeight = (int(r.u(12)) + 1) * 2;
  }
  // The extended differential range flag is present only when extended motion vectors are on, so
  // FExtendedMv must already have been read from this entry point.
  if (FExtendedMv) FExtendedDmv = r.flag();
  FRangeMapYFlag = r.flag();
  if (FRangeMapYFlag) FRangeMapY = int(r.u(3));
  FRangeMapUvFlag = r.flag();
  if (FRangeMapUvFlag) FRangeMapUv = int(r.u(3));
}

// Expects FType to be set, because both the fields present and the motion-vector mode depend on
// it. Skipped values are read only to reach the mode.
void TVc1DxvaParser::ReadQuantAndMotion(TRbspReader& r) {
  const int pqindex = int(r.u(5));
  // With the implicit choice, index 9 gives quantiser 6 and index 31 gives 31; otherwise the index
  // is the quantiser itself.
  FPq = FQuantizer == 0 ? kPqImplicit[pqindex] : pqindex;
  if (pqindex <= 8) r.u(1);          // HALFQP
  if (FQuantizer == 1) r.u(1);       // PQUANTIZER
  if (FAdvanced && FPostProcFlag) r.u(2);
  if (FExtendedMv) unary(r, 3);      // MVRANGE
  if (!FAdvanced && FMultires && FType != kB) r.u(2);
  // Cleared first, so a picture parsed here without intensity compensation does not inherit the
  // scale and shift of an earlier one.
  FLumScale = FLumShift = 0;
  if (FType == kP) {
    const int low = FPq > 12 ? 0 : 1;
    FMvMode = kPModes[low][unary(r, 4)];
    // Intensity compensation is an escape: the real mode follows from the shorter table, then the
    // 6-bit scale and shift.
    if (FMvMode == kMvIntensity) {
      FMvMode = kPModes2[low][unary(r, 3)];
      FLumScale = int(r.u(6));
      FLumShift = int(r.u(6));
    }
  } else if (FType == kB) {
    FMvMode = r.flag() ? kMv1Mv : kMv1MvHpelBilin;
  } else {
    FMvMode = kMv1Mv;
  }
}

bool TVc1DxvaParser::ReadSimpleFrameHeader(TRbspReader& r) {
  if (FFinterp) r.u(1);
  r.u(2);
  FRangeRedFrm = FRangeRed && r.flag();
  if (r.flag()) {
    FType = kP;
  } else if (FMaxBFrames && !r.flag()) {
    FType = readBFraction(r) ? kBI : kB;
  } else {
    FType = kI;
  }
  // Intra frames carry seven more bits ahead of the quantiser index; they must be passed over.
  if (FType == kI || FType == kBI) r.u(7);
  FRnd = FType == kI || FType == kBI ? true : !FRnd;
  ReadQuantAndMotion(r);
  return !r.Overrun();
}

bool TVc1DxvaParser::ReadFrameHeader(TRbspReader& r) {
  FFcm = 0;
  if (FInterlace) {
    // One bit 0 means progressive (0), 10 an interlaced frame (1) and 11 a field pair (2).
    FFcm = r.flag() ? (r.flag() ? 2 : 1) : 0;
  }
  if (FFcm == 2) {
    static constexpr TPicType kPairs[8][2] = {{kI, kI}, {kI, kP}, {kP, kI}, {kP, kP},
                                              {kB, kB}, {kB, kBI}, {kBI, kB}, {kBI, kBI}};
    const int fptype = int(r.u(3));
    FType = kPairs[fptype][0];
    FSecondType = kPairs[fptype][1];
  } else {
    switch (unary(r, 4)) {
      case 0: FType = kP; break;
      case 1: FType = kB; break;
      case 2: FType = kI; break;
      case 3: FType = kBI; break;
      default:
        FSkipped = true;
        FType = kP;
    }
    FSecondType = FType;
  }
  if (FTfcntr) r.u(8);
  FTff = true;
  FRepeat = false;
  if (FPulldown) {
    // Progressive content has a 2-bit repeat count, reduced here to whether it is nonzero.
    // Interlaced content has a top-field-first flag and a repeat flag instead.
    if (!FInterlace || FPsf) {
      FRepeat = r.u(2) != 0;
    } else {
      FTff = r.flag();
      FRepeat = r.flag();
    }
  }
  // A skipped picture ends here; the type P set for it is never passed to Fill.
  if (FSkipped) return true;
  // Pan-scan windows carry nothing the accelerator takes; a header with them is read no further.
  if (FPanScan && r.flag()) return !r.Overrun();
  FRnd = r.flag();
  if (FInterlace) r.u(1);  // UVSAMP
  if (FFcm == 2 && FRefDist && FType != kB && FType != kBI && r.u(2) == 3) unary(r, 14);
  if (FFinterp) r.u(1);
  // In a progressive or interlaced frame the fraction can turn B into BI. In a field pair the
  // types are already known from the pair code, so the fraction is only consumed.
  if (FType == kB && FFcm != 2 && readBFraction(r)) FType = kBI;
  if (FType == kB && FFcm == 2) readBFraction(r);
  if (FType == kI || FType == kBI) {
    FMvMode = kMv1Mv;
    const int pqindex = int(r.u(5));
    FPq = FQuantizer == 0 ? kPqImplicit[pqindex] : pqindex;
    return !r.Overrun();
  }
  ReadQuantAndMotion(r);
  return !r.Overrun();
}

// A skipped frame returns S_OK with `pp` and the optional type and repeat outputs unwritten, so
// callers must not take success as proof of filled parameters.
HRESULT TVc1DxvaParser::UpdatePictureParam(DXVA_PictureParameters* pp, int* fieldType, int* sliceType,
                                           const std::uint8_t* data, std::size_t size, int* firstFieldSize,
                                           bool secondField, bool* repeat) {
  if (!pp || (!data && size)) return E_POINTER;
  if (!secondField) {
    FSkipped = false;
    if (firstFieldSize) *firstFieldSize = 0;
    if (!FAdvanced) {
      // A frame of a byte or two is a skipped one.
      if (size <= 2) {
        FSkipped = true;
        return S_OK;
      }
      TRbspReader r(data, size);
      if (!ReadSimpleFrameHeader(r)) return E_FAIL;
    } else {
      std::size_t at = 0;
      std::size_t end = size;
      // Sequence headers and entry points may come with the frame.
      if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1) {
        long frame = -1;
        for (long c = findCode(data, size, 0, -1); c >= 0; c = findCode(data, size, std::size_t(c) + 1, -1)) {
          TRbspReader r(data + c + 1, unitEnd(data, size, c) - std::size_t(c) - 1);
          if (data[c] == 0x0F) ReadSequenceAdvanced(r);
          if (data[c] == 0x0E) ReadEntryPoint(r);
          if (data[c] == 0x0D) {
            frame = c;
            break;
          }
        }
        if (frame < 0) return E_FAIL;
        at = std::size_t(frame) + 1;
      }
      const long field = findCode(data, size, at, 0x0C);
      // The first field's data ends where the second field's start code begins, and that offset
      // from the start of `data` is also the reported first field size.
      if (field >= 0) end = std::size_t(field - 3);
      TRbspReader r(data + at, end - at);
      if (!ReadFrameHeader(r)) return E_FAIL;
      if (FFcm == 2 && field >= 0 && firstFieldSize) *firstFieldSize = int(field - 3);
    }
    if (FSkipped) return S_OK;
  }
  Fill(pp, secondField);
  const TPicType type = secondField ? FSecondType : FType;
  // This value names the field that comes first and is the same for both calls of a pair;
  // bPicStructure is what changes between them. 3 stands for a whole frame.
  if (fieldType) *fieldType = FFcm == 2 ? (FTff ? 1 : 2) : 3;
  // BI shares the value 3 with B here, although Fill marks it as intra and not as backward
  // predicted.
  if (sliceType) *sliceType = type == kI ? 1 : type == kP ? 2 : 3;
  if (repeat) *repeat = FRepeat;
  return S_OK;
}

void TVc1DxvaParser::Fill(DXVA_PictureParameters* pp, bool secondField) const {
  const TPicType type = secondField ? FSecondType : FType;
  // Rounds up to whole 16-pixel macroblocks: 1080 lines give 1095 / 16 - 1 = 67, meaning 68 rows.
  pp->wPicWidthInMBminus1 = std::uint16_t((FWidth + 15) / 16 - 1);
  pp->wPicHeightInMBminus1 = std::uint16_t((FHeight + 15) / 16 - 1);
  // With the top field first, the first call gives 1 (top) and the second 2 (bottom); with the
  // bottom field first the two swap.
  if (FFcm == 2) pp->bPicStructure = std::uint8_t((FTff != secondField) ? 1 : 2);
  else pp->bPicStructure = 3;
  pp->bSecondField = secondField;
  pp->bPicIntra = type == kI || type == kBI;
  pp->bPicBackwardPrediction = type == kB;
  // Bit 3 marks bilinear half-pel motion, bit 2 is constant and bit 0 is the inverse of the fast
  // chroma flag: bilinear without fast chroma gives 8 + 4 + 1 = 13.
  pp->bMVprecisionAndChromaRelation = std::uint8_t((FMvMode == kMv1MvHpelBilin) << 3 | 1 << 2 | !FFastUvmc);
  pp->bRcontrol = FRnd;
  // From here on, sequence and entry-point flags are packed at fixed bit positions. FDquant is two
  // bits wide and fills bits 1 and 2.
  pp->bPicSpatialResid8 = std::uint8_t(FPanScan << 7 | FRefDist << 6 | FLoopFilter << 5 | FFastUvmc << 4 |
                                       FExtendedMv << 3 | FDquant << 1 | FVsTransform);
  pp->bPicOverflowBlocks = std::uint8_t(FQuantizer << 6 | FMultires << 5 | FSyncMarker << 4 | FRangeRed << 3 |
                                        (FMaxBFrames & 7));
  pp->bPicExtrapolation = FFcm == 0 ? 1 : 2;
  // Overlap smoothing is withheld for B pictures but not for BI, and the range reduction bit is
  // set only outside the advanced profile.
  pp->bPicDeblocked = std::uint8_t((type != kB && FOverlap) << 6 | (!FAdvanced && FRangeRedFrm) << 5 | FLoopFilter << 1);
  pp->bPicDeblockConfined = std::uint8_t(FPostProcFlag << 7 | FBrokenLink << 6 | FClosedEntry << 5 | FTfcntr << 4 |
                                         FFinterp << 3 | FInterlace << 1 | FPsf);
  pp->bPicOBMC = std::uint8_t(FRangeMapYFlag << 7 | FRangeMapY << 4 | FRangeMapUvFlag << 3 | FRangeMapUv);
  // The bitstream fields are reused to carry the luma scale and shift of intensity compensation.
  pp->wBitstreamFcodes = std::uint16_t(FLumScale);
  pp->wBitstreamPCEelements = std::uint16_t(FLumShift);
  pp->bBitstreamConcealmentNeed = 0;
  pp->bBitstreamConcealmentMethod = 0;
}
