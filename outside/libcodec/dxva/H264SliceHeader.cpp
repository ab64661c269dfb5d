/*
 * Reads one slice header field by field from the bit reader into TH264SliceHeader. Each field's
 * presence or width depends on earlier fields and on the picture and sequence sets looked up
 * through `pps_id`, so the order of reads is fixed. Helpers take the reference list changes,
 * prediction weights and marking operations at their place in the sequence. Running off the data
 * yields zeros, and the reader remembers it, so one Overrun() test at the end covers the plain
 * fields.
 */
#include "outside/libcodec/dxva/H264SliceHeader.h"

namespace {

// Appends changes until the terminating code 3. The loop bound makes a list without a terminator
// fail after 100 entries instead of growing with the input.
bool readChanges(TRbspReader& r, std::vector<TH264RefListChange>& out) {
  if (!r.flag()) return true;
  for (int n = 0; n < 100; ++n) {
    const int idc = int(r.ue());
    if (idc == 3) return true;
    if (idc > 3 || r.Overrun()) return false;
    out.push_back({idc, int(r.ue())});
  }
  return false;
}

// Must run after the active reference counts are final, since they decide how many entries are
// coded. List 1 is present only for B slices.
bool readWeights(TRbspReader& r, const TH264Sps& sps, TH264SliceHeader& h) {
  h.luma_log2_weight_denom = int(r.ue());
  const bool chroma = sps.chroma_format_idc != 0 && !sps.separate_colour_plane_flag;
  if (chroma) h.chroma_log2_weight_denom = int(r.ue());
  if (h.luma_log2_weight_denom > 7 || h.chroma_log2_weight_denom > 7) return false;
  for (int list = 0; list < (h.IsB() ? 2 : 1); ++list)
    for (int i = 0; i <= h.num_ref_idx_active_minus1[list]; ++i) {
      // An entry without coded weights gets a weight of one in fixed point: a denominator of 5
      // gives 1 << 5 = 32, with offset 0 from the reset header.
      h.luma_weight[list][i][0] = std::int16_t(1 << h.luma_log2_weight_denom);
      if (r.flag()) {
        h.luma_weight[list][i][0] = std::int16_t(r.se());
        h.luma_weight[list][i][1] = std::int16_t(r.se());
      }
      for (int c = 0; c < 2; ++c) h.chroma_weight[list][i][c][0] = std::int16_t(1 << h.chroma_log2_weight_denom);
      if (chroma && r.flag())
        for (int c = 0; c < 2; ++c) {
          h.chroma_weight[list][i][c][0] = std::int16_t(r.se());
          h.chroma_weight[list][i][c][1] = std::int16_t(r.se());
        }
    }
  return !r.Overrun();
}

// An IDR picture carries two flags in place of the operation list, and so leaves `marking` empty.
bool readMarking(TRbspReader& r, TH264SliceHeader& h) {
  if (h.IsIdr()) {
    h.no_output_of_prior_pics_flag = r.flag();
    h.long_term_reference_flag = r.flag();
    return true;
  }
  h.adaptive_ref_pic_marking_mode_flag = r.flag();
  if (!h.adaptive_ref_pic_marking_mode_flag) return true;
  for (int n = 0; n < 100; ++n) {
    TH264MarkingOp m;
    m.op = int(r.ue());
    if (m.op == 0) return true;
    if (m.op > 6 || r.Overrun()) return false;
    // The operation decides which operands follow. Operation 3 has two, the picture number
    // difference first and then the frame index; operation 5 has none.
    if (m.op == 1 || m.op == 3) m.difference_of_pic_nums_minus1 = int(r.ue());
    if (m.op == 2) m.long_term_pic_num = int(r.ue());
    if (m.op == 3 || m.op == 6) m.long_term_frame_idx = int(r.ue());
    if (m.op == 4) m.max_long_term_frame_idx_plus1 = int(r.ue());
    h.marking.push_back(m);
  }
  return false;
}

}  // namespace

bool TH264SliceHeader::HasMmco5() const {
  for (const auto& m : marking)
    if (m.op == 5) return true;
  return false;
}

