#pragma once
// Registers "AboutDLL.DLL": BltRGB24Image(window, width, height, bits, destination) shows a
// 24-bit B, G, R picture (rows of width x 3 bytes, top row first, as the transform writes them)
// in the destination rectangle of the window's client area (an empty rectangle: all of it);
// with no bits it answers whether the window can show pictures. CloseRenderer lets go of it.
// Safe to call more than once.
void RegisterPictureOutputModule();
