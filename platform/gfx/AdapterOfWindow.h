#pragma once
// The adapter a device belongs on: the one whose monitor is nearest to its window.
#include "platform/gfx/Direct3D9.h"

// 0 when no adapter's monitor is the window's, or there is no Direct3D object (9 or 8).
template <class D3D>
int AdapterOfWindow(D3D* d3d, HWND window) {
  if (!d3d) return 0;
  const HMONITOR m = MonitorFromWindow(window);
  for (UINT i = 0; i < d3d->GetAdapterCount(); ++i)
    if (d3d->GetAdapterMonitor(i) == m) return int(i);
  return 0;
}