bool ParseH264SliceHeader(TRbspReader& r, const TH264Sps* const spsById[32], const TH264Pps* const ppsById[256],
                          TH264SliceHeader& h) {
  // The reset matters when a header object is reused: the change and marking lists are only
  // appended to below. After a failure `h` stays partly filled.
  h = TH264SliceHeader{};
  // The reader must stand at the unit's header byte: one bit is skipped, then come the 2-bit
  // reference idc and the 5-bit type.
  r.u(1);
  h.nal_ref_idc = int(r.u(2));
  h.nal_unit_type = int(r.u(5));
  h.first_mb_in_slice = int(r.ue());
  h.slice_type = int(r.ue());
  h.pps_id = int(r.ue());
  if (h.slice_type > 9 || h.pps_id > 255 || !ppsById[h.pps_id]) return false;
  const TH264Pps& pps = *ppsById[h.pps_id];
  if (!spsById[pps.sps_id]) return false;
  const TH264Sps& sps = *spsById[pps.sps_id];
  if (h.first_mb_in_slice >= (sps.pic_width_in_mbs_minus1 + 1) * sps.FrameHeightInMbs()) return false;
  // The colour plane id is dropped, but its two bits must be consumed to keep later fields
  // aligned.
  if (sps.separate_colour_plane_flag) r.u(2);
  h.frame_num = int(r.u(sps.log2_max_frame_num_minus4 + 4));
  if (!sps.frame_mbs_only_flag) {
    h.field_pic_flag = r.flag();
    if (h.field_pic_flag) h.bottom_field_flag = r.flag();
  }
  if (h.IsIdr()) h.idr_pic_id = int(r.ue());
  if (sps.pic_order_cnt_type == 0) {
    h.pic_order_cnt_lsb = int(r.u(sps.log2_max_pic_order_cnt_lsb_minus4 + 4));
    if (pps.bottom_field_pic_order_in_frame_present_flag && !h.field_pic_flag) h.delta_pic_order_cnt_bottom = r.se();
  }
  if (sps.pic_order_cnt_type == 1 && !sps.delta_pic_order_always_zero_flag) {
    h.delta_pic_order_cnt[0] = r.se();
    if (pps.bottom_field_pic_order_in_frame_present_flag && !h.field_pic_flag) h.delta_pic_order_cnt[1] = r.se();
  }
  if (pps.redundant_pic_cnt_present_flag) h.redundant_pic_cnt = int(r.ue());
  if (h.IsB()) h.direct_spatial_mv_pred_flag = r.flag();
  // The picture set's defaults hold unless the slice overrides them. Counts are stored minus one,
  // so the limits 15 and 31 mean 16 references for a frame and 32 for a field.
  h.num_ref_idx_active_minus1[0] = pps.num_ref_idx_default_active_minus1[0];
  h.num_ref_idx_active_minus1[1] = pps.num_ref_idx_default_active_minus1[1];
  const int type = h.Type();
  if (type == 0 || type == 1 || type == 3) {
    if (r.flag()) {
      h.num_ref_idx_active_minus1[0] = int(r.ue());
      if (h.IsB()) h.num_ref_idx_active_minus1[1] = int(r.ue());
    }
    const int max = h.field_pic_flag ? 31 : 15;
    if (h.num_ref_idx_active_minus1[0] > max || h.num_ref_idx_active_minus1[1] > max) return false;
  }
  // Lists the slice type does not use are set to 0, so a default from the picture set does not
  // linger there.
  if (!h.IsB()) h.num_ref_idx_active_minus1[1] = 0;
  if (h.IsIntra()) h.num_ref_idx_active_minus1[0] = 0;
  if (!h.IsIntra() && !readChanges(r, h.changes[0])) return false;
  if (h.IsB() && !readChanges(r, h.changes[1])) return false;
  if ((pps.weighted_pred_flag && (type == 0 || type == 3)) || (pps.weighted_bipred_idc == 1 && h.IsB())) {
    if (!readWeights(r, sps, h)) return false;
  }
  if (h.nal_ref_idc != 0 && !readMarking(r, h)) return false;
  if (pps.entropy_coding_mode_flag && !h.IsIntra()) {
    h.cabac_init_idc = int(r.ue());
    if (h.cabac_init_idc > 2) return false;
  }
  h.slice_qp_delta = r.se();
  if (type == 3 || type == 4) {
    if (type == 3) h.sp_for_switch_flag = r.flag();
    h.slice_qs_delta = r.se();
  }
  if (pps.deblocking_filter_control_present_flag) {
    h.disable_deblocking_filter_idc = int(r.ue());
    if (h.disable_deblocking_filter_idc > 2) return false;
    if (h.disable_deblocking_filter_idc != 1) {
      h.slice_alpha_c0_offset_div2 = r.se();
      h.slice_beta_offset_div2 = r.se();
    }
  }
  if (pps.num_slice_groups_minus1 > 0 && pps.slice_group_map_type >= 3 && pps.slice_group_map_type <= 5) {
    const int units = (sps.pic_width_in_mbs_minus1 + 1) * (sps.pic_height_in_map_units_minus1 + 1);
    const int rate = pps.slice_group_change_rate_minus1 + 1;
    int bits = 0;
    while ((1 << bits) < units / rate + 1 + (units % rate ? 1 : 0)) ++bits;
    r.u(bits);
  }
  // The position counts bits after emulation-prevention bytes were removed, so it is not an offset
  // into the raw unit if the header contained such bytes.
  h.header_bits = int(r.Position());
  return !r.Overrun();
}
