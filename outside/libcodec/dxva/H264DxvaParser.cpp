/*
 * Turns each H.264 access unit into the records a DXVA decoder is given and works out which
 * picture is due for output. DecodeBuffer comes first: it parses the units into FSlices, has FDpb
 * derive the order counts and queues the picture. BuildPicParams, SetCurrentPicture and
 * UpdateRefFrameSliceLong work from that state, and UpdateRefFramesList then has FDpb mark the
 * picture. FCurrentSet tells the next DecodeBuffer whether SetCurrentPicture was reached.
 */
#include "outside/libcodec/dxva/H264DxvaParser.h"

#include <algorithm>
#include <cstring>
#include "outside/libcodec/dxva/NalUnits.h"

namespace {

// Stands for a picture without a start time. It is never put into FTimes, and is handed out when
// FTimes has run empty.
constexpr std::int64_t kNoStart = INT64_MIN;

// The store's picture types: 1 intra, 2 predicted, 3 bidirectional, 5 SI, 6 SP.
int pictureType(const std::vector<TH264SliceHeader>& slices) {
  // Slices of one picture may differ in type, so the flags are gathered first and the strongest
  // wins: an intra slice beside a predicted one gives 2. Intra slices set no flag, which leaves 1
  // for a picture made of them alone.
  bool b = false, p = false, sp = false, si = false;
  for (const auto& s : slices) {
    switch (s.Type()) {
      case 0: p = true; break;
      case 1: b = true; break;
      case 3: sp = true; break;
      case 4: si = true; break;
      default: break;
    }
  }
  return b ? 3 : p ? 2 : sp ? 6 : si ? 5 : 1;
}

}  // namespace

TH264DxvaParser::TH264DxvaParser(const std::uint8_t* extradata, std::size_t size) {
  if (!extradata || size == 0) return;
  // An avcC record begins with version byte 1, while start-code data begins with a zero byte, so
  // the first byte tells the two forms apart.
  if (extradata[0] == 1 && size >= 7) {
    // The low two bits hold the length size less one, so 0xFF gives 4-byte lengths. FNalLength
    // stays 0 for start-code streams, and DecodeBuffer splits its input accordingly.
    FNalLength = (extradata[4] & 3) + 1;
    std::size_t at = 5;
    // Sequence sets come first, counted in the low five bits (0xE1 means one), then picture sets,
    // counted in a whole byte. The order matters because ParseH264Pps rejects a set whose sequence
    // set is not yet stored.
    for (int kind = 0; kind < 2 && at < size; ++kind) {
      const int count = kind == 0 ? extradata[at] & 31 : extradata[at];
      ++at;
      for (int i = 0; i < count && at + 2 <= size; ++i) {
        const std::size_t len = std::size_t(extradata[at]) << 8 | extradata[at + 1];
        at += 2;
        // The loop condition keeps at within size here, so the subtraction can't wrap. A length
        // past the end stops the reading, but sets already stored stay in force.
        if (len > size - at) return;
        ReadNal({extradata + at, len});
        at += len;
      }
    }
    return;
  }
  for (const auto& nal : SplitNalUnits(extradata, size, 0)) ReadNal(nal);
}

TH264DxvaParser::~TH264DxvaParser() = default;

// Accepted slices all share the first one's pps_id, so that slice speaks for the whole picture.
// The pointer is only borrowed: a later set with the same id replaces the object, so don't hold it
// across DecodeBuffer.
const TH264Pps* TH264DxvaParser::Pps() const { return FSlices.empty() ? nullptr : FPps[FSlices[0].pps_id].get(); }

const TH264Sps* TH264DxvaParser::Sps() const {
  const TH264Pps* pps = Pps();
  return pps ? FSps[pps->sps_id].get() : nullptr;
}

