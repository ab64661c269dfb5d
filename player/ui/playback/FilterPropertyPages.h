#pragma once
// The settings windows of a graph's filters: property pages, and the driver dialogs of Video
// for Windows capture and compression filters.
#include <QWidget>
#include "platform/com/Unknown.h"

// A filter that shows its own settings window when asked.
struct IFilterOwnSettings : IUnknown {
  static constexpr GUID iid = "{9974C148-3B22-43E2-82A0-01C7AD81B3AD}"_guid;
  virtual HRESULT ShowSettings() = 0;
};

// Kind 0: the filter's property pages in the program's window (the system's frame when no page
// can be made here); 1 to 3: the capture display, format and source dialogs; 4 and 5: the
// compressor's configure and about dialogs. S_FALSE when the filter does not offer the kind.
HRESULT ShowFilterPropertyPages(QWidget* Parent, IUnknown* Filter, BYTE Kind);
bool HasFilterPropertyPages(IUnknown* Filter, BYTE Kind);
