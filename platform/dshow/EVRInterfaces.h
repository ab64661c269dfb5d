/*
 * Lets a host give the Enhanced Video Renderer its own mixer or presenter and trade types, samples
 * and clock changes with it. The renderer hands a presenter its services through
 * IMFTopologyServiceLookupClient, then steers it with clock notifications and ProcessMessage. The
 * presenter settles an output type with the mixer's IMFTransform and pulls mixed frames into
 * samples with ProcessOutput. Media types and samples are both attribute stores, so a format
 * travels as GUID-keyed values. The iid in an interface names it for QueryInterface, and a derived
 * interface's iid hides the one it inherits.
 */
#pragma once
// The Enhanced Video Renderer's presenter protocol: the renderer's display control, the custom
// presenter it is given (IMFVideoRenderer), the services the presenter looks up (the mixer as a
// transform, the event sink, the presentation clock), and the Media Foundation objects passed
// between them (attribute stores, media types, samples over surfaces). Only the methods the
// renderer, its mixer and a presenter call are declared.
#include <cstdint>
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/MixerBitmapInterfaces.h"
#include "platform/gfx/Dxva2.h"

using MFTIME = LONGLONG;
using UINT8 = std::uint8_t;
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;
// Keeps rates and aspects exact where a float would round: 30000/1001 is the 29.97 frames per
// second of NTSC. Check Denominator for zero before dividing.
struct MFRatio {
  DWORD Numerator, Denominator;
};
// Fixed-point number equal to value + fract / 65536. The fraction is unsigned and always adds, so
// value 3 with fract 0x8000 is 3.5, and value -1 with fract 0x8000 is -0.5.
struct MFOffset {
  WORD fract;
  short value;
};
// Rectangle within a frame: a fractional top-left offset and a size in whole pixels. A 1920x1088
// coded frame that shows 1080 lines has Area 1920x1080.
struct MFVideoArea {
  MFOffset OffsetX, OffsetY;
  SIZE Area;
};
// The part of a video format the renderer's mixer and presenters read.
struct MFVideoInfo {
  DWORD dwWidth, dwHeight;
  MFRatio PixelAspectRatio;
  DWORD InterlaceMode;
  MFRatio FramesPerSecond;
  DWORD NominalRange;
  MFVideoArea GeometricAperture;
};
struct MFVIDEOFORMAT {
  DWORD dwSize;
  MFVideoInfo videoInfo;
  GUID guidFormat;
};

