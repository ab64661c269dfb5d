#pragma once
// The extended interfaces of decoders outside the program: declared here so that the reports can
// ask a graph's filters for them. Only the methods the reports call are named; the others keep
// their places in the table.
#include "platform/dshow/DShowTypes.h"

struct IZuvVideoEx : IUnknown {
  static constexpr GUID iid = "{00D2C41F-1BE2-4533-AA2B-2A2041A725DE}"_guid;
  virtual HRESULT Reserved1() = 0;
  virtual HRESULT Reserved2() = 0;
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  // The decoder's name and its details, as wide texts.
  virtual LPCWSTR GetDecoderName() = 0;
  virtual LPCWSTR GetDecoderInfo() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
};

struct IZuvAudioEx : IUnknown {
  static constexpr GUID iid = "{A668B8F2-BA87-4F63-9D41-768F7DE9C50E}"_guid;
  virtual HRESULT Reserved1() = 0;
  // The decoder's name (ANSI) and four numbers of its stream; 0 on success.
  virtual HRESULT GetStreamInfo(const char** name, int* a, int* b, int* c, int* d) = 0;
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
};
