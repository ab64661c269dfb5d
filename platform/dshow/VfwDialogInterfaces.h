/*
 * Gives access to a Video for Windows driver's own dialogs, its messages and, for compressors, its
 * saved settings.
 */
#pragma once
// The driver dialogs of Video for Windows capture and compression filters.
#include "platform/dshow/DShowTypes.h"

// The methods take a plain int, so the compiler does not catch a mix-up with the compression
// values: 4 is the display dialog here and a query there.
enum VfwCaptureDialogs : int { VfwCaptureDialog_Source = 1, VfwCaptureDialog_Format = 2, VfwCaptureDialog_Display = 4 };
enum VfwCompressDialogs : int {
  VfwCompressDialog_Config = 1,
  VfwCompressDialog_About = 2,
  // Asked with no window: S_OK when the dialog exists.
  VfwCompressDialog_QueryConfig = 4,
  VfwCompressDialog_QueryAbout = 8
};

struct IAMVfwCaptureDialogs : IUnknown {
  static constexpr GUID iid = "{D8D715A0-6E5E-11D0-B3F0-00AA003761C5}"_guid;
  virtual HRESULT HasDialog(int dialog) = 0;
  virtual HRESULT ShowDialog(int dialog, HWND parent) = 0;
  virtual HRESULT SendDriverMessage(int dialog, int msg, long data1, long data2) = 0;
};

struct IAMVfwCompressDialogs : IUnknown {
  static constexpr GUID iid = "{D8D715A3-6E5E-11D0-B3F0-00AA003761C5}"_guid;
  virtual HRESULT ShowDialog(int dialog, HWND parent) = 0;
  virtual HRESULT GetState(void* state, int* size) = 0;
  virtual HRESULT SetState(void* state, int size) = 0;
  // Returns the driver's own result, so SUCCEEDED says nothing about it.
  virtual LRESULT SendDriverMessage(int msg, long data1, long data2) = 0;
};