inline constexpr GUID MR_VIDEO_RENDER_SERVICE = "{1092A86C-AB1A-459A-A336-831FBC4D11FF}"_guid;
// Passed to GetRepresentation to ask for an MFVIDEOFORMAT block instead of a DirectShow media
// type.
inline constexpr GUID FORMAT_MFVideoFormat = "{AED4AB2D-7326-43CB-9464-C879CAB9C43D}"_guid;
inline constexpr GUID MFMediaType_Video = "{73646976-0000-0010-8000-00AA00389B71}"_guid;
// Media Foundation subtypes: the Direct3D format (or FourCC) in the first word.
inline constexpr GUID MFVideoFormatOf(DWORD d3dFormat) {
  // The last three GUID parts are the fixed tail shared with DirectShow subtypes, so only the
  // first word varies: 22 gives {00000016-0000-0010-8000-00AA00389B71}.
  return GUID{d3dFormat, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
inline constexpr GUID MFVideoFormat_RGB32 = MFVideoFormatOf(22);
inline constexpr GUID MFVideoFormat_RGB24 = MFVideoFormatOf(20);
// A FourCC is stored low byte first: 0x3231564E is the bytes 4E 56 31 32, which read "NV12".
inline constexpr GUID MFVideoFormat_NV12 = MFVideoFormatOf(0x3231564E);
inline constexpr GUID MFVideoFormat_YUY2 = MFVideoFormatOf(0x32595559);
inline constexpr GUID MFVideoFormat_YV12 = MFVideoFormatOf(0x32315659);

// Attribute keys of media types.
inline constexpr GUID MF_MT_MAJOR_TYPE = "{48EBA18E-F8C9-4687-BF11-0A74C9F96A8F}"_guid;
inline constexpr GUID MF_MT_SUBTYPE = "{F7E34C9A-42E8-4714-B74B-CB29D72C35E5}"_guid;
// One UINT64 holds both sides, width in the high 32 bits and height in the low: 1920x1080 is
// 0x0000078000000438.
inline constexpr GUID MF_MT_FRAME_SIZE = "{1652C33D-D6B2-4012-B834-72030849A37D}"_guid;
// Packed like the frame size, numerator high and denominator low: 30000/1001 is
// 0x00007530000003E9.
inline constexpr GUID MF_MT_FRAME_RATE = "{C459A2E8-3D2C-4E44-B132-FEE5156C7BB0}"_guid;
inline constexpr GUID MF_MT_INTERLACE_MODE = "{E2724BB8-E676-4806-B4B2-A8D6EFB44CCD}"_guid;
// Also a packed ratio, horizontal part high; square pixels are 0x0000000100000001, not 1.
inline constexpr GUID MF_MT_PIXEL_ASPECT_RATIO = "{C6376A1E-8D0A-4027-BE45-6D9A0AD39BB6}"_guid;
inline constexpr GUID MF_MT_PAN_SCAN_ENABLED = "{4B7F6BC3-8B13-40B2-A993-ABF630B8204E}"_guid;
inline constexpr GUID MF_MT_VIDEO_NOMINAL_RANGE = "{C21B8EE5-B956-4071-8DAF-325EDF5CAB11}"_guid;
// A blob holding one MFVideoArea, so it is read with GetBlob and not with a number getter.
inline constexpr GUID MF_MT_GEOMETRIC_APERTURE = "{66758743-7E5F-400D-980A-AA8596C85696}"_guid;
// The format type and block of the DirectShow type a media type was made from.
inline constexpr GUID MF_MT_AM_FORMAT_TYPE = "{73D1072D-1870-4174-A063-29FF4FF6C11E}"_guid;
inline constexpr GUID MF_MT_USER_DATA = "{B6BC765F-4C3B-40A4-BD51-2535B66FE09D}"_guid;
constexpr UINT32 MFVideoInterlace_Progressive = 2;
constexpr UINT32 MFNominalRange_0_255 = 1;

// These codes have the top bit set, so as an HRESULT they are negative and FAILED() catches them.
// Several are ordinary answers in the type and frame loops and must be told apart from real
// errors.
constexpr HRESULT MF_E_INVALIDREQUEST = MakeHResult(0xC00D36B2);
constexpr HRESULT MF_E_INVALIDMEDIATYPE = MakeHResult(0xC00D36B4);
constexpr HRESULT MF_E_NOTACCEPTING = MakeHResult(0xC00D36B5);
constexpr HRESULT MF_E_NO_MORE_TYPES = MakeHResult(0xC00D36B9);
constexpr HRESULT MF_E_ATTRIBUTENOTFOUND = MakeHResult(0xC00D36E6);
constexpr HRESULT MF_E_INVALIDTYPE = MakeHResult(0xC00D36BD);
constexpr HRESULT MF_E_NO_SAMPLE_TIMESTAMP = MakeHResult(0xC00D36C5);
constexpr HRESULT MF_E_NO_SAMPLE_DURATION = MakeHResult(0xC00D36C6);
constexpr HRESULT MF_E_UNSUPPORTED_REPRESENTATION = MakeHResult(0xC00D36B7);
// The Win32 error 122 (0x7A) wrapped as an HRESULT; GetBlob answers with it when bufSize is too
// small for the value.
constexpr HRESULT E_NOT_SUFFICIENT_BUFFER = MakeHResult(0x8007007A);
constexpr HRESULT MF_E_SHUTDOWN = MakeHResult(0xC00D3E85);
constexpr HRESULT MF_E_UNSUPPORTED_RATE = MakeHResult(0xC00D3E8F);
constexpr HRESULT MF_E_INVALIDSTREAMNUMBER = MakeHResult(0xC00D36B3);
constexpr HRESULT MF_E_TRANSFORM_TYPE_NOT_SET = MakeHResult(0xC00D6D60);
constexpr HRESULT MF_E_TRANSFORM_NEED_MORE_INPUT = MakeHResult(0xC00D6D72);

// A store of keyed values (numbers, GUIDs, blobs).
struct IMFAttributes : IUnknown {
  static constexpr GUID iid = "{2CD2D921-C447-44A7-A13C-4ADABFC247E3}"_guid;
  // Getters are typed: an absent key gives MF_E_ATTRIBUTENOTFOUND, and a key stored as another
  // type gives MF_E_INVALIDTYPE with no conversion. Optional attributes therefore need a default
  // at the caller.
  virtual HRESULT GetUINT32(REFGUID key, UINT32* value) = 0;
  virtual HRESULT GetUINT64(REFGUID key, UINT64* value) = 0;
  virtual HRESULT GetGUID(REFGUID key, GUID* value) = 0;
  // Ask for the size first, allocate that many bytes, then call GetBlob with the same key.
  virtual HRESULT GetBlobSize(REFGUID key, UINT32* size) = 0;
  virtual HRESULT GetBlob(REFGUID key, UINT8* buf, UINT32 bufSize, UINT32* blobSize) = 0;
  virtual HRESULT SetUINT32(REFGUID key, UINT32 value) = 0;
  virtual HRESULT SetUINT64(REFGUID key, UINT64 value) = 0;
  virtual HRESULT SetGUID(REFGUID key, REFGUID value) = 0;
  virtual HRESULT SetBlob(REFGUID key, const UINT8* buf, UINT32 bufSize) = 0;
  virtual HRESULT DeleteItem(REFGUID key) = 0;
  virtual HRESULT GetCount(UINT32* items) = 0;
  virtual HRESULT CopyAllItems(IMFAttributes* dest) = 0;
};

struct IMFMediaType : IMFAttributes {
  using BaseInterface = IMFAttributes;
  static constexpr GUID iid = "{44AE0FA8-EA31-4109-8D2E-4CAE4997C555}"_guid;
  virtual HRESULT GetMajorType(GUID* guidMajorType) = 0;
  // Returns S_FALSE when the types differ in part, which SUCCEEDED() also accepts; compare with
  // S_OK or read the flags.
  virtual HRESULT IsEqual(IMFMediaType* type, DWORD* flags) = 0;
  // FORMAT_VideoInfo, FORMAT_VideoInfo2 (an AM_MEDIA_TYPE) or FORMAT_MFVideoFormat.
  virtual HRESULT GetRepresentation(GUID guidRepresentation, void** representation) = 0;
  // Must be given the same GUID that GetRepresentation was called with, since that tells how the
  // block was built and has to be freed.
  virtual HRESULT FreeRepresentation(GUID guidRepresentation, void* representation) = 0;
};

// Adds no methods to IMFMediaType here; it differs by its iid, and is the type a presenter reports
// from GetCurrentMediaType.
struct IMFVideoMediaType : IMFMediaType {
  using BaseInterface = IMFMediaType;
  static constexpr GUID iid = "{B99F381F-A8F9-47A2-A5AF-CA3A225A3890}"_guid;
};

struct IMFMediaBuffer : IUnknown {
  static constexpr GUID iid = "{045FA593-8799-42B8-BC8D-8968C6453507}"_guid;
  // The pointer is valid only until Unlock, so pair each successful Lock with one Unlock. After
  // writing, call SetCurrentLength, because readers go by the current length and not by the
  // maximum.
  virtual HRESULT Lock(BYTE** buffer, DWORD* maxLength, DWORD* currentLength) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetCurrentLength(DWORD* length) = 0;
  virtual HRESULT SetCurrentLength(DWORD length) = 0;
  virtual HRESULT GetMaxLength(DWORD* maxLength) = 0;
};

struct IMFSample : IMFAttributes {
  using BaseInterface = IMFAttributes;
  static constexpr GUID iid = "{C40A00F2-B93A-4D80-AE8C-5A1C634F58E4}"_guid;
  // Times and durations are in 100 ns units: 400000 is one frame at 25 frames per second. A sample
  // may carry no time, which is reported as an error and not as zero.
  virtual HRESULT GetSampleTime(LONGLONG* time) = 0;
  virtual HRESULT SetSampleTime(LONGLONG time) = 0;
  virtual HRESULT GetSampleDuration(LONGLONG* duration) = 0;
  virtual HRESULT SetSampleDuration(LONGLONG duration) = 0;
  virtual HRESULT GetBufferCount(DWORD* count) = 0;
  // The buffer comes back with a reference the caller must release.
  virtual HRESULT GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) = 0;
  virtual HRESULT AddBuffer(IMFMediaBuffer* buffer) = 0;
  virtual HRESULT RemoveAllBuffers() = 0;
};

// Makes SetInputType or SetOutputType only check the type; the current type stays as it was.
constexpr DWORD MFT_SET_TYPE_TEST_ONLY = 1;
constexpr DWORD MFT_OUTPUT_STATUS_SAMPLE_READY = 1;
constexpr DWORD MFT_MESSAGE_COMMAND_FLUSH = 0;

// One entry per output stream for ProcessOutput. With the renderer's mixer the caller supplies
// pSample, over the surface to draw into. If pEvents comes back set, the caller has to release it.
struct MFT_OUTPUT_DATA_BUFFER {
  DWORD dwStreamID;
  IMFSample* pSample;
  DWORD dwStatus;
  void* pEvents;
};

// The mixer as a transform: one input and one output stream.
struct IMFTransform : IUnknown {
  static constexpr GUID iid = "{BF94C121-5B05-4E6F-8000-BA598961414D}"_guid;
  // Call with typeIndex 0, 1, 2 and so on until MF_E_NO_MORE_TYPES. The list depends on the input
  // type, so without one the answer is MF_E_TRANSFORM_TYPE_NOT_SET.
  virtual HRESULT GetOutputAvailableType(DWORD streamID, DWORD typeIndex, IMFMediaType** type) = 0;
  virtual HRESULT SetInputType(DWORD streamID, IMFMediaType* type, DWORD flags) = 0;
  virtual HRESULT SetOutputType(DWORD streamID, IMFMediaType* type, DWORD flags) = 0;
  virtual HRESULT GetOutputCurrentType(DWORD streamID, IMFMediaType** type) = 0;
  virtual HRESULT GetOutputStatus(DWORD* flags) = 0;
  virtual HRESULT ProcessMessage(DWORD message, ULONG_PTR param) = 0;
  virtual HRESULT ProcessInput(DWORD streamID, IMFSample* sample, DWORD flags) = 0;
  // MF_E_TRANSFORM_NEED_MORE_INPUT ends a drain loop normally: no frame is ready until the next
  // ProcessInput.
  virtual HRESULT ProcessOutput(DWORD flags, DWORD outputBufferCount, MFT_OUTPUT_DATA_BUFFER* outputSamples,
                                DWORD* status) = 0;
};

// Values run on from 0, so RUNNING is 1, STOPPED 2 and PAUSED 3; these differ in order from
// DirectShow's FILTER_STATE.
enum MFCLOCK_STATE : DWORD { MFCLOCK_STATE_INVALID = 0, MFCLOCK_STATE_RUNNING, MFCLOCK_STATE_STOPPED, MFCLOCK_STATE_PAUSED };

struct IMFClock : IUnknown {
  static constexpr GUID iid = "{2EB1E945-18B8-4139-9B1A-D5D584818530}"_guid;
  // The presentation time and the system time (100 ns) read together.
  virtual HRESULT GetCorrelatedTime(DWORD reserved, LONGLONG* clockTime, MFTIME* systemTime) = 0;
  virtual HRESULT GetState(DWORD reserved, MFCLOCK_STATE* state) = 0;
};

// Clock changes as told to a listener. systemTime is when the change happened, and
// clockStartOffset is the presentation time playback starts from.
struct IMFClockStateSink : IUnknown {
  static constexpr GUID iid = "{F6696E82-74F7-4F3D-A178-8A5E09C3659F}"_guid;
  virtual HRESULT OnClockStart(MFTIME systemTime, LONGLONG clockStartOffset) = 0;
  virtual HRESULT OnClockStop(MFTIME systemTime) = 0;
  virtual HRESULT OnClockPause(MFTIME systemTime) = 0;
  virtual HRESULT OnClockRestart(MFTIME systemTime) = 0;
  virtual HRESULT OnClockSetRate(MFTIME systemTime, float rate) = 0;
};

// Orders from the renderer to its presenter. INVALIDATEMEDIATYPE calls for a new output type to be
// agreed with the mixer, and PROCESSINPUTNOTIFY says the mixer has input, so the presenter should
// try ProcessOutput. param matters for STEP, where it is the number of frames to step.
enum MFVP_MESSAGE_TYPE : DWORD {
  MFVP_MESSAGE_FLUSH = 0,
  MFVP_MESSAGE_INVALIDATEMEDIATYPE = 1,
  MFVP_MESSAGE_PROCESSINPUTNOTIFY = 2,
  MFVP_MESSAGE_BEGINSTREAMING = 3,
  MFVP_MESSAGE_ENDSTREAMING = 4,
  MFVP_MESSAGE_ENDOFSTREAM = 5,
  MFVP_MESSAGE_STEP = 6,
  MFVP_MESSAGE_CANCELSTEP = 7,
};

// A presenter is also a clock sink, so one object gets both the streaming messages and the clock
// changes that decide when frames are shown.
struct IMFVideoPresenter : IMFClockStateSink {
  using BaseInterface = IMFClockStateSink;
  static constexpr GUID iid = "{29AFF080-182A-4A5D-AF3B-448F3A6346CB}"_guid;
  virtual HRESULT ProcessMessage(MFVP_MESSAGE_TYPE message, ULONG_PTR param) = 0;
  virtual HRESULT GetCurrentMediaType(IMFVideoMediaType** mediaType) = 0;
};

// Call InitializeRenderer right after creating the renderer, before its pins are connected or its
// services requested.
struct IMFVideoRenderer : IUnknown {
  static constexpr GUID iid = "{DFDFD197-A9CA-43D8-B341-6AF3503792CD}"_guid;
  // A null mixer keeps the renderer's own; a null presenter its own drawing.
  virtual HRESULT InitializeRenderer(IMFTransform* videoMixer, IMFVideoPresenter* videoPresenter) = 0;
};

constexpr DWORD MF_SERVICE_LOOKUP_GLOBAL = 5;

struct IMFTopologyServiceLookup : IUnknown {
  static constexpr GUID iid = "{FA993889-4383-415A-A930-DD472A8CF6F7}"_guid;
  // nObjects goes in as the room in objects and comes out as the number returned. The pointers
  // returned are references the caller owns.
  virtual HRESULT LookupService(DWORD type, DWORD index, REFGUID service, REFIID riid, void** objects,
                                DWORD* nObjects) = 0;
};

struct IMFTopologyServiceLookupClient : IUnknown {
  static constexpr GUID iid = "{FA99388A-4383-415A-A930-DD472A8CF6F7}"_guid;
  // The lookup object may be used only during this call; fetch the needed services here and keep
  // those instead.
  virtual HRESULT InitServicePointers(IMFTopologyServiceLookup* lookup) = 0;
  // Drop everything obtained in InitServicePointers here; kept references to the renderer's
  // objects would form a cycle and keep them alive.
  virtual HRESULT ReleaseServicePointers() = 0;
};

// Mixer and presenter must report the same device id or the renderer refuses the pair; for
// Direct3D 9 it is IID_IDirect3DDevice9.
struct IMFVideoDeviceID : IUnknown {
  static constexpr GUID iid = "{A38D9567-5A9C-4F3C-B293-8EB415B279BA}"_guid;
  virtual HRESULT GetDeviceID(IID* deviceID) = 0;
};

enum MFRATE_DIRECTION : DWORD { MFRATE_FORWARD = 0, MFRATE_REVERSE = 1 };

struct IMFRateSupport : IUnknown {
  static constexpr GUID iid = "{0A9CCDBC-D797-4563-9667-94EC5D79292D}"_guid;
  virtual HRESULT GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) = 0;
  virtual HRESULT GetFastestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) = 0;
  // There is no direction argument: the sign of rate carries it, so -2.0 asks for double speed in
  // reverse.
  virtual HRESULT IsRateSupported(BOOL thin, float rate, float* nearestSupportedRate) = 0;
};

