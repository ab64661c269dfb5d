#pragma once
// Private interfaces the program's filters exchange in-process (native calls, no marshalling),
// and the chapter bag the splitter offers. Implemented elsewhere; declared once here.
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include <QString>
#include <cstdint>

struct Tdemuxer;
struct Tdemux_packet;

// The splitter's second reading position, for preview pictures: ThumbnailTime positions it (100
// ns), false when the format cannot be read twice; ThumbnailPacket gives the next video packet
// (the splitter's, valid until the next call) or nil.
class IThumbnailPacketSource {
 public:
  virtual bool ThumbnailTime(std::int64_t llTime) = 0;
  virtual Tdemux_packet* ThumbnailPacket() = 0;
  virtual void ThumbnailDone() = 0;

 protected:
  ~IThumbnailPacketSource() = default;
};

struct IZuvGetDemxer : IUnknown {
  static constexpr GUID iid = "{374081FE-295A-474A-8A02-CB42C281E280}"_guid;
  virtual Tdemuxer* GetDemuxer() = 0;
  // Nil without a video stream.
  virtual IThumbnailPacketSource* GetSplitter() = 0;
};

// Plug-in based sources.
struct IZuvViewDebugMsg : IUnknown {
  static constexpr GUID iid = "{9974C148-3B22-43E2-82A0-01C7AD81B3AD}"_guid;
  virtual HRESULT ViewDebgMsg() = 0;
};

struct IDSMChapterBag : IUnknown {
  static constexpr GUID iid = "{2D0EBE73-BA82-4E90-859B-C7C48ED3650F}"_guid;
  virtual DWORD ChapGetCount() = 0;
  // The name points into the chapter record: valid while the source keeps its file open, never
  // freed by the caller.
  virtual HRESULT ChapGet(DWORD iIndex, REFERENCE_TIME* prt, BSTR* ppName) = 0;
  virtual HRESULT ChapSet(DWORD iIndex, REFERENCE_TIME rt, LPCOLESTR pName) = 0;
  virtual HRESULT ChapAppend(REFERENCE_TIME rt, LPCOLESTR pName) = 0;
  virtual HRESULT ChapRemoveAt(DWORD iIndex) = 0;
  virtual HRESULT ChapRemoveAll() = 0;
  // Index of the chapter at or before *prt (moved to its start), -1 when none.
  virtual LONG ChapLookup(REFERENCE_TIME* prt, BSTR* ppName) = 0;
  virtual HRESULT ChapSort() = 0;
};
