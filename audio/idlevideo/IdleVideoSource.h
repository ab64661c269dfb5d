#pragma once
// The idle-video source: one RGB32 pin that shows, while there is no video, a media-player
// visualisation of the sound being played, random shapes, black, or a slide show of pictures
// with transitions and a tag overlay. The audio transform feeds it the sound it processes.
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>
#include "audio/transform/AudioChainHost.h"
#include "foundation/graphics/FastDIB.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/BCSync.h"

class TVideoSource;

class TVideoSourceStream : public TBCSourceStream {
 public:
  TVideoSourceStream(TVideoSource* owner, HRESULT* phr);

  HRESULT GetMediaType(TBCMediaType* pmt) override;
  using TBCSourceStream::GetMediaType;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override { return RequestMediaType(pmt); }
  HRESULT RequestMediaType(const AM_MEDIA_TYPE* pmt);
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT Active() override;
  void OnBeforeDeliveryBuffer() override;

  // A dynamic format change to w × h (see the class comment of TVideoSource).
  HRESULT ResizeOutput(int w, int h);
  // The picture that is sent, sized from the idle picture (aSetSize: also the output size).
  void PrepareBackImage(bool aSetSize);
  void LoadOption();
  // A picture of its own (top row first) becomes the one sent, under the source's lock.
  void StorePicture(const std::uint32_t* pixels, int width, int height);

  std::atomic<bool> FFirstThreadStart{false};
  bool FChangedVisSize = false;
  int FBackWidth = 0, FBackHeight = 0;
  TBCMediaType FMediaType;
  int FOutWidth = 640, FOutHeight = 480, FSignHeight = 480;
  TFastDIB FBackDIB;
  bool FUseBkgrndSize = true;
  int FBackFrameRate = 30;

 private:
  TVideoSource* FOwner;
};

class TVideoSource : public TBCSource, public IAudioSoundConsumer {
 public:
  // PicList: the pictures to show as the main content (nullptr: the medium's folder and the
  // user's picture folders as the slide show's list). A list without any picture fails (phr).
  TVideoSource(const QString& name, bool aSetImage, bool aSetSize, bool aVisual, const QStringList* PicList = nullptr,
               HRESULT* phr = nullptr);
  ~TVideoSource() override;

  // The audio transform's feed (its streaming thread): the first 1024 frames of each block.
  void UpdateSoundData(const void* pSample, int len, int bps, int nch, int srate, bool isFloat) override;
  void SelectPrevNextPic(bool IsNext);
  static bool IsPictureFileName(const QString& name);

  TVideoSourceStream* Stream() const { return FSourceStream; }
  // The streaming loop's two steps: the next picture of the list (before each buffer), and the
  // next frame drawn into the picture.
  void UpdatePicture();
  void RenderIdleFrame(TFastDIB& dib);
  bool Animating() const { return FNeedAnimation; }
  int StoredSoundBytes();
  int PictureCount() const { return int(FAlbumList.size()); }
  // The last frame drawn (a copy, under the lock).
  QImage LastFrame();

  std::atomic<bool> FStopVideo{false};
  std::atomic<bool> FVisual{true};
  std::atomic<bool> FPauseVisual{false};
  TBCAMEvent FEvent;

  // The running picture position, for ordered and chosen selection; outlives the filter.
  static int PictureIndex;

 private:
  friend class TVideoSourceStream;
  void AddFolderPictures(const QString& fileInFolder);
  // The sound window as RenderIdleFrame copied it (audio null: none stored yet).
  struct TSoundWindow {
    const std::uint8_t* audio = nullptr;
    int len = 0, bps = 0, nch = 0, srate = 0;
    bool isFloat = false;
  };
  void DrawFrame(TFastDIB& dib, const TSoundWindow& sound, std::int64_t time);
  void DrawPictureFrame(TFastDIB& dib);
  void DrawAlbumInfo(TFastDIB& dib);
  bool LoadPicture(const QString& path, TFastDIB& into);
  std::int64_t NowTime();

  std::unique_ptr<TFastDIB> FOldDIB, FNewDIB;
  TFastDIB FAlbumDIB;
  std::atomic<DWORD> FOldClock{0};
  bool FChangedAlbum = false, FNeedAnimation = false;
  std::atomic<bool> FCustomSelect{false};
  int FAnimationVal = 0, FSelectRandomEffect = 1;
  QString FOldAlbumInfo;
  QStringList FAlbumStrList;
  bool FPicSlider = false;
  int FSampleRate = 0, FSampleMul = 0, FSampleLen = 0, FSampleCh = 0, FSampleBps = 0;
  bool FSampleFloat = false;
  TBCCritSec FDataLock;   // the pictures: drawing, resizing, the last frame
  TBCCritSec FAudioLock;  // the sound copy only, so the audio thread never waits for a drawing
  std::vector<std::uint8_t> FDrawAudio;  // the streaming thread's private copy of the window
  // Three windows of 1024 frames: the read offset moves up to twice the stored audio past the
  // start in real time, and stays inside this zero-filled room.
  std::vector<std::uint8_t> FAudioBuffer;
  TVideoSourceStream* FSourceStream = nullptr;
  QStringList FAlbumList;
  std::atomic<DWORD> FAlbumOldTime{0};
};
