/*
 * Reads H.264 sequence and picture parameter sets from a TRbspReader into TH264Sps and TH264Pps.
 * The syntax has no offsets, so fields that are not kept must still be read past in exact order. A
 * picture set takes its chroma format and fall-back scaling lists from its sequence set, which
 * must be parsed before it. On failure both parsers return false and may leave the target half
 * filled, so the caller should store it only on success.
 */
#include "outside/libcodec/dxva/H264ParamSets.h"

#include <algorithm>
#include <cstring>

namespace {

// The standard's default lists, in coded order.
constexpr std::uint8_t kDefault4x4Intra[16] = {6, 13, 13, 20, 20, 20, 28, 28, 28, 28, 32, 32, 32, 37, 37, 42};
constexpr std::uint8_t kDefault4x4Inter[16] = {10, 14, 14, 20, 20, 20, 24, 24, 24, 24, 27, 27, 27, 30, 30, 34};
constexpr std::uint8_t kDefault8x8Intra[64] = {
    6,  10, 10, 13, 11, 13, 16, 16, 16, 16, 18, 18, 18, 18, 18, 23, 23, 23, 23, 23, 23, 25,
    25, 25, 25, 25, 25, 25, 27, 27, 27, 27, 27, 27, 27, 27, 29, 29, 29, 29, 29, 29, 29, 31,
    31, 31, 31, 31, 31, 33, 33, 33, 33, 33, 36, 36, 36, 36, 38, 38, 38, 40, 40, 42};
constexpr std::uint8_t kDefault8x8Inter[64] = {
    9,  13, 13, 15, 13, 15, 17, 17, 17, 17, 19, 19, 19, 19, 19, 21, 21, 21, 21, 21, 21, 22,
    22, 22, 22, 22, 22, 22, 24, 24, 24, 24, 24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 25, 27,
    27, 27, 27, 27, 27, 28, 28, 28, 28, 28, 30, 30, 30, 30, 32, 32, 32, 33, 33, 35};

// One scaling_list(): false when absent (the fall-back applies); `useDefault` for the default.
bool readList(TRbspReader& r, std::uint8_t* list, int size, bool& useDefault) {
  useDefault = false;
  if (!r.flag()) return false;
  int last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    // Once next is 0 no more deltas are read and the last value repeats. Deltas 8 and -16 give 16,
    // then next = 0, and so a list full of 16.
    if (next != 0) {
      const int delta = r.se();
      if (delta < -128 || delta > 127) return false;
      // Adding 256 keeps the sum from going negative before the remainder is taken, since last is
      // at most 255 and delta at least -128.
      next = (last + delta + 256) % 256;
      // A zero at the very first entry asks for the default list: a first delta of -8 gives (8 - 8
      // + 256) % 256 = 0. The flag then survives the loop, as this branch isn't entered again.
      useDefault = j == 0 && next == 0;
    }
    list[j] = std::uint8_t(next == 0 ? last : next);
    last = list[j];
  }
  return true;
}

// Lists 0..5 4x4 and 6..(6 + count8x8) 8x8, each falling back on the list before it of its kind
// or on `fallback` (the defaults for a sequence set, the sequence set's lists for a picture set).
void readLists(TRbspReader& r, TH264ScalingLists& out, int count8x8, const TH264ScalingLists& fallback) {
  // Lists must be settled in ascending order, because a missing one copies an earlier one that is
  // already final.
  for (int i = 0; i < 6 + count8x8; ++i) {
    const bool is4 = i < 6;
    std::uint8_t* list = is4 ? out.s4x4[i] : out.s8x8[i - 6];
    const int size = is4 ? 16 : 64;
    bool useDefault = false;
    if (readList(r, list, size, useDefault)) {
      if (useDefault) {
        // The first three 4x4 lists are intra and the last three inter, while the 8x8 lists
        // alternate intra and inter.
        const bool intra = is4 ? i < 3 : (i - 6) % 2 == 0;
        std::memcpy(list, is4 ? (intra ? kDefault4x4Intra : kDefault4x4Inter) : (intra ? kDefault8x8Intra : kDefault8x8Inter),
                    size);
      }
      continue;
    }
    // Fall-back rule: the first of each kind takes the fallback set, the others the list before.
    const bool first = is4 ? (i == 0 || i == 3) : (i == 6 || i == 7);
    // Because 8x8 lists alternate, the one before of the same kind lies two back: list 8 copies
    // s8x8[0]. For 4x4 it is the direct neighbour, so list 4 copies list 3.
    const std::uint8_t* src = first ? (is4 ? fallback.s4x4[i] : fallback.s8x8[i - 6])
                                    : (is4 ? out.s4x4[i - 1] : out.s8x8[i - 8]);
    std::memcpy(list, src, size);
  }
}

