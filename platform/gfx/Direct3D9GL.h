#pragma once
// The Direct3D 9 device on OpenGL: surfaces and textures stay in memory (they are locked and
// written by the CPU), the back buffer is a framebuffer object of a context that a render thread
// of the device owns, and every drawing call is handed to that thread and waited for. YUV
// surfaces go up as plane textures a shader converts (BT.601 studio range).
#include "platform/gfx/Direct3D9.h"

// A device on OpenGL for the window, or nil when no context can be made (no display, no GL, or
// not called on the thread of the application's windows).
IDirect3DDevice9* CreateGLDirect3DDevice9(IDirect3D9* d3d, HWND window, UINT width, UINT height);
// Whether the devices are made on OpenGL: "ZUV_D3D9_BACKEND" gl or software; by default OpenGL
// with a windowing platform that is not the offscreen one.
bool Direct3D9UsesOpenGL();