// The unit type is the low five bits of the first byte: 0x67 gives 7, a sequence set, and 0x65
// gives 5, an IDR slice. Types not handled here are passed over.
void TH264DxvaParser::ReadNal(const TNalUnit& nal) {
  if (nal.size < 2) return;
  const int type = nal.data[0] & 31;
  TRbspReader r(nal.data, nal.size);
  if (type == 7) {
    auto sps = std::make_unique<TH264Sps>();
    int id = 0;
    // Stored only after a successful parse, so a damaged set leaves the earlier one with that id
    // in use.
    if (ParseH264Sps(r, *sps, id)) FSps[id] = std::move(sps);
  } else if (type == 8) {
    const TH264Sps* spsById[32];
    for (int i = 0; i < 32; ++i) spsById[i] = FSps[i].get();
    auto pps = std::make_unique<TH264Pps>();
    int id = 0;
    if (ParseH264Pps(r, spsById, *pps, id)) FPps[id] = std::move(pps);
  } else if (type == 1 || type == 5) {
    const TH264Sps* spsById[32];
    const TH264Pps* ppsById[256];
    for (int i = 0; i < 32; ++i) spsById[i] = FSps[i].get();
    for (int i = 0; i < 256; ++i) ppsById[i] = FPps[i].get();
    TH264SliceHeader h;
    // A slice of another picture than the first one's is not taken.
    auto samePicture = [&](const TH264SliceHeader& a) {
      // nal_ref_idc is compared only as zero or non-zero, since slices of one picture may carry
      // different non-zero values: 2 and 3 match, 0 and 2 don't.
      return h.pps_id == a.pps_id && h.frame_num == a.frame_num && h.field_pic_flag == a.field_pic_flag &&
             h.bottom_field_flag == a.bottom_field_flag && h.IsIdr() == a.IsIdr() &&
             (h.nal_ref_idc != 0) == (a.nal_ref_idc != 0);
    };
    // The parse has to run first, as samePicture reads the h it fills.
    if (ParseH264SliceHeader(r, spsById, ppsById, h) && (FSlices.empty() || samePicture(FSlices[0])))
      FSlices.push_back(std::move(h));
  }
}

// Returns -1 before FDpb is touched when no usable slice was found. outPoc and outStart are
// written only when a picture falls due, so the caller must preset them to notice that nothing
// came out.
int TH264DxvaParser::DecodeBuffer(const TCodecDecodeParam& p, int* framePoc, int* outPoc, std::int64_t* outStart) {
  // The picture before never reached the accelerator: it waits for output no more.
  if (!FCurrentSet && !FCurSecondField && !FPending.empty()) {
    const TPending last = FPending.back();
    FPending.pop_back();
    // kNoStart is never in FTimes, so a picture without a time removes nothing here. Of several
    // equal times only one goes.
    auto t = std::find(FTimes.begin(), FTimes.end(), last.start);
    if (t != FTimes.end()) FTimes.erase(t);
  }
  FSlices.clear();
  auto units = SplitNalUnits(p.pSource, p.cSource, FNalLength);
  if (FNalLength > 0 && units.empty()) units = SplitNalUnits(p.pSource, p.cSource, 0);
  for (const auto& nal : units) ReadNal(nal);
  const TH264Sps* sps = Sps();
  if (FSlices.empty() || !sps) return -1;
  const TH264SliceHeader& h = FSlices[0];
  // This advances the order-count state in FDpb, so it must run once per picture, and before
  // IsSecondField is asked.
  const auto [top, bottom] = FDpb.BeginPicture(h, *sps);
  FCurPoc[0] = top;
  FCurPoc[1] = bottom;
  FCurrentSet = false;
  const int parity = h.field_pic_flag ? (h.bottom_field_flag ? 2 : 1) : 0;
  // A frame counts by the earlier of its fields: top 8 and bottom 9 give 8. A single field uses
  // its own count.
  int poc = parity == 0 ? std::min(top, bottom) : parity == 1 ? top : bottom;
  // Memory management operation 5 restarts the order counts, so the picture enters the queue as 0,
  // in the new epoch opened below.
  if (h.HasMmco5()) poc = 0;
  // The second field of a pair is one picture with its first.
  FCurSecondField = FDpb.IsSecondField();
  if (framePoc) *framePoc = poc;
  const bool decodeOrder = (p.vReserved[0] & kCodecDecodeTimeIsDts) != 0;
  if (!FCurSecondField) {
    // Order counts are comparable only between restarts. The epoch is compared first, so a pending
    // picture with epoch 1 and count 40 still leaves before one with epoch 2 and count 0.
    if (h.IsIdr() || h.HasMmco5()) ++FEpoch;
    FPending.push_back({FEpoch, poc, p.rtStart});
    if (p.rtStart != kNoStart && !decodeOrder) FTimes.insert(std::upper_bound(FTimes.begin(), FTimes.end(), p.rtStart), p.rtStart);
    // The queue holds back num_reorder_frames pictures. With a limit of 2 and counts arriving as
    // 0, 8, 4, the third push makes three entries and 0 goes out; a following 2 goes out at once.
    // With a limit of 0 each picture leaves in its own call.
    if (int(FPending.size()) > sps->num_reorder_frames) {
      auto next = std::min_element(FPending.begin(), FPending.end(), [](const TPending& a, const TPending& b) {
        return a.epoch != b.epoch ? a.epoch < b.epoch : a.poc < b.poc;
      });
      if (outPoc) *outPoc = next->poc;
      FPending.erase(next);
      // Presentation times are handed out in their order; a decoding time belongs to the picture
      // the decoder gives out with it, as late as the reordering holds pictures back.
      if (decodeOrder) {
        if (outStart) *outStart = p.rtStart;
      } else {
        // The smallest waiting time goes out, whichever picture brought it: times arriving as 0,
        // 120, 40 leave as 0, 40, 120.
        if (outStart) *outStart = FTimes.empty() ? kNoStart : FTimes.front();
        if (!FTimes.empty()) FTimes.erase(FTimes.begin());
      }
    }
  }
  return 0;
}