TH264ScalingLists defaults() {
  TH264ScalingLists s;
  for (int i = 0; i < 6; ++i) {
    std::memcpy(s.s4x4[i], i < 3 ? kDefault4x4Intra : kDefault4x4Inter, 16);
    std::memcpy(s.s8x8[i], i % 2 == 0 ? kDefault8x8Intra : kDefault8x8Inter, 64);
  }
  return s;
}

// A weight of 16 is neutral: it leaves the quantiser step as it is. The fill is bytewise, so it
// works only while the struct holds nothing but byte tables.
TH264ScalingLists flat() {
  TH264ScalingLists s;
  std::memset(&s, 16, sizeof s);
  return s;
}

// MaxDpbMbs of the level (Table A-1).
int maxDpbMbs(int level, bool level1b) {
  // Level 1b can share its level number with level 1.1, so the caller has to tell them apart and
  // pass a flag.
  if (level1b) return 396;
  static constexpr struct { int level, mbs; } kLevels[] = {
      {10, 396},    {11, 900},    {12, 2376},   {13, 2376},   {20, 2376},   {21, 4752},  {22, 8100},
      {30, 8100},   {31, 18000},  {32, 20480},  {40, 32768},  {41, 32768},  {42, 34816}, {50, 110400},
      {51, 184320}, {52, 184320}, {60, 696320}, {61, 696320}, {62, 696320}};
  // The table ascends, so a level not listed takes the next higher entry: 23 finds 30 and gets
  // 8100. Levels above the last one get the largest size.
  for (const auto& l : kLevels)
    if (l.level >= level) return l.mbs;
  return 696320;
}

void skipHrd(TRbspReader& r) {
  const std::uint32_t count = r.ue() + 1;
  r.u(4), r.u(4);
  // The count comes from the stream, so the loop also stops at 32 entries or when the data runs
  // out.
  for (std::uint32_t i = 0; i < count && i < 32 && !r.Overrun(); ++i) r.ue(), r.ue(), r.u(1);
  r.u(5), r.u(5), r.u(5), r.u(5);
}

// VUI: only the reordering limit is kept.
void readVui(TRbspReader& r, TH264Sps& sps, bool& haveReorder) {
  // The short-circuit matters: the ratio code is read only when its flag is set, and only code 255
  // is followed by an explicit width and height.
  if (r.flag() && r.u(8) == 255) r.u(16), r.u(16);  // aspect ratio
  if (r.flag()) r.u(1);                              // overscan
  if (r.flag()) {
    r.u(3), r.u(1);
    if (r.flag()) r.u(8), r.u(8), r.u(8);
  }
  if (r.flag()) r.ue(), r.ue();  // chroma location
  if (r.flag()) r.u(32), r.u(32), r.u(1);  // timing
  const bool nal = r.flag();
  if (nal) skipHrd(r);
  const bool vcl = r.flag();
  if (vcl) skipHrd(r);
  // This bit is coded only when at least one of the two HRD blocks was present. Reading it
  // regardless would shift all that follows.
  if (nal || vcl) r.u(1);
  r.u(1);  // pic_struct_present_flag
  if (r.flag()) {
    r.u(1), r.ue(), r.ue(), r.ue(), r.ue();
    const std::uint32_t reorder = r.ue();
    r.ue();
    // A value over 16, or one read past the end, is dropped. haveReorder then stays false and
    // ParseH264Sps works out a limit itself.
    if (!r.Overrun() && reorder <= 16) {
      sps.num_reorder_frames = int(reorder);
      haveReorder = true;
    }
  }
}

}  // namespace

