#pragma once
// How MPEG-1/2 pictures leave their decoders: woven as coded, blended, or with one field's lines
// interpolated ("bob"). The MPEG-2 library's wrapper and the general library's wrapper show the
// fields the same way.
#include <atomic>
#include <cstddef>
#include <cstdint>

struct TAVPicture;

// The MPEG-2 deinterlacing entry chosen by the decoder filter's stream selection ("Auto Detect",
// "Weave", "Blended", "Bob"), also set from "lm2Deinterlace"; process-wide.
inline std::atomic<int> Mpeg2DeinterlaceMode{0};

enum TMpeg2Fields : int { kFieldsWeave = 0, kFieldsBlend = 1, kFieldsBob = 2 };

// The chosen entry's mode; automatically, weave for progressive pictures and blend otherwise.
int Mpeg2FieldsMode(bool progressive);

// Rows r + 1 := average of rows r and r + 2 for r = 0, 2, ... before row n - 2; with n even the
// last row repeats the one above.
void InterpolateLines(std::uint8_t* plane, int rowBytes, int rows, std::ptrdiff_t stride);

// One plane of a picture and where its shown form goes (both with the one stride).
struct TFieldPlane {
  const std::uint8_t* src;
  std::uint8_t* dst;
  int width, rows;
  std::ptrdiff_t stride;
};

// Writes the planes in the mode: blended, copied, or copied with the lines of the second field
// (of the first, bottom field first) interpolated from the other's.
void ShowFields(int mode, bool topFieldFirst, const TFieldPlane* planes, int count);

// The general library's MPEG-1/2 pictures shown as the MPEG-2 library's: an interlaced picture
// is blended unless the video transform deinterlaces ("DeInterlace"), and a chosen entry holds
// for every picture. The shown planes live in buffers of their own until the next picture.
class TMpeg2FieldPictures {
 public:
  TMpeg2FieldPictures() = default;
  ~TMpeg2FieldPictures();
  TMpeg2FieldPictures(const TMpeg2FieldPictures&) = delete;
  TMpeg2FieldPictures& operator=(const TMpeg2FieldPictures&) = delete;

  // fieldType as the library gives it: 0 progressive, 1 top field first, 2 bottom field first.
  // A woven picture, or one of a format this does not know, is left as it is.
  void Show(TAVPicture& pic, int width, int height, int fieldType);

 private:
  std::uint8_t* FPlanes[3] = {nullptr, nullptr, nullptr};
  std::size_t FSizes[3] = {0, 0, 0};
};