void TH264DxvaParser::FillRefFrames(DXVA_PicParams_H264* pp) const {
  // An entry of 0xFF marks an unused slot, so slots past the last frame need no further work.
  std::memset(pp->RefFrameList, 0xFF, sizeof pp->RefFrameList);
  std::memset(pp->FieldOrderCntList, 0, sizeof pp->FieldOrderCntList);
  std::memset(pp->FrameNumList, 0, sizeof pp->FrameNumList);
  pp->UsedForReferenceFlags = 0;
  pp->NonExistingFrameFlags = 0;
  const auto& frames = FDpb.Frames();
  // Slot i holds frame i of FDpb. UpdateRefFrameSliceLong relies on this, because its list entries
  // are indices into this table.
  for (std::size_t i = 0; i < frames.size() && i < 16; ++i) {
    const auto& f = frames[i];
    const bool isLong = f.long_ref != 0;
    const int bits = f.short_ref | f.long_ref;
    // The low seven bits carry the surface and the top bit marks a long-term reference: surface 5
    // becomes 0x85 when long-term.
    pp->RefFrameList[i].bPicEntry = std::uint8_t((f.surface & 0x7F) | (isLong ? 0x80 : 0));
    if (bits & 1) pp->FieldOrderCntList[i][0] = f.poc[0];
    if (bits & 2) pp->FieldOrderCntList[i][1] = f.poc[1];
    pp->FrameNumList[i] = std::uint16_t(isLong ? f.long_term_frame_idx : f.frame_num);
    // Each frame owns two bits, top field then bottom field: frame 3 with both fields in use adds
    // 3 << 6, or 0xC0.
    pp->UsedForReferenceFlags |= std::uint32_t(bits) << (2 * i);
    if (f.non_existing) pp->NonExistingFrameFlags |= std::uint16_t(1u << i);
  }
}

