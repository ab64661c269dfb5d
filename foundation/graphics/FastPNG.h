#pragma once
// Compact PNG reader: chunks as objects, CRC-checked, decoded into a bottom-up DIB plus an alpha array.
#include "foundation/graphics/DibTypes.h"
#include "foundation/graphics/GraphicErrors.h"
#include "platform/vcl/Stream.h"
#include <QString>
#include <array>
#include <memory>
#include <vector>

enum TInterlaceMethod { imNone, imAdam7 };

class TFastPNG;
class TChunkIHDR;

class TChunk {
 public:
  explicit TChunk(TFastPNG* owner) : fOwner(owner) {}
  virtual ~TChunk() = default;
  // The class-level name: the class name without its "TChunk" prefix; empty for the plain chunk.
  virtual QString ClassChunkName() const { return {}; }
  // Reads Size data bytes and the CRC; true when the CRC matches.
  virtual bool LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size);

  int Index() const;
  TChunkIHDR* Header() const;
  const std::uint8_t* Data() const { return fData.data(); }
  std::uint32_t DataSize() const { return fDataSize; }
  TFastPNG* Owner() const { return fOwner; }
  QString Name() const { return QString::fromLatin1(fName, 4); }

 protected:
  std::vector<std::uint8_t> fData;  // one byte longer than the data
  std::uint32_t fDataSize = 0;
  TFastPNG* fOwner;
  char fName[4] = {};
  friend class TFastPNG;
};

struct TIHDRData {
  std::uint32_t Width = 0, Height = 0;
  std::uint8_t BitDepth = 0, ColorType = 0, CompressionMethod = 0, FilterMethod = 0, InterlaceMethod = 0;
};

class TChunkIHDR : public TChunk {
 public:
  using TChunk::TChunk;
  QString ClassChunkName() const override { return QStringLiteral("IHDR"); }
  bool LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) override;

  bool HasPalette = false;
  TMAXBITMAPINFO BitmapInfo;
  std::vector<std::uint8_t> ExtraImageData;  // low bytes of 16-bit samples, laid out like ImageData
  std::vector<std::uint8_t> ImageData;       // bottom-up rows of BytesPerRow bytes
  std::vector<std::uint8_t> ImageAlpha;      // width x height, top row first (colour types 4 and 6)
  TIHDRData IHDRData;
  std::int32_t BytesPerRow = 0;

  int BitsPerPixel() const { return BitmapInfo.bmiHeader.biBitCount; }
  // Sets the first `count` colour-table entries (the picture's palette).
  void SetPalette(const RGBQUAD* entries, int count);
  void MakeGreyPalette();
};

class TChunkIDAT : public TChunk {
 public:
  using TChunk::TChunk;
  QString ClassChunkName() const override { return QStringLiteral("IDAT"); }
  bool LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) override;

 private:
  void StoreRow(const std::uint8_t* row, std::uint32_t count, std::uint32_t y, std::uint32_t x0, std::uint32_t dx);

  TChunkIHDR* FHeader = nullptr;
  std::uint32_t ImageWidth = 0, ImageHeight = 0;
  std::uint32_t Row_Bytes = 0;
  std::uint32_t Offset = 1;
  std::vector<std::uint8_t> Row_Buffer[2];
  int RowUsed = 0;
};

class TChunkIEND : public TChunk {
 public:
  using TChunk::TChunk;
  QString ClassChunkName() const override { return QStringLiteral("IEND"); }
};

class TChunkPLTE : public TChunk {
 public:
  using TChunk::TChunk;
  QString ClassChunkName() const override { return QStringLiteral("PLTE"); }
  bool LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) override;
  // Raises "PNG is invalid" for an index not below the entry count.
  RGBQUAD GetPaletteItem(int index) const;
  int Count() const { return fCount; }

 private:
  int fCount = 0;
  RGBQUAD fEntries[256] = {};
};

class TChunkgAMA : public TChunk {
 public:
  using TChunk::TChunk;
  QString ClassChunkName() const override { return QStringLiteral("gAMA"); }
  bool LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) override;
  std::uint32_t Gamma() const;
};

class TChunktRNS : public TChunk {
 public:
  using TChunk::TChunk;
  QString ClassChunkName() const override { return QStringLiteral("tRNS"); }
  bool LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) override;
  // As a colour value 0x00BBGGRR; 0 when there is none.
  std::uint32_t TransparentColor() const;

  bool fBitTransparency = false;
  std::array<std::uint8_t, 256> PaletteValues{};
};

class TPNGList {
 public:
  std::uint32_t Count() const { return std::uint32_t(FItems.size()); }
  TChunk* GetItem(std::uint32_t index) const { return index < FItems.size() ? FItems[index].get() : nullptr; }
  template <class T>
  T* ItemFromClass() const {
    for (auto& item : FItems)
      if (auto* t = dynamic_cast<T*>(item.get())) return t;
    return nullptr;
  }
  int IndexOf(const TChunk* chunk) const;
  void Add(std::unique_ptr<TChunk> chunk) { FItems.push_back(std::move(chunk)); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TChunk>> FItems;
};

class TFastPNG {
 public:
  TFastPNG() = default;
  virtual ~TFastPNG() = default;
  virtual void LoadFromStream(TStream& stream);
  virtual void LoadFromFile(const QString& fileName);

  // The IHDR chunk when it is the first chunk, else nil.
  TChunkIHDR* Header() const;
  const TPNGList& Chunks() const { return FChunkList; }
  TInterlaceMethod InterlaceMethod() const { return FInterlaceMethod; }

  std::array<std::uint8_t, 256> GammaTable{};
  std::array<std::uint8_t, 256> InverseGamma{};

 private:
  friend class TChunkIDAT;
  TPNGList FChunkList;
  TInterlaceMethod FInterlaceMethod = imNone;
  bool FIDATDecoded = false;
};

[[noreturn]] void RaisePNGInvalid();
