/*
 * Declares the calls and records through which a decoder hands compressed pictures to an
 * accelerator. A device handle opened on the manager leads to a decoder service, whose mode,
 * format and configuration lists are narrowed down until a decoder can be created over a set of
 * surfaces. For each picture BeginFrame names the target, the buffers are fetched, filled and
 * released, Execute submits their descriptors, and EndFrame closes the picture. The packed records
 * are what goes into those buffers, so their layout is a binary contract, pinned by the size
 * checks at the end.
 */
#pragma once
// Hardware decoding through DirectX Video Acceleration 2: the device manager a renderer offers,
// the decoder service it hands out, the decoder that takes compressed buffers for a surface, and
// the codec parameter records those buffers carry. This machine has no decoding hardware: an
// accelerator is offered only when one was installed (SetVideoAccelerator), else the device
// manager is not there and decoders fall back to software.
#include <cstdint>
#include "platform/gfx/Direct3D9.h"

inline constexpr GUID MR_VIDEO_ACCELERATION_SERVICE = "{EFEF5175-5C7D-4CE2-BBBD-34FF8BCA6554}"_guid;
// Asked of a media buffer rather than of a pin: it leads to the Direct3D surface behind a sample.
inline constexpr GUID MR_BUFFER_SERVICE = "{A562248C-9AC6-4FFC-9FBA-3AF8F8AD1A4D}"_guid;

// In both of these modes the accelerator does the entropy decoding, so the host sends whole slices
// as they stand in the stream; E works without film grain synthesis, F with it.
inline constexpr GUID DXVA2_ModeH264_E = "{1B81BE68-A0C7-11D3-B984-00C04F2E73C5}"_guid;
inline constexpr GUID DXVA2_ModeH264_F = "{1B81BE69-A0C7-11D3-B984-00C04F2E73C5}"_guid;
inline constexpr GUID DXVA2_ModeH264_Intel = "{604F8E68-4951-4C54-88FE-ABD25C15B3D6}"_guid;
inline constexpr GUID DXVA2_ModeVC1_D = "{1B81BEA3-A0C7-11D3-B984-00C04F2E73C5}"_guid;
inline constexpr GUID DXVA2_ModeVC1_Vendor = "{BCC5DB6D-A2B6-4AF0-ACE4-ADB1F787BC89}"_guid;
// Stands in the encryption fields of DXVA2_ConfigPictureDecode when the buffers travel in the
// clear.
inline constexpr GUID DXVA_NoEncrypt = "{1B81BED0-A0C7-11D3-B984-00C04F2E73C5}"_guid;

// A value for the DxvaType argument of CreateSurface. The surface types below are a separate set,
// used by IDirectXVideoMemoryConfiguration, though both start at 0.
constexpr DWORD DXVA2_VideoDecoderRenderTarget = 0;
using DXVA2_SurfaceType = DWORD;
constexpr DXVA2_SurfaceType DXVA2_SurfaceType_DecoderRenderTarget = 0;
constexpr DXVA2_SurfaceType DXVA2_SurfaceType_ProcessorRenderTarget = 1;

// Compressed buffer types.
constexpr UINT DXVA2_PictureParametersBufferType = 0;
// The numbers are DXVA2's own, so the gap after 0 must stay: 1 to 3 belong to buffers used when
// the host parses the macroblocks itself.
constexpr UINT DXVA2_InverseQuantizationMatrixBufferType = 4;
constexpr UINT DXVA2_SliceControlBufferType = 5;
// "Date" is the spelling of the Windows SDK; this buffer holds the slice data.
constexpr UINT DXVA2_BitStreamDateBufferType = 6;

// Negative as an HRESULT, yet from BeginFrame it means the accelerator is busy and the same call
// can be repeated a little later.
constexpr HRESULT E_PENDING = MakeHResult(0x8000000A);

// A fraction keeps rates exact that a whole number can't hold: 30000/1001 is 29.97 frames per
// second.
struct DXVA2_Frequency {
  UINT Numerator;
  UINT Denominator;
};