bool ParseH264Sps(TRbspReader& r, TH264Sps& sps, int& id) {
  sps = TH264Sps{};
  r.u(8);  // NAL header
  sps.profile_idc = int(r.u(8));
  sps.constraint_flags = int(r.u(8));
  sps.level_idc = int(r.u(8));
  id = int(r.ue());
  if (id > 31) return false;
  // Flat lists apply when the stream sends no matrices, including profiles that can't carry them.
  sps.scaling = flat();
  static constexpr int kHigh[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
  // Only these profiles code the chroma format, bit depths and scaling matrices. For others the
  // next bits already belong to the frame number length, and the fields keep their initial values.
  if (std::find(std::begin(kHigh), std::end(kHigh), sps.profile_idc) != std::end(kHigh)) {
    sps.chroma_format_idc = int(r.ue());
    if (sps.chroma_format_idc > 3) return false;
    if (sps.chroma_format_idc == 3) sps.separate_colour_plane_flag = r.flag();
    sps.bit_depth_luma_minus8 = int(r.ue());
    sps.bit_depth_chroma_minus8 = int(r.ue());
    if (sps.bit_depth_luma_minus8 > 6 || sps.bit_depth_chroma_minus8 > 6) return false;
    sps.qpprime_y_zero_transform_bypass_flag = r.flag();
    sps.seq_scaling_matrix_present_flag = r.flag();
    if (sps.seq_scaling_matrix_present_flag) readLists(r, sps.scaling, sps.chroma_format_idc == 3 ? 6 : 2, defaults());
  }
  sps.log2_max_frame_num_minus4 = int(r.ue());
  sps.pic_order_cnt_type = int(r.ue());
  if (sps.log2_max_frame_num_minus4 > 12 || sps.pic_order_cnt_type > 2) return false;
  if (sps.pic_order_cnt_type == 0) {
    sps.log2_max_pic_order_cnt_lsb_minus4 = int(r.ue());
    if (sps.log2_max_pic_order_cnt_lsb_minus4 > 12) return false;
  } else if (sps.pic_order_cnt_type == 1) {
    sps.delta_pic_order_always_zero_flag = r.flag();
    sps.offset_for_non_ref_pic = r.se();
    sps.offset_for_top_to_bottom_field = r.se();
    const std::uint32_t n = r.ue();
    // Checked before the loop, as n bounds the writes into offset_for_ref_frame.
    if (n > 255) return false;
    sps.num_ref_frames_in_pic_order_cnt_cycle = int(n);
    for (std::uint32_t i = 0; i < n; ++i) sps.offset_for_ref_frame[i] = r.se();
  }
  const std::uint32_t refs = r.ue();
  if (refs > 16) return false;
  sps.max_num_ref_frames = int(refs);
  sps.gaps_in_frame_num_value_allowed_flag = r.flag();
  const std::uint32_t w = r.ue(), h = r.ue();
  if (w > 1023 || h > 1023) return false;
  sps.pic_width_in_mbs_minus1 = int(w);
  sps.pic_height_in_map_units_minus1 = int(h);
  sps.frame_mbs_only_flag = r.flag();
  if (!sps.frame_mbs_only_flag) sps.mb_adaptive_frame_field_flag = r.flag();
  sps.direct_8x8_inference_flag = r.flag();
  if (r.flag()) r.ue(), r.ue(), r.ue(), r.ue();  // cropping
  bool haveReorder = false;
  if (r.flag()) readVui(r, sps, haveReorder);
  if (r.Overrun()) return false;
  if (!haveReorder) {
    // Bit 0x10 is constraint_set3_flag, which in these profiles promises intra pictures only. They
    // need no reordering, and neither does Baseline (66), which has no B slices.
    const bool intraOnly = (sps.constraint_flags & 0x10) &&
                           (sps.profile_idc == 44 || sps.profile_idc == 86 || sps.profile_idc == 100 ||
                            sps.profile_idc == 110 || sps.profile_idc == 122 || sps.profile_idc == 244);
    if (sps.profile_idc == 66 || intraOnly) {
      sps.num_reorder_frames = 0;
    } else {
      const bool level1b = sps.level_idc == 11 && (sps.constraint_flags & 0x10) && sps.profile_idc != 100;
      const int mbs = (sps.pic_width_in_mbs_minus1 + 1) * sps.FrameHeightInMbs();
      // Without a coded limit, the frames that fit the level's picture buffer bound the
      // reordering. 1920x1088 is 120 * 68 = 8160 macroblocks, so level 40 gives 32768 / 8160 = 4.
      // The clamp keeps at least 1 when a picture is too large for its level.
      sps.num_reorder_frames = std::clamp(maxDpbMbs(level1b ? 10 : sps.level_idc, level1b) / std::max(mbs, 1), 1, 16);
    }
  }
  return true;
}

bool ParseH264Pps(TRbspReader& r, const TH264Sps* const spsById[32], TH264Pps& pps, int& id) {
  pps = TH264Pps{};
  r.u(8);
  const std::uint32_t ppsId = r.ue(), spsId = r.ue();
  // The ids are tested before spsById is indexed. A picture set that arrives ahead of its sequence
  // set is refused, not kept for later.
  if (ppsId > 255 || spsId > 31 || !spsById[spsId]) return false;
  const TH264Sps& sps = *spsById[spsId];
  id = int(ppsId);
  pps.sps_id = int(spsId);
  pps.entropy_coding_mode_flag = r.flag();
  pps.bottom_field_pic_order_in_frame_present_flag = r.flag();
  pps.num_slice_groups_minus1 = int(r.ue());
  if (pps.num_slice_groups_minus1 > 7) return false;
  // Slice group data is read past to reach the fields behind it; only the map type and the change
  // rate are kept.
  if (pps.num_slice_groups_minus1 > 0) {
    pps.slice_group_map_type = int(r.ue());
    const int groups = pps.num_slice_groups_minus1 + 1;
    switch (pps.slice_group_map_type) {
      case 0:
        for (int i = 0; i < groups; ++i) r.ue();
        break;
      case 2:
        // Type 2 codes a rectangle for each group but the last, which takes whatever is left over.
        for (int i = 0; i < groups - 1; ++i) r.ue(), r.ue();
        break;
      case 3: case 4: case 5:
        r.u(1);
        pps.slice_group_change_rate_minus1 = int(r.ue());
        break;
      case 6: {
        const std::uint32_t units = r.ue() + 1;
        // Group ids use just enough bits to number the groups: 5 groups need 3 bits, 8 groups also
        // 3.
        int bits = 0;
        while ((1 << bits) < groups) ++bits;
        if (units > 139264) return false;
        for (std::uint32_t i = 0; i < units; ++i) r.u(bits);
        break;
      }
      default:
        // Type 1 lands here too and passes, as it carries no further data.
        if (pps.slice_group_map_type > 6) return false;
    }
  }
  pps.num_ref_idx_default_active_minus1[0] = int(r.ue());
  pps.num_ref_idx_default_active_minus1[1] = int(r.ue());
  if (pps.num_ref_idx_default_active_minus1[0] > 31 || pps.num_ref_idx_default_active_minus1[1] > 31) return false;
  pps.weighted_pred_flag = r.flag();
  pps.weighted_bipred_idc = int(r.u(2));
  pps.pic_init_qp_minus26 = r.se();
  pps.pic_init_qs_minus26 = r.se();
  pps.chroma_qp_index_offset = r.se();
  if (pps.chroma_qp_index_offset < -12 || pps.chroma_qp_index_offset > 12) return false;
  pps.deblocking_filter_control_present_flag = r.flag();
  pps.constrained_intra_pred_flag = r.flag();
  pps.redundant_pic_cnt_present_flag = r.flag();
  // Set ahead of the optional tail, so a picture set that ends here uses the same offset for both
  // chroma planes.
  pps.second_chroma_qp_index_offset = pps.chroma_qp_index_offset;
  // Without their own lists a picture set uses the sequence set's.
  pps.scaling = sps.scaling;
  // The 8x8 transform flag, the scaling lists and the second chroma offset exist only if data
  // remains before the trailing bits.
  if (r.MoreRbspData()) {
    pps.transform_8x8_mode_flag = r.flag();
    if (r.flag()) {
      // If the sequence set sent no matrices, its lists are flat, yet the fall-back for a picture
      // set that does send some is the standard's defaults. Passing sps.scaling in that case would
      // put 16s where the default weights belong.
      const TH264ScalingLists fallback = sps.seq_scaling_matrix_present_flag ? sps.scaling : defaults();
      // Without the 8x8 transform no 8x8 lists are coded, so only the six 4x4 ones are read.
      readLists(r, pps.scaling, pps.transform_8x8_mode_flag ? (sps.chroma_format_idc == 3 ? 6 : 2) : 0, fallback);
    }
    pps.second_chroma_qp_index_offset = r.se();
  }
  return !r.Overrun();
}
