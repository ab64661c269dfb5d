#pragma once
// Picture subtitles decoded by libavcodec: Blu-ray PGS (".sup" files and streams) and DVD
// sub-pictures. Display sets are kept as packets and decoded when shown.
#include <QByteArray>
#include <memory>
#include <mutex>
#include <vector>
#include "outside/subutils/LibSubStream.h"
#include "subtitles/picture/StretchSubImage.h"

struct AVCodecContext;

class TBitmapSubStream final : public TLibSubStream {
 public:
  // codecId: an AVCodecID; header: the decoder's extradata (a DVD sub-picture index) or empty.
  TBitmapSubStream(int codecId, const QByteArray& header, const QString& language);
  ~TBitmapSubStream() override;
  bool Valid() const { return FContext != nullptr; }
  // A whole ".sup" file: its display sets become entries; false when it holds none.
  bool LoadSup(const QByteArray& file);

  int Count() const override { return int(FEntries.size()); }
  void Times(int i, std::int64_t& start, std::int64_t& stop) const override;
  QString Text(int) const override { return QString(); }
  int Kind() const override { return 2; }
  void Add(const void* data, int length, std::int64_t start, std::int64_t stop) override;

  BOOL IsAnimated(int) override { return FALSE; }
  BOOL GetPictureSize(SIZE* size) override;
  HRESULT Render(std::uint32_t* bits, int width, int height, int pitch, const RECT& videoRect, const RECT& margins,
                 std::int64_t time, double frameRate) override;

 protected:
  // An indexed stream: the model takes its index at a time as it is, and a shown picture reads
  // as a caption with text (its entries' texts are empty), so the window draws it. An opaque
  // stream's caption would read as empty, which the window takes as nothing to show.
  CLSID ClassId() const override { return CLSID_IndexedSubStreamA; }

 private:
  struct TEntry {
    std::int64_t start = 0, stop = 0;  // ms
    QByteArray packet;
    bool epochStart = true;
  };
  struct TDisplaySet {
    QByteArray bytes;
    std::int64_t start, stop;  // ms
  };
  struct TPicture {
    RECT rect{0, 0, 0, 0};
    std::vector<std::uint32_t> pixels;
  };
  // A display set: true with whether it shows anything and starts an epoch.
  static bool inspect(const QByteArray& packet, bool& shows, bool& epochStart);
  void addDisplaySet(const QByteArray& packet, std::int64_t startMs, std::int64_t stopMs);
  // Segments (type, 16-bit size, payload) into the open display set; its end segment completes
  // it into done.
  void addSegments(const std::uint8_t* p, qsizetype n, std::int64_t startMs, std::int64_t stopMs,
                   std::vector<TDisplaySet>& done);
  bool decode(int index);

  mutable std::mutex FLock;  // samples arrive on the window's thread, drawing on the caption thread
  AVCodecContext* FContext = nullptr;
  int FCodecId = 0;
  std::vector<TEntry> FEntries;  // in the order of their starts
  std::vector<std::int64_t> FEnds;  // starts of the sets that show nothing, in order
  QByteArray FPendingSet;  // the display set whose end has not come yet
  std::int64_t FPendingStart = 0, FPendingStop = 0;
  int FDecoded = -1;
  std::vector<TPicture> FPictures;
  SIZE FFrame{0, 0};
  TStretchScratch FScratch;
};
