#pragma once
// Samples of the renderer's mixer: a time, a duration and buffers, the buffer over a Direct3D
// surface handing the surface out through IMFGetService (MR_BUFFER_SERVICE).
#include "platform/dshow/EVRInterfaces.h"

// A sample holding one surface buffer (none when the surface is null).
HRESULT MFCreateVideoSampleFromSurface(IUnknown* surface, IMFSample** sample);
// A buffer over a surface; bottomUp is not supported.
HRESULT MFCreateDXSurfaceBuffer(REFIID riid, IUnknown* surface, BOOL bottomUp, IMFMediaBuffer** buffer);
// A buffer in memory of maxLength bytes, and an empty sample.
HRESULT MFCreateMemoryBuffer(DWORD maxLength, IMFMediaBuffer** buffer);
HRESULT MFCreateSample(IMFSample** sample);
// The surface a sample's first buffer stands for, or null.
ComPtr<IDirect3DSurface9> SurfaceOfSample(IMFSample* sample);