struct DXVA2_VideoDesc {
  UINT SampleWidth;
  UINT SampleHeight;
  // DXVA2 divides these 32 bits into fields: the interlacing in the low eight, then chroma siting,
  // range, matrix, lighting, primaries and transfer function. Writing a small number here leaves
  // the upper fields 0, meaning unknown.
  UINT SampleFormat;
  D3DFORMAT Format;
  DXVA2_Frequency InputSampleFreq;
  DXVA2_Frequency OutputFrameFreq;
  UINT UABProtectionLevel;
  UINT Reserved;
};

// The service returns an array of these; the caller picks an entry and passes it back to
// CreateVideoDecoder.
struct DXVA2_ConfigPictureDecode {
  GUID guidConfigBitstreamEncryption;
  GUID guidConfigMBcontrolEncryption;
  GUID guidConfigResidDiffEncryption;
  // For H.264 this also picks the slice record: 1 means DXVA_Slice_H264_Long, 2 means
  // DXVA_Slice_H264_Short. The wrong one makes the accelerator step through the slice buffer at
  // 864 instead of 10 bytes, or the reverse.
  UINT ConfigBitstreamRaw;
  UINT ConfigMBcontrolRasterOrder;
  UINT ConfigResidDiffHost;
  UINT ConfigSpatialResid8;
  UINT ConfigResid8Subtraction;
  UINT ConfigSpatialHost8or9Clipping;
  UINT ConfigSpatialResidInterleaved;
  UINT ConfigIntraResidUnsigned;
  UINT ConfigResidDiffAccelerator;
  UINT ConfigHostInverseScan;
  UINT ConfigSpecificIDCT;
  UINT Config4GroupedCoefs;
  std::uint16_t ConfigMinRenderTargetBuffCount;
  std::uint16_t ConfigDecoderSpecific;
};

struct DXVA2_DecodeBufferDesc {
  DWORD CompressedBufferType;
  UINT BufferIndex;
  UINT DataOffset;
  // The bytes written, not the capacity that GetBuffer reported.
  UINT DataSize;
  UINT FirstMBaddress;
  UINT NumMBsInBuffer;
  UINT Width;
  UINT Height;
  UINT Stride;
  UINT ReservedBits;
  void* pvPVPState;
};

// NumCompBuffers counts the descriptors at pCompressedBuffers, one for each buffer filled for this
// call.
struct DXVA2_DecodeExecuteParams {
  UINT NumCompBuffers;
  DXVA2_DecodeBufferDesc* pCompressedBuffers;
  void* pExtensionData;
};

struct IDirectXVideoDecoder : IUnknown {
  static constexpr GUID iid = "{F2B0810A-FD00-43C9-918C-DF94E2D8EF7D}"_guid;
  // The driver's memory for one buffer type, valid until ReleaseBuffer.
  virtual HRESULT GetBuffer(UINT BufferType, void** ppBuffer, UINT* pBufferSize) = 0;
  // Ends the use of the pointer from GetBuffer; each filled buffer is released before Execute
  // refers to it by type.
  virtual HRESULT ReleaseBuffer(UINT BufferType) = 0;
  // The target is one of the surfaces the decoder was created with.
  virtual HRESULT BeginFrame(IDirect3DSurface9* pRenderTarget, void* pvPVPData) = 0;
  virtual HRESULT EndFrame(HANDLE* pHandleComplete) = 0;
  virtual HRESULT Execute(const DXVA2_DecodeExecuteParams* pExecuteParams) = 0;
};

