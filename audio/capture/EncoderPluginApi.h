#pragma once
// The binary interface of encoder plug-ins ("enc_*.so" in the program's plug-in folder): the
// four exports and the coder object CreateAudio3 hands out, whose first virtual method encodes.
// Native types; only plug-ins built against this header are supported (the coder's virtual
// table follows the declaration order). Paths and texts are UTF-8.
class QWidget;

class AudioCoder {
 public:
  AudioCoder() = default;
  // framepos: output bytes written so far; in_used receives the input bytes taken. The output
  // bytes written (at most out_avail), negative on an error.
  virtual int Encode(int framepos, void* in, int in_avail, int* in_used, void* out, int out_avail) = 0;
  virtual ~AudioCoder() = default;
};

extern "C" {
// The type's output code, 0 after the last; its description in desc (541 bytes of room).
using TGetAudioTypes3 = unsigned int (*)(int idx, char* desc);
// srct is the code of "PCM "; *outt the type's output code.
using TCreateAudio3 = AudioCoder* (*)(int nch, int srate, int bps, unsigned int srct, unsigned int* outt, const char* configfile);
// A child window of parent with the type's settings (null for none).
using TConfigAudio3 = QWidget* (*)(QWidget* parent, void* hinst, unsigned int outt, const char* configfile);
// Completes the closed output file.
using TFinishAudio3 = void (*)(const char* filename, AudioCoder* coder);
}

constexpr unsigned int MakeAudioTypeCode(const char (&text)[5]) {
  return unsigned(static_cast<unsigned char>(text[0])) | unsigned(static_cast<unsigned char>(text[1])) << 8 |
         unsigned(static_cast<unsigned char>(text[2])) << 16 | unsigned(static_cast<unsigned char>(text[3])) << 24;
}
inline constexpr unsigned int AudioTypePcm = MakeAudioTypeCode("PCM ");
