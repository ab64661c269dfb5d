/*
 * Sets frame and field type to 1 in the otherwise zeroed picture.
 */
#include "codecs/video/BaseVideoCodec.h"

TBaseVideoCodec::TBaseVideoCodec() {
  FPic.frame_type = 1;
  FPic.field_type = 1;
}
