#pragma once
// DirectSound as the renderer uses it: a device per output, streaming buffers that loop over a
// ring, their volume, pan and frequency. Each device mixes its playing buffers every 10 ms into
// one audio sink. A stretch of a buffer that nothing wrote since it last played sounds as
// silence: an underrun is a gap, never a replay of old audio.
#include <QString>
#include <functional>
#include <memory>
#include "platform/audio/AudioSink.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/FormatBlocks.h"

constexpr HRESULT DSERR_BUFFERLOST = HRESULT(0x88780096);
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_BADFORMAT = HRESULT(0x88780064);
constexpr HRESULT DSERR_NODRIVER = HRESULT(0x88780078);

constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20, DSBCAPS_CTRLPAN = 0x40, DSBCAPS_CTRLVOLUME = 0x80,
                DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr DWORD DSBPLAY_LOOPING = 1;
constexpr DWORD DSBSTATUS_PLAYING = 1, DSBSTATUS_LOOPING = 4;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr LONG DSBVOLUME_MIN = -10000, DSBVOLUME_MAX = 0, DSBPAN_LEFT = -10000, DSBPAN_RIGHT = 10000;

struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  const WAVEFORMATEX* lpwfxFormat;  // followed by its cbSize extra bytes (extensible formats)
  GUID guid3DAlgorithm;
};

struct IDirectSoundBuffer : IUnknown {
  static constexpr GUID iid = "{279AFA85-4981-11CE-A521-0020AF0BE560}"_guid;
  virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
  // The format block; written is its size in bytes.
  virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* written) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                       DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) = 0;
  virtual HRESULT Restore() = 0;
};

// What only this stand-in answers: the bytes written that the device has not played yet.
struct IZuvDirectSoundBuffer : IUnknown {
  static constexpr GUID iid = "{6C0C3A51-7E0B-4B6F-9B37-1E8E2E4D5A10}"_guid;
  virtual DWORD UnplayedBytes() = 0;
  // How long a sample the mixer takes now waits to be heard: a volume set now is heard that much later.
  virtual DWORD MixLatencyMs() = 0;
};

struct IDirectSound : IUnknown {
  static constexpr GUID iid = "{279AFA83-4981-11CE-A521-0020AF0BE560}"_guid;
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};

// The device: GUID_NULL (or null) the default output. The sink factory opens the sink for a
// format (null: OpenAudioSink), so tests can record what is played.
using TDirectSoundSinkFactory = std::function<std::unique_ptr<TAudioSink>(const TAudioFormat&)>;
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, IUnknown* outer);
// The factory every device created afterwards uses (null restores the default).
void SetDirectSoundSinkFactory(TDirectSoundSinkFactory factory);

// The outputs: the default one first with GUID_NULL, then one per sink kind by name.
using TDSEnumCallback = std::function<bool(const GUID* guid, const QString& description, const QString& module)>;
HRESULT DirectSoundEnumerate(const TDSEnumCallback& callback);

// Gain of a DirectSound volume (hundredths of a decibel) and the pan law: the side away from
// the pan is attenuated by its value.
float DirectSoundGain(LONG volume);
void DirectSoundPanGains(LONG pan, float* left, float* right);