// Needs a picture from DecodeBuffer and fails without one. The qm, fieldType and sliceType
// arguments may be null. CurrPic is not filled here, since the surface becomes known only in
// SetCurrentPicture.
HRESULT TH264DxvaParser::BuildPicParams(DXVA_PicParams_H264* pp, DXVA_Qmatrix_H264* qm, int* fieldType,
                                        int* sliceType) const {
  const TH264Sps* sps = Sps();
  const TH264Pps* pps = Pps();
  if (!pp || !sps || !pps) return E_FAIL;
  const TH264SliceHeader& h = FSlices[0];
  using namespace h264bits;
  pp->wFrameWidthInMbsMinus1 = std::uint16_t(sps->pic_width_in_mbs_minus1);
  pp->wFrameHeightInMbsMinus1 = std::uint16_t(sps->FrameHeightInMbs() - 1);
  pp->num_ref_frames = std::uint8_t(sps->max_num_ref_frames);
  const bool intra = std::all_of(FSlices.begin(), FSlices.end(), [](const TH264SliceHeader& s) { return s.IsIntra(); });
  // These two bits are kept from the caller's record, so they must be set before the call. The
  // others are built anew, so nothing lingers from the picture before.
  std::uint16_t bits = pp->wBitFields & (MbsConsecutiveFlag | MinLumaBipredSize8x8Flag);
  if (h.field_pic_flag) bits |= field_pic_flag;
  if (sps->mb_adaptive_frame_field_flag && !h.field_pic_flag) bits |= MbaffFrameFlag;
  if (h.sp_for_switch_flag) bits |= sp_for_switch_flag;
  bits |= std::uint16_t((sps->chroma_format_idc & 3) << chroma_format_idc_shift);
  if (h.nal_ref_idc) bits |= RefPicFlag;
  if (pps->constrained_intra_pred_flag) bits |= constrained_intra_pred_flag;
  if (pps->weighted_pred_flag) bits |= weighted_pred_flag;
  bits |= std::uint16_t((pps->weighted_bipred_idc & 3) << weighted_bipred_idc_shift);
  if (sps->frame_mbs_only_flag) bits |= frame_mbs_only_flag;
  if (pps->transform_8x8_mode_flag) bits |= transform_8x8_mode_flag;
  if (intra) bits |= IntraPicFlag;
  pp->wBitFields = bits;
  pp->bit_depth_luma_minus8 = std::uint8_t(sps->bit_depth_luma_minus8);
  pp->bit_depth_chroma_minus8 = std::uint8_t(sps->bit_depth_chroma_minus8);
  FillRefFrames(pp);
  const int parity = h.field_pic_flag ? (h.bottom_field_flag ? 2 : 1) : 0;
  // For a field picture the count of the opposite field is reported as 0.
  pp->CurrFieldOrderCnt[0] = parity != 2 ? FCurPoc[0] : 0;
  pp->CurrFieldOrderCnt[1] = parity != 1 ? FCurPoc[1] : 0;
  pp->pic_init_qs_minus26 = std::int8_t(pps->pic_init_qs_minus26);
  pp->chroma_qp_index_offset = std::int8_t(pps->chroma_qp_index_offset);
  pp->second_chroma_qp_index_offset = std::int8_t(pps->second_chroma_qp_index_offset);
  pp->pic_init_qp_minus26 = std::int8_t(pps->pic_init_qp_minus26);
  // These are the picture set's defaults. The counts a slice really uses go into its own record in
  // UpdateRefFrameSliceLong.
  pp->num_ref_idx_l0_active_minus1 = std::uint8_t(pps->num_ref_idx_default_active_minus1[0]);
  pp->num_ref_idx_l1_active_minus1 = std::uint8_t(pps->num_ref_idx_default_active_minus1[1]);
  pp->Reserved8BitsA = 0;
  pp->frame_num = std::uint16_t(h.frame_num);
  pp->log2_max_frame_num_minus4 = std::uint8_t(sps->log2_max_frame_num_minus4);
  pp->pic_order_cnt_type = std::uint8_t(sps->pic_order_cnt_type);
  pp->log2_max_pic_order_cnt_lsb_minus4 = std::uint8_t(sps->log2_max_pic_order_cnt_lsb_minus4);
  pp->delta_pic_order_always_zero_flag = sps->delta_pic_order_always_zero_flag;
  pp->direct_8x8_inference_flag = sps->direct_8x8_inference_flag;
  pp->entropy_coding_mode_flag = pps->entropy_coding_mode_flag;
  pp->pic_order_present_flag = pps->bottom_field_pic_order_in_frame_present_flag;
  pp->num_slice_groups_minus1 = std::uint8_t(pps->num_slice_groups_minus1);
  pp->slice_group_map_type = std::uint8_t(pps->slice_group_map_type);
  pp->deblocking_filter_control_present_flag = pps->deblocking_filter_control_present_flag;
  pp->redundant_pic_cnt_present_flag = pps->redundant_pic_cnt_present_flag;
  pp->Reserved8BitsB = 0;
  pp->slice_group_change_rate_minus1 = std::uint16_t(pps->slice_group_change_rate_minus1);
  std::memset(pp->SliceGroupMap, 0, sizeof pp->SliceGroupMap);
  if (qm) {
    std::memcpy(qm->bScalingLists4x4, pps->scaling.s4x4, sizeof qm->bScalingLists4x4);
    // The accelerator's record has room for two 8x8 lists, intra and inter luma, so further lists
    // of a 4:4:4 stream are not passed on.
    std::memcpy(qm->bScalingLists8x8[0], pps->scaling.s8x8[0], 64);
    std::memcpy(qm->bScalingLists8x8[1], pps->scaling.s8x8[1], 64);
  }
  if (fieldType) *fieldType = parity == 0 ? 3 : parity;
  if (sliceType) *sliceType = pictureType(FSlices);
  return S_OK;
}

// The surface is remembered even when pp is null, because UpdateRefFramesList marks the picture on
// it. The top bit flags a bottom field: surface 3 gives 0x83.
void TH264DxvaParser::SetCurrentPicture(int surface, DXVA_PicParams_H264* pp) {
  FCurSurface = surface;
  FCurrentSet = true;
  if (!pp || FSlices.empty()) return;
  const bool bottom = FSlices[0].field_pic_flag && FSlices[0].bottom_field_flag;
  pp->CurrPic.bPicEntry = std::uint8_t((surface & 0x7F) | (bottom ? 0x80 : 0));
}

void TH264DxvaParser::UpdateRefFramesList(DXVA_PicParams_H264* pp) {
  // FCurSurface is negative until a surface has been set, and again after Flush, so there is
  // nothing to mark then.
  if (FSlices.empty() || FCurSurface < 0) return;
  FDpb.EndPicture(FCurSurface);
  // Filled again after the marking, so the record shows the references as they now stand.
  if (pp) FillRefFrames(pp);
}

