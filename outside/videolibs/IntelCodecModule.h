#pragma once
// "LibIntelCodec.dll": MPEG-2, H.264 and VC-1 decoding into NV12 surfaces, over FFmpeg here.
void RegisterIntelCodecModule();