struct IQualProp : IUnknown {
  static constexpr GUID iid = "{1BD0ECB0-F8E2-11CE-AAC6-0020AF0B99A3}"_guid;
  virtual HRESULT get_FramesDroppedInRenderer(int* frames) = 0;
  virtual HRESULT get_FramesDrawn(int* framesDrawn) = 0;
  // Frames per hundred seconds, so 2997 means 29.97 frames per second.
  virtual HRESULT get_AvgFrameRate(int* avgFrameRate) = 0;
  virtual HRESULT get_Jitter(int* jitter) = 0;
  virtual HRESULT get_AvgSyncOffset(int* avg) = 0;
  virtual HRESULT get_DevSyncOffset(int* dev) = 0;
};

struct IMFAsyncResult;
struct IMFAsyncCallback : IUnknown {
  static constexpr GUID iid = "{A27003CF-2354-4F2A-8D6A-AB7CFF15437E}"_guid;
  // May return E_NOTIMPL, which makes Media Foundation use its default queue and flags.
  virtual HRESULT GetParameters(DWORD* flags, DWORD* queue) = 0;
  virtual HRESULT Invoke(IMFAsyncResult* asyncResult) = 0;
};

enum MFVideoAspectRatioMode : DWORD { MFVideoARMode_None = 0, MFVideoARMode_PreservePicture = 1 };

