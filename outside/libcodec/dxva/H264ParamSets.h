#pragma once
// H.264 sequence and picture parameter sets, as far as hardware decoding needs them: the fields
// the picture parameters carry, the scaling lists in their coded (zig-zag) order, and the
// picture reordering the stream allows.
#include <cstdint>
#include "outside/libcodec/dxva/RbspReader.h"

struct TH264ScalingLists {
  std::uint8_t s4x4[6][16];
  std::uint8_t s8x8[6][64];
};

struct TH264Sps {
  int profile_idc = 0, level_idc = 0, constraint_flags = 0;
  int chroma_format_idc = 1;
  bool separate_colour_plane_flag = false;
  int bit_depth_luma_minus8 = 0, bit_depth_chroma_minus8 = 0;
  bool qpprime_y_zero_transform_bypass_flag = false;
  bool seq_scaling_matrix_present_flag = false;
  TH264ScalingLists scaling{};
  int log2_max_frame_num_minus4 = 0;
  int pic_order_cnt_type = 0;
  int log2_max_pic_order_cnt_lsb_minus4 = 0;
  bool delta_pic_order_always_zero_flag = false;
  int offset_for_non_ref_pic = 0, offset_for_top_to_bottom_field = 0;
  int num_ref_frames_in_pic_order_cnt_cycle = 0;
  int offset_for_ref_frame[256] = {};
  int max_num_ref_frames = 0;
  bool gaps_in_frame_num_value_allowed_flag = false;
  int pic_width_in_mbs_minus1 = 0, pic_height_in_map_units_minus1 = 0;
  bool frame_mbs_only_flag = true, mb_adaptive_frame_field_flag = false;
  bool direct_8x8_inference_flag = false;
  // Pictures that may wait for output behind later ones (from the stream or its level).
  int num_reorder_frames = 0;

  int MaxFrameNum() const { return 1 << (log2_max_frame_num_minus4 + 4); }
  int FrameHeightInMbs() const { return (pic_height_in_map_units_minus1 + 1) * (frame_mbs_only_flag ? 1 : 2); }
};

struct TH264Pps {
  int sps_id = 0;
  bool entropy_coding_mode_flag = false;
  bool bottom_field_pic_order_in_frame_present_flag = false;
  int num_slice_groups_minus1 = 0, slice_group_map_type = 0, slice_group_change_rate_minus1 = 0;
  int num_ref_idx_default_active_minus1[2] = {0, 0};
  bool weighted_pred_flag = false;
  int weighted_bipred_idc = 0;
  int pic_init_qp_minus26 = 0, pic_init_qs_minus26 = 0;
  int chroma_qp_index_offset = 0, second_chroma_qp_index_offset = 0;
  bool deblocking_filter_control_present_flag = false;
  bool constrained_intra_pred_flag = false;
  bool redundant_pic_cnt_present_flag = false;
  bool transform_8x8_mode_flag = false;
  TH264ScalingLists scaling{};
};

// Both false on a malformed or unsupported set (the set is then not stored). `id` is the set's
// own id; the picture set reads the sequence set it names from `spsById` (null: unknown).
bool ParseH264Sps(TRbspReader& r, TH264Sps& sps, int& id);
bool ParseH264Pps(TRbspReader& r, const TH264Sps* const spsById[32], TH264Pps& pps, int& id);
