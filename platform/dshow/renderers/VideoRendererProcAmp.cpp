// The renderer's processing amplifier as the VMR-9 mixer control and the enhanced renderer's
// video processor offer it: one set of values, in floats or in 16.16 fixed point.
#include "platform/dshow/renderers/VideoRenderer.h"

#include <cmath>

namespace {

// Offers one set of picture adjustments, FProcAmp, through two interfaces: in floats for the VMR-9
// and in fixed point for the enhanced renderer. Both setters clamp before storing, under
// FProcAmpLock, so a value set through one interface is read back in range through the other. The
// property flags have the same bits in both interfaces, which lets this table drive both.
constexpr unsigned kProperties[4] = {ProcAmpControl9_Brightness, ProcAmpControl9_Contrast, ProcAmpControl9_Hue,
                                     ProcAmpControl9_Saturation};

// Returns a reference, so it serves for reading and writing. Anything but the first three flags
// lands on Saturation, so pass exactly one of the four.
float& field(TProcAmpValues& v, unsigned property) {
  return property == ProcAmpControl9_Brightness ? v.Brightness
         : property == ProcAmpControl9_Contrast ? v.Contrast
         : property == ProcAmpControl9_Hue      ? v.Hue
                                                : v.Saturation;
}

DXVA2_Fixed32& field(DXVA2_ProcAmpValues& v, unsigned property) {
  return property == DXVA2_ProcAmp_Brightness ? v.Brightness
         : property == DXVA2_ProcAmp_Contrast ? v.Contrast
         : property == DXVA2_ProcAmp_Hue      ? v.Hue
                                              : v.Saturation;
}

DXVA2_Fixed32 fixed(float value) {
  DXVA2_Fixed32 f{};
  // Rounds to the nearest step instead of cutting off: 1.5 becomes 98304, and 0.1, which is 6553.6
  // steps, becomes 6554.
  f.ll = LONG(std::lround(double(value) * 65536));
  return f;
}

// The division is done in double, which holds any 32-bit value exactly, so only the final step to
// float can round.
float fromFixed(DXVA2_Fixed32 f) { return float(double(f.ll) / 65536); }

}  // namespace

HRESULT TVideoRenderer::SetProcAmpControl(DWORD dwStreamID, VMR9ProcAmpControl* c) {
  if (!c) return E_POINTER;
  if (dwStreamID != 0) return E_INVALIDARG;
  // A larger dwSize is accepted, a smaller one is not. One unknown flag refuses the whole call
  // before any value is stored.
  if (c->dwSize < sizeof(VMR9ProcAmpControl) || (c->dwFlags & ~ProcAmpControl9_Mask)) return E_INVALIDARG;
  std::lock_guard<std::mutex> l(FProcAmpLock);
  // Must keep the order of kProperties, since one index picks both the flag and the value. Values
  // whose flag is not set are ignored.
  const float given[4] = {c->Brightness, c->Contrast, c->Hue, c->Saturation};
  for (int i = 0; i < 4; ++i)
    if (c->dwFlags & kProperties[i]) field(FProcAmp, kProperties[i]) = ClampProcAmp(kProperties[i], given[i]);
  return S_OK;
}

HRESULT TVideoRenderer::GetProcAmpControl(DWORD dwStreamID, VMR9ProcAmpControl* c) {
  if (!c) return E_POINTER;
  if (dwStreamID != 0 || c->dwSize < sizeof(VMR9ProcAmpControl)) return E_INVALIDARG;
  std::lock_guard<std::mutex> l(FProcAmpLock);
  // The caller's flags are not consulted: all four values are filled in and marked as present.
  c->dwFlags = ProcAmpControl9_Mask;
  c->Brightness = FProcAmp.Brightness;
  c->Contrast = FProcAmp.Contrast;
  c->Hue = FProcAmp.Hue;
  c->Saturation = FProcAmp.Saturation;
  return S_OK;
}

HRESULT TVideoRenderer::GetProcAmpControlRange(DWORD dwStreamID, VMR9ProcAmpControlRange* r) {
  if (!r) return E_POINTER;
  if (dwStreamID != 0 || r->dwSize < sizeof(VMR9ProcAmpControlRange)) return E_INVALIDARG;
  return ProcAmpRange(r->dwProperty, r->MinValue, r->MaxValue, r->DefaultValue, r->StepSize) ? S_OK : E_INVALIDARG;
}

// This mixer hands each picture on in its own layout unless told to mix into RGB.
HRESULT TVideoRenderer::SetMixingPrefs(DWORD prefs) {
  const DWORD target = prefs & MixerPref9_RenderTargetMask;
  if (target != MixerPref9_RenderTargetRGB && target != MixerPref9_RenderTargetYUV) return E_INVALIDARG;
  // The whole word is kept, including bits outside the target mask, so GetMixingPrefs returns
  // exactly what was set.
  FMixingPrefs = prefs;
  FRenderless.SetRGBTarget(target == MixerPref9_RenderTargetRGB);
  return S_OK;
}

HRESULT TVideoRenderer::GetMixingPrefs(DWORD* prefs) {
  if (!prefs) return E_POINTER;
  *prefs = FMixingPrefs;
  return S_OK;
}

HRESULT TVideoRenderer::GetProcAmpRange(DWORD dwProperty, DXVA2_ValueRange* r) {
  if (!r) return E_POINTER;
  // ProcAmpRange fills floats by reference, so they land here first and are converted only once
  // the property is accepted.
  float min = 0, max = 0, def = 0, step = 0;
  if (!ProcAmpRange(dwProperty, min, max, def, step)) return E_INVALIDARG;
  r->MinValue = fixed(min);
  r->MaxValue = fixed(max);
  r->DefaultValue = fixed(def);
  r->StepSize = fixed(step);
  return S_OK;
}

HRESULT TVideoRenderer::GetProcAmpValues(DWORD dwFlags, DXVA2_ProcAmpValues* v) {
  if (!v) return E_POINTER;
  std::lock_guard<std::mutex> l(FProcAmpLock);
  // Only the flagged fields are written; the rest of the caller's structure stays as it was.
  // Unknown flags are ignored here, while SetProcAmpValues refuses them.
  for (unsigned p : kProperties)
    if (dwFlags & p) field(*v, p) = fixed(field(FProcAmp, p));
  return S_OK;
}

HRESULT TVideoRenderer::SetProcAmpValues(DWORD dwFlags, DXVA2_ProcAmpValues* v) {
  if (!v) return E_POINTER;
  if (dwFlags & ~ProcAmpControl9_Mask) return E_INVALIDARG;
  std::lock_guard<std::mutex> l(FProcAmpLock);
  // Each flagged value is turned into a float before clamping, so a raw 98304 is checked against
  // the range as 1.5.
  for (unsigned p : kProperties)
    if (dwFlags & p) field(FProcAmp, p) = ClampProcAmp(p, fromFixed(field(*v, p)));
  return S_OK;
}
