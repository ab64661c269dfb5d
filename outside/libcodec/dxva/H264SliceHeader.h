#pragma once
// One H.264 slice header with the picture-level values it carries.
#include <cstdint>
#include <vector>
#include "outside/libcodec/dxva/H264ParamSets.h"

struct TH264RefListChange {
  int idc;    // modification_of_pic_nums_idc 0..2
  int value;  // abs_diff_pic_num_minus1 or long_term_pic_num
};

struct TH264MarkingOp {
  int op;  // memory_management_control_operation 1..6
  int difference_of_pic_nums_minus1 = 0, long_term_pic_num = 0, long_term_frame_idx = 0,
      max_long_term_frame_idx_plus1 = 0;
};

struct TH264SliceHeader {
  int nal_unit_type = 0, nal_ref_idc = 0;
  int first_mb_in_slice = 0;
  int slice_type = 0;  // as coded, 0..9
  int pps_id = 0;
  int frame_num = 0;
  bool field_pic_flag = false, bottom_field_flag = false;
  int idr_pic_id = 0;
  int pic_order_cnt_lsb = 0, delta_pic_order_cnt_bottom = 0;
  int delta_pic_order_cnt[2] = {0, 0};
  int redundant_pic_cnt = 0;
  bool direct_spatial_mv_pred_flag = false;
  int num_ref_idx_active_minus1[2] = {0, 0};
  std::vector<TH264RefListChange> changes[2];
  int luma_log2_weight_denom = 0, chroma_log2_weight_denom = 0;
  // [list][ref] weight and offset; [list][ref][Cb/Cr] for chroma. Defaults where not coded.
  std::int16_t luma_weight[2][32][2] = {};
  std::int16_t chroma_weight[2][32][2][2] = {};
  bool no_output_of_prior_pics_flag = false, long_term_reference_flag = false;
  bool adaptive_ref_pic_marking_mode_flag = false;
  std::vector<TH264MarkingOp> marking;
  int cabac_init_idc = 0;
  int slice_qp_delta = 0, slice_qs_delta = 0;
  bool sp_for_switch_flag = false;
  int disable_deblocking_filter_idc = 0, slice_alpha_c0_offset_div2 = 0, slice_beta_offset_div2 = 0;
  // Bits from the start of the unit (header byte included) to the slice data.
  int header_bits = 0;

  int Type() const { return slice_type % 5; }  // 0 P, 1 B, 2 I, 3 SP, 4 SI
  bool IsIntra() const { return Type() == 2 || Type() == 4; }
  bool IsB() const { return Type() == 1; }
  bool IsIdr() const { return nal_unit_type == 5; }
  bool HasMmco5() const;
};

// False on a malformed header or one naming an unknown parameter set.
bool ParseH264SliceHeader(TRbspReader& r, const TH264Sps* const spsById[32], const TH264Pps* const ppsById[256],
                          TH264SliceHeader& h);
