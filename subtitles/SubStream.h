#pragma once
// The outside subtitle library's face: its subtitle object (language streams and the chosen
// one) and the eight entry points the model binds by name, all with the C calling convention.
#include <cstdint>
#include "platform/com/Persist.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/win32/WinTypes.h"

struct ISubStream : IPersist {
  static constexpr GUID iid = "{DE11E2FB-02D3-45E4-A174-6B7CE2783BDB}"_guid;
  using BaseInterface = IPersist;
  virtual int GetLanguageCount() = 0;
  // Name is task memory that the caller frees with CoTaskMemFree.
  virtual HRESULT GetLanguageInfo(int i, char16_t** Name, int* Lcid) = 0;
  virtual int GetLanguage() = 0;
  virtual HRESULT SetLanguage(int i) = 0;
  virtual HRESULT Reserved() = 0;
};

// Objects of this class are read through their caption-rendering interface only: the model asks
// them for no entry texts or times.
inline constexpr GUID CLSID_OpaqueSubStream = "{537DCACA-2812-4A4F-B2C6-1A34C17ADEB0}"_guid;
// Objects whose entry indexes the model takes as they come.
inline constexpr GUID CLSID_IndexedSubStreamA = "{D7FBFB45-2D13-494F-9B3D-FFC9557D5C45}"_guid;
inline constexpr GUID CLSID_IndexedSubStreamB = "{998D4C9A-460F-4DE6-BDCD-35AB24F94ADF}"_guid;

// The size of the text buffer GetSubText fills, in characters.
constexpr int kSubTextBufferSize = 10000;

extern "C" {
using TOpenSubtitleByFile = void (*)(const char16_t* fileName, IUnknown** stream, int codePage);
using TOpenSubtitleByMem = void (*)(int type, const char* data, int length, const char16_t* name, IUnknown** stream,
                                    int codePage);
using TAddSubtitle = void (*)(int type, IUnknown* stream, const void* data, int length, std::int64_t start,
                              std::int64_t stop);
using TGetSubCount = int (*)(IUnknown* stream);
using TGetSubText = void (*)(IUnknown* stream, int index, double frameRate, char16_t* text, int* start, int* stop);
using TApplySubStyle = void (*)(IUnknown* stream, const RECT* margin, int align, int zero1, double outline,
                                double shadow, int colour1, int zero2, int colour2, int colour3, int alpha1, int zero3,
                                int alpha2, int alpha3, int charset, const char16_t* font, double scale, double scaleX,
                                double scaleY, double spacing, int weight, BOOL italic, BOOL underline,
                                BOOL strikeOut, BOOL blur, BOOL force);
using TGetSubKind = int (*)(IUnknown* stream);
using TNewSubtitle = void (*)(IUnknown** stream, int codePage, AM_MEDIA_TYPE mediaType);
}