struct IDirectXVideoAccelerationService : IUnknown {
  static constexpr GUID iid = "{FC51A550-D5E7-11D9-AF55-00054E43FF02}"_guid;
  // BackBuffers + 1 surfaces into ppSurface[0 .. BackBuffers].
  virtual HRESULT CreateSurface(UINT Width, UINT Height, UINT BackBuffers, D3DFORMAT Format, D3DPOOL Pool,
                                DWORD Usage, DWORD DxvaType, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
};

struct IDirectXVideoDecoderService : IDirectXVideoAccelerationService {
  static constexpr GUID iid = "{FC51A551-D5E7-11D9-AF55-00054E43FF02}"_guid;
  using BaseInterface = IDirectXVideoAccelerationService;
  // The lists are task memory (CoTaskMemFree).
  virtual HRESULT GetDecoderDeviceGuids(UINT* pCount, GUID** pGuids) = 0;
  virtual HRESULT GetDecoderRenderTargets(REFGUID Guid, UINT* pCount, D3DFORMAT** pFormats) = 0;
  virtual HRESULT GetDecoderConfigurations(REFGUID Guid, const DXVA2_VideoDesc* pVideoDesc, void* pReserved,
                                           UINT* pCount, DXVA2_ConfigPictureDecode** ppConfigs) = 0;
  // The decoder is tied to this array of surfaces: the picture indices in the codec records are
  // positions in it, so its order must not change while the decoder lives.
  virtual HRESULT CreateVideoDecoder(REFGUID Guid, const DXVA2_VideoDesc* pVideoDesc,
                                     const DXVA2_ConfigPictureDecode* pConfig,
                                     IDirect3DSurface9** ppDecoderRenderTargets, UINT NumRenderTargets,
                                     IDirectXVideoDecoder** ppDecode) = 0;
};

struct IDirect3DDeviceManager9 : IUnknown {
  static constexpr GUID iid = "{A0CADE0F-06D5-4CF4-A1C7-F3CDD725AA75}"_guid;
  // The token comes from the creation of the manager and proves the right to set its device.
  // Handles opened on an earlier device become stale.
  virtual HRESULT ResetDevice(IDirect3DDevice9* pDevice, UINT resetToken) = 0;
  virtual HRESULT OpenDeviceHandle(HANDLE* phDevice) = 0;
  virtual HRESULT CloseDeviceHandle(HANDLE hDevice) = 0;
  // Fails for a stale handle, which then has to be closed and a new one opened, along with a new
  // service and decoder.
  virtual HRESULT TestDevice(HANDLE hDevice) = 0;
  // With fBlock the call waits while another holder has the device; a successful lock needs its
  // UnlockDevice.
  virtual HRESULT LockDevice(HANDLE hDevice, IDirect3DDevice9** ppDevice, BOOL fBlock) = 0;
  virtual HRESULT UnlockDevice(HANDLE hDevice, BOOL fSaveState) = 0;
  virtual HRESULT GetVideoService(HANDLE hDevice, REFIID riid, void** ppService) = 0;
};

struct IDirectXVideoMemoryConfiguration : IUnknown {
  static constexpr GUID iid = "{B7F916DD-DB3B-49C1-84D7-E45EF99EC726}"_guid;
  // Indices run from 0 until the call fails; the caller looks for the decoder type and confirms it
  // with SetSurfaceType.
  virtual HRESULT GetAvailableSurfaceTypeByIndex(DWORD dwTypeIndex, DXVA2_SurfaceType* pdwType) = 0;
  virtual HRESULT SetSurfaceType(DXVA2_SurfaceType dwType) = 0;
};

// The accelerator of this process, offered by the enhanced renderer's input pin under
// MR_VIDEO_ACCELERATION_SERVICE; null (the default) offers none. The manager is held.
void SetVideoAccelerator(IDirect3DDeviceManager9* manager);
// The installed manager with a reference for the caller, or null.
IDirect3DDeviceManager9* VideoAccelerator();
// The installed manager's interface riid; `none` when no accelerator is installed.
HRESULT QueryVideoAccelerator(REFIID riid, void** ppv, HRESULT none);

// The codec records of the compressed buffers, laid out byte for byte as the drivers read them.
#pragma pack(push, 1)
struct DXVA_PicEntry_H264 {
  // So 0x83 is surface 3 with the flag set, and 0xFF marks an unused entry.
  std::uint8_t bPicEntry;  // index in the low seven bits, the associated flag in the top bit
};

struct DXVA_PicParams_H264 {
  // Counted in 16-pixel macroblocks less one: 1920x1088 is 120 by 68, stored as 119 and 67.
  std::uint16_t wFrameWidthInMbsMinus1;
  std::uint16_t wFrameHeightInMbsMinus1;
  DXVA_PicEntry_H264 CurrPic;
  std::uint8_t num_ref_frames;
  std::uint16_t wBitFields;
  std::uint8_t bit_depth_luma_minus8;
  std::uint8_t bit_depth_chroma_minus8;
  std::uint16_t Reserved16Bits;
  std::uint32_t StatusReportFeedbackNumber;
  DXVA_PicEntry_H264 RefFrameList[16];
  std::int32_t CurrFieldOrderCnt[2];
  // Runs parallel to RefFrameList, as FrameNumList does; the second index is 0 for the top field
  // and 1 for the bottom one.
  std::int32_t FieldOrderCntList[16][2];
  std::int8_t pic_init_qs_minus26;
  std::int8_t chroma_qp_index_offset;
  std::int8_t second_chroma_qp_index_offset;
  std::uint8_t ContinuationFlag;
  std::int8_t pic_init_qp_minus26;
  std::uint8_t num_ref_idx_l0_active_minus1;
  std::uint8_t num_ref_idx_l1_active_minus1;
  std::uint8_t Reserved8BitsA;
  std::uint16_t FrameNumList[16];
  // Two bits for each RefFrameList entry, top field then bottom field: entry 3 uses bits 6 and 7,
  // and 16 entries fill the 32 bits.
  std::uint32_t UsedForReferenceFlags;
  std::uint16_t NonExistingFrameFlags;
  std::uint16_t frame_num;
  std::uint8_t log2_max_frame_num_minus4;
  std::uint8_t pic_order_cnt_type;
  std::uint8_t log2_max_pic_order_cnt_lsb_minus4;
  std::uint8_t delta_pic_order_always_zero_flag;
  std::uint8_t direct_8x8_inference_flag;
  std::uint8_t entropy_coding_mode_flag;
  std::uint8_t pic_order_present_flag;
  std::uint8_t num_slice_groups_minus1;
  std::uint8_t slice_group_map_type;
  std::uint8_t deblocking_filter_control_present_flag;
  std::uint8_t redundant_pic_cnt_present_flag;
  std::uint8_t Reserved8BitsB;
  std::uint16_t slice_group_change_rate_minus1;
  // Four bits for each map unit, so 810 bytes cover 1620, the 45 by 36 macroblocks of a 720x576
  // picture.
  std::uint8_t SliceGroupMap[810];
};

// wBitFields of DXVA_PicParams_H264.
namespace h264bits {
constexpr std::uint16_t field_pic_flag = 1 << 0, MbaffFrameFlag = 1 << 1, residual_colour_transform_flag = 1 << 2,
                        sp_for_switch_flag = 1 << 3, RefPicFlag = 1 << 6, constrained_intra_pred_flag = 1 << 7,
                        weighted_pred_flag = 1 << 8, MbsConsecutiveFlag = 1 << 11, frame_mbs_only_flag = 1 << 12,
                        transform_8x8_mode_flag = 1 << 13, MinLumaBipredSize8x8Flag = 1 << 14,
                        IntraPicFlag = 1 << 15;
// These two are numbers of two bits each, in the gaps the flags leave at bits 4-5 and 9-10. Chroma
// format 1 with frame_mbs_only_flag gives 0x10 | 0x1000 = 0x1010.
constexpr int chroma_format_idc_shift = 4, weighted_bipred_idc_shift = 9;
}  // namespace h264bits

struct DXVA_Qmatrix_H264 {
  std::uint8_t bScalingLists4x4[6][16];
  std::uint8_t bScalingLists8x8[2][64];
};

struct DXVA_Slice_H264_Short {
  // The slice's byte offset from the start of the bitstream buffer.
  std::uint32_t BSNALunitDataLocation;
  std::uint32_t SliceBytesInBuffer;
  // 0 when the whole slice is in the buffer; other values say which end of it is cut off.
  std::uint16_t wBadSliceChopping;
};

// Begins with the same ten bytes as the short record, then adds the parsed slice header.
struct DXVA_Slice_H264_Long {
  std::uint32_t BSNALunitDataLocation;
  std::uint32_t SliceBytesInBuffer;
  std::uint16_t wBadSliceChopping;
  std::uint16_t first_mb_in_slice;
  std::uint16_t NumMbsForSlice;
  std::uint16_t BitOffsetToSliceData;
  std::uint8_t slice_type;
  std::uint8_t luma_log2_weight_denom;
  std::uint8_t chroma_log2_weight_denom;
  std::uint8_t num_ref_idx_l0_active_minus1;
  std::uint8_t num_ref_idx_l1_active_minus1;
  std::int8_t slice_alpha_c0_offset_div2;
  std::int8_t slice_beta_offset_div2;
  std::uint8_t Reserved8Bits;
  DXVA_PicEntry_H264 RefPicList[2][32];
  // Indexed by list, entry, component (Y, Cb, Cr), then weight or offset.
  std::int16_t Weights[2][32][3][2];
  std::int8_t slice_qs_delta;
  std::int8_t slice_qp_delta;
  std::uint8_t redundant_pic_cnt;
  std::uint8_t direct_spatial_mv_pred_flag;
  std::uint8_t cabac_init_idc;
  std::uint8_t disable_deblocking_filter_idc;
  std::uint16_t slice_id;
};

// Picture indices here are 16 bits wide, and 0xFFFF stands for no reference picture.
struct DXVA_PictureParameters {
  std::uint16_t wDecodedPictureIndex;
  std::uint16_t wDeblockedPictureIndex;
  std::uint16_t wForwardRefPictureIndex;
  std::uint16_t wBackwardRefPictureIndex;
  std::uint16_t wPicWidthInMBminus1;
  std::uint16_t wPicHeightInMBminus1;
  std::uint8_t bMacroblockWidthMinus1;
  std::uint8_t bMacroblockHeightMinus1;
  std::uint8_t bBlockWidthMinus1;
  std::uint8_t bBlockHeightMinus1;
  std::uint8_t bBPPminus1;
  // 1 is a top field, 2 a bottom field and 3 a whole frame.
  std::uint8_t bPicStructure;
  std::uint8_t bSecondField;
  std::uint8_t bPicIntra;
  std::uint8_t bPicBackwardPrediction;
  std::uint8_t bBidirectionalAveragingMode;
  std::uint8_t bMVprecisionAndChromaRelation;
  std::uint8_t bChromaFormat;
  std::uint8_t bPicScanFixed;
  std::uint8_t bPicScanMethod;
  std::uint8_t bPicReadbackRequests;
  std::uint8_t bRcontrol;
  std::uint8_t bPicSpatialResid8;
  std::uint8_t bPicOverflowBlocks;
  std::uint8_t bPicExtrapolation;
  std::uint8_t bPicDeblocked;
  std::uint8_t bPicDeblockConfined;
  std::uint8_t bPic4MVallowed;
  std::uint8_t bPicOBMC;
  std::uint8_t bPicBinPB;
  std::uint8_t bMV_RPS;
  std::uint8_t bReservedBits;
  std::uint16_t wBitstreamFcodes;
  std::uint16_t wBitstreamPCEelements;
  std::uint8_t bBitstreamConcealmentNeed;
  std::uint8_t bBitstreamConcealmentMethod;
};

#pragma pack(pop)

// Naturally aligned, as the drivers read it (two bytes of padding at the end).
struct DXVA_SliceInfo {
  std::uint16_t wHorizontalPosition;
  std::uint16_t wVerticalPosition;
  // In bits, while the location below is in bytes: a slice of 100 bytes is 800 here.
  std::uint32_t dwSliceBitsInBuffer;
  std::uint32_t dwSliceDataLocation;
  std::uint8_t bStartCodeBitOffset;
  std::uint8_t bReservedBits;
  std::uint16_t wMBbitOffset;
  std::uint16_t wNumberMBsInSlice;
  std::uint16_t wQuantizerScaleCode;
  std::uint16_t wBadSliceChopping;
};

static_assert(sizeof(DXVA_PicParams_H264) == 1040);
static_assert(sizeof(DXVA_Qmatrix_H264) == 224);
static_assert(sizeof(DXVA_Slice_H264_Short) == 10);
static_assert(sizeof(DXVA_Slice_H264_Long) == 864);
static_assert(sizeof(DXVA_PictureParameters) == 44);
static_assert(sizeof(DXVA_SliceInfo) == 24);
