#pragma once
// Text through Direct2D and DirectWrite: plain text, text repeated at offsets (outlines), and
// caption text with background box, shadow and outline drawn as geometry. The objects are kept
// across calls and made again only when the DC, colour, transparency or font change. Each call
// returns -1 when it drew through Direct2D, else the result of the GDI TextOutW it fell back to.
#include <QString>
#include "platform/vcl/Canvas.h"

bool IsDirect2DAvailable();
int DirectWriteTextOut(TCanvas& canvas, int x, int y, const QString& text, int length);
int DirectWriteTextOutOffsets(TCanvas& canvas, const POINT* offsets, int count, int x, int y, const QString& text,
                              int length);

// The caption text's effects, as the caption layout passes them.
struct TCaptionTextEffects {
  bool NoEffect = false;
  int DrawMode = 0;
  int LineIndex = 0;
  int Style = 0;
  float ShadowDepth = 0, OutlineDepth = 0;
  int ShadowTrans = 0, OutlineTrans = 0, BakTrans = 0, PrimTrans = 0;
  COLORREF ShadowColor = 0, OutlineColor = 0, BakColor = 0;
  bool OnStockEVR = false;  // the Enhanced Video Renderer with its own presenter
  bool ShadowPass = false;  // this call draws the shadow copy
  bool Shadow = false, Outline = false, Bkgnd = false;
};
int DirectWriteCaptionTextOut(TCanvas& canvas, int x, int y, const TCaptionTextEffects& effects, int length,
                              const QString& text);

// Releases the kept objects and forgets the availability answer (the unit's finalization).
void ReleaseDirectWrite();
