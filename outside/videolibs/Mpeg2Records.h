/*
 * Defines the structures, states and flags through which MPEG-2 code and the decoder shim exchange
 * data. TMpeg2Info is the way in: it points to the sequence, group, picture and frame-buffer
 * records, with null for one that is not there. Field order and widths are a binary layout, since
 * Mpeg2Shim.cpp fills these records with memcpy.
 */
#pragma once
// The records of "libmpeg2.dll" as the MPEG-2 wrapper reads them: libmpeg2's own layout, except
// that a picture record starts with the start time given with mpeg2_set_rtStart.
#include <cstdint>

struct TMpeg2Sequence {
  std::uint32_t width, height;
  std::uint32_t chroma_width, chroma_height;
  std::uint32_t byte_rate;
  std::uint32_t vbv_buffer_size;
  std::uint32_t flags;
  std::uint32_t picture_width, picture_height;
  std::uint32_t display_width, display_height;
  std::uint32_t pixel_width, pixel_height;
  // 25 frames a second give 27000000 / 25 = 1080000.
  std::uint32_t frame_period;  // 27 MHz units
  std::uint8_t profile_level_id;
  std::uint8_t colour_primaries;
  std::uint8_t transfer_characteristics;
  std::uint8_t matrix_coefficients;
};

struct TMpeg2Gop {
  std::uint8_t hours, minutes, seconds, pictures;
  std::uint32_t flags;
};

// The 8 bytes of rtStart put temporal_reference at offset 8, where the copy of libmpeg2's own
// record begins; a field added between them would break that.
struct TMpeg2Picture {
  std::int64_t rtStart;  // kMpeg2NoTime when none was given
  std::uint32_t temporal_reference;
  std::uint32_t nb_fields;
  std::uint32_t tag, tag2;
  std::uint32_t flags;
  struct {
    std::int32_t x, y;
  } display_offset[3];
};

struct TMpeg2FBuf {
  std::uint8_t* buf[3];
  void* id;
};

struct TMpeg2Info {
  const TMpeg2Sequence* sequence;
  const TMpeg2Gop* gop;
  const TMpeg2Picture* current_picture;
  const TMpeg2Picture* current_picture_2nd;
  const TMpeg2FBuf* current_fbuf;
  const TMpeg2Picture* display_picture;
  const TMpeg2Picture* display_picture_2nd;
  const TMpeg2FBuf* display_fbuf;
  const TMpeg2FBuf* discard_fbuf;
  const std::uint8_t* user_data;
  std::uint32_t user_data_len;
};

// The smallest 64-bit value, which leaves zero and ordinary negative times usable.
constexpr std::int64_t kMpeg2NoTime = std::int64_t(0x8000000000000000ULL);

// Parser states of mpeg2_parse.
enum : int {
  // The numbers must stay libmpeg2's, because shimParse returns the library's state unchanged.
  kMpeg2StateBuffer = 0,
  kMpeg2StateSequence = 1,
  kMpeg2StateGop = 3,
  kMpeg2StatePicture = 4,
  kMpeg2StateSlice = 7,
  kMpeg2StateEnd = 8,
  kMpeg2StateInvalid = 9,
  kMpeg2StateInvalidEnd = 10,
};

// Picture and sequence flags.
constexpr std::uint32_t kMpeg2PicCodingMask = 7, kMpeg2PicTopFieldFirst = 0x08, kMpeg2PicProgressive = 0x10,
                        kMpeg2PicSkip = 0x40, kMpeg2PicRepeatFirstField = 0x100;
// For the sequence's flags only: in a picture's flags the same bit is part of kMpeg2PicCodingMask.
constexpr std::uint32_t kMpeg2SeqProgressive = 0x04;

struct TMpeg2Decoder;  // opaque
extern "C" {
using Tmpeg2_set_accel = void (*)(std::uint32_t accel);
using Tmpeg2_init = TMpeg2Decoder* (*)();
using Tmpeg2_info = const TMpeg2Info* (*)(TMpeg2Decoder*);
using Tmpeg2_buffer = void (*)(TMpeg2Decoder*, std::uint8_t* start, std::uint8_t* end);
using Tmpeg2_parse = int (*)(TMpeg2Decoder*);
using Tmpeg2_close = void (*)(TMpeg2Decoder*);
using Tmpeg2_set_rtStart = void (*)(TMpeg2Decoder*, std::int64_t);
using Tmpeg2_accel = std::uint32_t (*)(std::uint32_t);
using Tmpeg2_reset = void (*)(TMpeg2Decoder*, int fullReset);
}