// The caller sets slice_id on entry, and it picks the parsed header. An id past the last slice
// leaves the record untouched. The lists come from the current references, so call this before
// UpdateRefFramesList changes the marking.
void TH264DxvaParser::UpdateRefFrameSliceLong(DXVA_PicParams_H264* pp, DXVA_Slice_H264_Long* slice) const {
  const TH264Sps* sps = Sps();
  if (!pp || !slice || !sps || slice->slice_id >= FSlices.size()) return;
  const TH264SliceHeader& h = FSlices[slice->slice_id];
  FillRefFrames(pp);
  slice->first_mb_in_slice = std::uint16_t(h.first_mb_in_slice);
  slice->NumMbsForSlice = 0;
  slice->BitOffsetToSliceData = std::uint16_t(h.header_bits - 8);
  slice->slice_type = std::uint8_t(h.slice_type);
  slice->luma_log2_weight_denom = std::uint8_t(h.luma_log2_weight_denom);
  slice->chroma_log2_weight_denom = std::uint8_t(h.chroma_log2_weight_denom);
  // Intra slices use no list and only B slices use the second, so unused counts are written as 0.
  slice->num_ref_idx_l0_active_minus1 = std::uint8_t(h.IsIntra() ? 0 : h.num_ref_idx_active_minus1[0]);
  slice->num_ref_idx_l1_active_minus1 = std::uint8_t(h.IsB() ? h.num_ref_idx_active_minus1[1] : 0);
  slice->slice_alpha_c0_offset_div2 = std::int8_t(h.slice_alpha_c0_offset_div2);
  slice->slice_beta_offset_div2 = std::int8_t(h.slice_beta_offset_div2);
  slice->Reserved8Bits = 0;
  std::memset(slice->RefPicList, 0xFF, sizeof slice->RefPicList);
  std::memset(slice->Weights, 0, sizeof slice->Weights);
  std::vector<TH264RefPic> lists[2];
  FDpb.BuildLists(h, *sps, lists);
  const TH264Pps* pps = FPps[h.pps_id].get();
  // Only explicit weighting sends weights: P and SP slices under weighted_pred_flag, B slices
  // under weighted_bipred_idc 1. Mode 2 is implicit, with weights derived from order counts, so
  // the table stays zero.
  const bool explicitWeights =
      pps && ((pps->weighted_pred_flag && (h.Type() == 0 || h.Type() == 3)) || (pps->weighted_bipred_idc == 1 && h.IsB()));
  for (int l = 0; l < 2; ++l)
    for (std::size_t i = 0; i < lists[l].size() && i < 32; ++i) {
      const TH264RefPic& r = lists[l][i];
      // The entry names a slot of RefFrameList, not a surface: slot 2 read as a bottom field gives
      // 0x82. Entries without a picture keep 0xFF.
      if (r.frame >= 0 && r.frame < 16)
        slice->RefPicList[l][i].bPicEntry = std::uint8_t(r.frame | (r.parity == 2 ? 0x80 : 0));
      if (!explicitWeights) continue;
      slice->Weights[l][i][0][0] = h.luma_weight[l][i][0];
      slice->Weights[l][i][0][1] = h.luma_weight[l][i][1];
      // Plane 0 is luma, so the two chroma planes go to 1 and 2.
      for (int c = 0; c < 2; ++c) {
        slice->Weights[l][i][c + 1][0] = h.chroma_weight[l][i][c][0];
        slice->Weights[l][i][c + 1][1] = h.chroma_weight[l][i][c][1];
      }
    }
  slice->slice_qs_delta = std::int8_t(h.slice_qs_delta);
  slice->slice_qp_delta = std::int8_t(h.slice_qp_delta);
  slice->redundant_pic_cnt = std::uint8_t(h.redundant_pic_cnt);
  slice->direct_spatial_mv_pred_flag = h.direct_spatial_mv_pred_flag;
  slice->cabac_init_idc = std::uint8_t(h.cabac_init_idc);
  slice->disable_deblocking_filter_idc = std::uint8_t(h.disable_deblocking_filter_idc);
}

// Parameter sets are kept, so decoding can go on without the configuration being sent again.
// FEpoch keeps its value too, which is harmless because it is only compared among pending
// pictures.
void TH264DxvaParser::Flush() {
  FDpb.Clear();
  FPending.clear();
  FTimes.clear();
  FSlices.clear();
  FCurrentSet = true;
  FCurSecondField = false;
  FCurSurface = -1;
}
