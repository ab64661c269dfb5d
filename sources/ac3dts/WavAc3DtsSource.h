#pragma once
// DTS carried in a WAVE file: a source given a file name, or a parser behind an asynchronous
// reader. The first frames are found by scanning the data; one frame is one sample.
#include <memory>
#include "codecs/audio/LibDTSCodecAudio.h"
#include "sources/ac3dts/Ac3DtsSource.h"

class TWavAC3DTSSource;

class TWavAC3DTSStreamOutput : public TAC3DTSStreamPin {
 public:
  explicit TWavAC3DTSStreamOutput(TAC3DTSSource* pms);
  ~TWavAC3DTSStreamOutput() override;
  bool Load(const QString& FileName) override;
  // Takes the stream over; false when its first MiB holds no five DTS frames.
  bool LoadFormStream(std::unique_ptr<TStream> Stream);

 private:
  std::unique_ptr<TLibDTSCodecAudio> FMLib;
  dca_state_s* FDtsState = nullptr;
};

class TWavAC3DTSStreamInput : public TBCBasePin {
 public:
  TWavAC3DTSStreamInput(TWavAC3DTSSource* filter, TBCCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;
  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }
  HRESULT GetAsyncReader(IAsyncReader** ppAsyncReader);
  IAsyncReader* FpAsyncReader = nullptr;

 private:
  TWavAC3DTSSource* FOwner;
};

class TWavAC3DTSSource : public TAC3DTSSource {
 public:
  explicit TWavAC3DTSSource(const QString& pName);
  ~TWavAC3DTSSource() override;
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;

  // The parser's output, made when the input connects and freed when it breaks.
  TWavAC3DTSStreamOutput* MakeOutput();
  void DropOutput();

 protected:
  bool LoadFile(const QString& FileName) override;

 private:
  std::unique_ptr<TWavAC3DTSStreamInput> FInput;
};
