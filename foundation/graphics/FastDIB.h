#pragma once
// The program's 32-bit bitmap: top-down B, G, R, A pixels in plain memory (stride width x 4), which a
// QImage ("the section") can wrap for drawing with Qt.
#include "foundation/graphics/DibTypes.h"
#include "foundation/graphics/GraphicErrors.h"
#include "platform/vcl/Stream.h"
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class TFastDIB {
 public:
  explicit TFastDIB(bool UsingDC = false);
  virtual ~TFastDIB();
  TFastDIB(const TFastDIB&) = delete;
  TFastDIB& operator=(const TFastDIB&) = delete;

  virtual void Clear();
  virtual void SetSize(std::int32_t width, std::int32_t height);
  virtual void LoadFromStream(TStream& stream);
  // A bitmap resource (type 2) of the program, stored without the 14-byte file header.
  virtual void LoadFromResourceName(HINSTANCE instance, const QString& name);
  virtual void LoadFromFile(const QString& fileName);
  virtual void SaveToStream(TStream& stream);
  virtual void SaveToStreamAs(TStream& stream, const QString& extension);
  virtual void SaveToFile(const QString& fileName);
  // Format 8 (device-independent bitmap) and the BMP of SaveToStream without its 14-byte file header.
  virtual void SaveToClipboardFormat(WORD& format, QByteArray& data);

  // A negative size (a caller's mistake) holds no pixels either.
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  std::uint32_t* PBits() const { return FPBits; }
  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  std::int32_t BitCount() const { return FBitCount; }
  // The section wrapping the pixels (Format_ARGB32), or nil in the plain-memory state.
  QImage* Handle() const { return FBitmap.get(); }
  bool HasDC() const { return FDC; }
  std::uint32_t TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(std::uint32_t value) { FTransparentColor = value; }
  std::int32_t Quality() const { return FQuality; }
  void SetQuality(std::int32_t value) { FQuality = value; }
  std::int32_t WidthBytes() const { return FWidth * FBitCount / 8; }
  std::int64_t Size() const { return std::int64_t(WidthBytes()) * FHeight; }
  bool HasAlpha() const { return FAlphaMap != nullptr; }
  const std::uint8_t* AlphaMap() const { return FAlphaMap.get(); }

  // Attaches a DC and gives the section to paint on with QPainter; nil when there are no pixels.
  QImage* GetCanvas();

  std::uint32_t GetPixel(int x, int y) const { return FPBits[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)]; }
  void SetPixel(int x, int y, std::uint32_t value) { FPBits[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)] = value; }
  std::uint32_t* GetScanLine(int y) const { return FPBits + std::size_t(y) * std::size_t(FWidth); }
  const std::uint32_t* GetScanLineReadOnly(int y) const { return GetScanLine(y); }

  void UpdateBitmap();
  // A bottom-up 24-bit picture of exactly this size, rows padded to 4 bytes.
  void ImportRGB24(const void* source);
  void FillRect(int x, int y, int width, int height, std::uint32_t colour);
  void Clone(TFastDIB& destination) const;
  void Blur(int radius);
  // Bicubic scaling onto the destination (its size) or into a rectangle of a painter's device.
  void Resize(TFastDIB& destination) const;
  void DrawImage(class QPainter& dc, int x, int y, int width, int height) const;
  // A copy as an opaque image: pictures from files leave the alpha byte at 0, which painters
  // onto images with alpha would take for transparency.
  QImage ToOpaqueImage() const;
  // Copies a 32-bit picture (Format_RGB32 / ARGB32); any other picture is ignored.
  void LoadFromHandle(const QImage* bitmap);

  // Allocates the alpha map when missing (zeroed); the loaders fill it.
  std::uint8_t* EnsureAlphaMap();
  // Makes sure the pixels live in a section selected into the DC.
  void AttachDC();
  // Drops the DC while keeping the section, when the object was made without one.
  void ReleaseDCIfUnused();

 private:
  void FreePixels();
  // Clears and sizes the bitmap with a section in a DC, as the loaders that draw need.
  void MakeWithDC(std::int32_t width, std::int32_t height);
  void LoadBmp(TStream& stream, const std::uint8_t* fileHeader);
  void LoadPng(TStream& stream);
  void LoadJpeg(const QByteArray& data);
  void LoadOther(const QByteArray& data);
  QByteArray EncodeBmp24();
  // False when the system has no encoder for the type; the caller then writes a BMP.
  bool SaveWithEncoder(TStream& stream, const QString& mimeType);

  std::uint32_t* FPBits = nullptr;
  bool FDC = false;
  std::unique_ptr<QImage> FBitmap;
  bool FUsingDC;
  bool FOrgUsingDC;
  std::int32_t FWidth = 0, FHeight = 0;
  std::int32_t FBitCount = 0;
  std::uint32_t FTransparentColor = 0xFFFFFF;
  std::unique_ptr<std::uint8_t[]> FAlphaMap;
  std::int32_t FQuality = 100;
};

// Drawing modes of DrawFastDIB.
constexpr int dmCopy = 0;
constexpr int dmAlphaMap = 1000;
constexpr int dmAlpha = 2000;

void DrawFastDIB(RECT clip, TFastDIB& destination, int dx, int dy, int width, int height, const TFastDIB& source,
                 int sx, int sy, int mode);
void FillDWords(std::uint32_t* destination, std::size_t count, std::uint32_t value);

// Colour keys compare blue, green and red only: Qt drawing writes an alpha byte where GDI wrote 0.
constexpr std::uint32_t ColourKeyMask = 0x00FFFFFF;

// Row kernels of the blend, exposed so that the 4-lane variant can be checked against the plain one.
void AlphaBlendRowPlain(std::uint32_t* d, const std::uint32_t* s, std::size_t count);
void AlphaBlendRowLanes(std::uint32_t* d, const std::uint32_t* s, std::size_t count);