struct IMFVideoDisplayControl : IUnknown {
  static constexpr GUID iid = "{A490B1E4-AB84-4D31-A1B2-181E03B1077A}"_guid;
  virtual HRESULT GetNativeVideoSize(SIZE* videoSize, SIZE* aspectRatioSize) = 0;
  virtual HRESULT GetIdealVideoSize(SIZE* minSize, SIZE* maxSize) = 0;
  // source is in fractions of the frame from 0 to 1, destination in pixels of the video window's
  // client area: source {0, 0, 0.5, 1} shows the left half.
  virtual HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination) = 0;
  virtual HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
  virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
  virtual HRESULT SetVideoWindow(HWND hwndVideo) = 0;
  virtual HRESULT GetVideoWindow(HWND* hwndVideo) = 0;
  virtual HRESULT RepaintVideo() = 0;
  // Set header->biSize before the call. The bits are task-allocated, and the caller frees them
  // with CoTaskMemFree.
  virtual HRESULT GetCurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize, LONGLONG* timeStamp) = 0;
  virtual HRESULT SetBorderColor(COLORREF clr) = 0;
  virtual HRESULT GetBorderColor(COLORREF* clr) = 0;
  virtual HRESULT SetRenderingPrefs(DWORD flags) = 0;
  virtual HRESULT GetRenderingPrefs(DWORD* flags) = 0;
  virtual HRESULT SetFullscreen(BOOL fullscreen) = 0;
  virtual HRESULT GetFullscreen(BOOL* fullscreen) = 0;
};

// The Direct3D 9 device's interface id, which a presenter names as its device.
inline constexpr GUID IID_IDirect3DDevice9 = "{D0223B96-BF7A-43FD-92BD-A43B0D82B9EB}"_guid;

// Event codes a presenter sends through the renderer's sink.
constexpr LONG EC_PROCESSING_LATENCY = 0x21;
