#pragma once
// The raw AC-3, E-AC-3 and DTS source: a file that starts with a frame, delivered in runs of
// frames on one seekable pin, as plain audio or in the DVD forms (MPEG-2 PES, DVD pack).
#include <QString>
#include <memory>
#include "pipeline/dshowutil/FileSourceFilter.h"
#include "pipeline/dshowutil/SeekingStream.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/vcl/Stream.h"
#include "sources/ac3dts/Ac3DtsFormat.h"

class TAC3DTSSource;

class TAC3DTSStreamPin : public TBCSeekingStream {
 public:
  explicit TAC3DTSStreamPin(TAC3DTSSource* pms);
  ~TAC3DTSStreamPin() override;

  // Opens the file for shared reading and reads its first frame header.
  virtual bool Load(const QString& FileName);
  bool ParseHeader();

  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT FillBuffer(IMediaSample* pSamp) override;
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadStartPlay() override;
  HRESULT ChangeStart() override;
  HRESULT ChangeStop() override;
  HRESULT ChangeRate() override;

  std::unique_ptr<TStream> FStream;
  std::int64_t FnFileOffset = 0;
  TAc3DtsFormat FFormat;
  std::int64_t FSampleTime = 0;
  std::int64_t FPosition = 0;
  bool FDiscontinuity = false;
  bool FFlushing = false;

 protected:
  // Sets the duration from the stream's size past the first frame.
  void SetDurationFromSize();
  void Restart();
};

class TAC3DTSSource : public TBCFileSource {
 public:
  TAC3DTSSource(const QString& pName, REFCLSID clsid);
  explicit TAC3DTSSource(const QString& pName);

 protected:
  bool LoadFile(const QString& FileName) override;
  TAC3DTSStreamPin* FOutput = nullptr;  // owned through the source's pin list
};

// Installs the raw and the WAVE sources in the source chain, the parser and the AVI-to-DVD
// transform in the filter factory.
void RegisterAc3DtsSources();
