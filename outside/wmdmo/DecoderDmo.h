#pragma once
// The input side the decoder media objects share: one input buffer at a time, kept until
// ProcessOutput has taken all that is made of it; Discontinuity asks for what the decoder holds.
#include <vector>
#include "codecs/video/CodecDecodeParam.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/DmoInterfaces.h"

class TDecoderDmo : public TComObject<TBCUnknown, IMediaObject> {
 public:
  explicit TDecoderDmo(const QString& name) : TComObject(name) {}

  HRESULT ProcessInput(DWORD stream, IMediaBuffer* buffer, DWORD, REFERENCE_TIME, REFERENCE_TIME) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!buffer) return E_POINTER;
    if (!TypesSet()) return DMO_E_TYPE_NOT_SET;
    if (FHolding) return DMO_E_NOTACCEPTING;
    BYTE* data = nullptr;
    DWORD length = 0;
    if (FAILED(buffer->GetBufferAndLength(&data, &length)) || !data || length == 0) return S_FALSE;
    FInput.assign(data, data + length);
    FHolding = true;
    return S_OK;
  }
  HRESULT GetInputStatus(DWORD stream, DWORD* flags) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!flags) return E_POINTER;
    *flags = FHolding ? 0 : DMO_INPUT_STATUSF_ACCEPT_DATA;
    return S_OK;
  }
  HRESULT Discontinuity(DWORD stream) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!TypesSet()) return DMO_E_TYPE_NOT_SET;
    FDraining = FHolding = true;
    return S_OK;
  }

 protected:
  virtual bool TypesSet() const = 0;
  bool Holding() const { return FHolding; }
  bool Draining() const { return FDraining; }
  // The decode call for what is held: the kept input or a drain. OutputDone follows the call.
  TCodecDecodeParam HeldInput() const {
    TCodecDecodeParam p{};
    p.nSize = sizeof p;
    p.pSource = FInput.empty() ? nullptr : FInput.data();
    p.cSource = std::uint32_t(FInput.size());
    p.rtStart = p.rtStop = kNoTime;
    if (FDraining) p.vReserved[0] = kCodecDecodeDrain;
    return p;
  }
  // After the decode call: the input went to the decoder once; with more to come the object goes
  // on holding, else it takes input again.
  void OutputDone(bool more) {
    FInput.clear();
    if (!more) FHolding = FDraining = false;
  }

 private:
  bool FHolding = false;
  bool FDraining = false;
  std::vector<BYTE> FInput;
};
