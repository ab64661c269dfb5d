#pragma once
// The system's property frame: a modal window with one tab per property page of some objects.
#include <QString>
#include <functional>
#include <vector>
#include "platform/com/PropertyPages.h"

// What a frame was asked to show; tests and headless runs answer instead of the window.
struct TPropertyFrameRequest {
  HWND owner;
  int x, y;
  QString caption;
  std::vector<IUnknown*> objects;
  std::vector<CLSID> pages;
  LCID locale;
};
using TPropertyFrameHandler = std::function<HRESULT(const TPropertyFrameRequest&)>;
// nullptr shows the window again; returns the previous handler.
TPropertyFrameHandler SetPropertyFrameHandler(TPropertyFrameHandler handler);

// Pages are created in-process by class id; a page that cannot be created gets a tab with its
// class id. OK applies every page. S_OK once the window closed, E_POINTER for missing arrays.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID locale, DWORD reserved, void* reserved2);
