/*
 * Keeps an HDR-to-SDR pixel shader as source text and hands it out directly or as a named program
 * resource. The text scales linear light so that 125 nits is 1.0, then divides the curve by its
 * value at 4.8, so a 600-nit grey (600 / 125 = 4.8) lands on full white and brighter values
 * saturate.
 */
#include "video/presenters/Hdr2SdrShader.h"

#include "platform/vcl/ResourceStream.h"

namespace {

// PQ to linear light, peak 10000 to 125 nits, the Hable curve, BT.2020 to BT.709 primaries and
// the display gamma.
const char kHdr2SdrShader[] = R"(// HDR (SMPTE ST 2084, BT.2020) to SDR (BT.709)
sampler s0 : register(s0);

static const float m1 = 2610.0 / 4096.0 / 4.0;
static const float m2 = 2523.0 / 4096.0 * 128.0;
static const float c1 = 3424.0 / 4096.0;
static const float c2 = 2413.0 / 4096.0 * 32.0;
static const float c3 = 2392.0 / 4096.0 * 32.0;

float3 hable(float3 x) {
  const float A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

static const float3x3 bt2020to709 = {
   1.6605, -0.5876, -0.0728,
  -0.1246,  1.1329, -0.0083,
  -0.0182, -0.1006,  1.1187
};

float4 main(float2 tex : TEXCOORD0) : COLOR {
  float4 pixel = tex2D(s0, tex);
  float3 e = pow(max(pixel.rgb, 0.0), 1.0 / m2);
  float3 l = pow(max(e - c1, 0.0) / (c2 - c3 * e), 1.0 / m1);
  l = l * (10000.0 / 125.0);
  l = hable(l) / hable(float3(4.8, 4.8, 4.8));
  l = mul(bt2020to709, l);
  return float4(pow(saturate(l), 1.0 / 2.2), pixel.a);
}
)";

}  // namespace

// Builds a new array per call, its length taken from the literal's terminating null.
QByteArray Hdr2SdrShaderText() { return QByteArray(kHdr2SdrShader); }

// Lookups by this name depend on this call having run first.
void RegisterHdr2SdrResource() { RegisterResource(RT_RCDATA, QStringLiteral("HDR2SDR"), Hdr2SdrShaderText()); }
