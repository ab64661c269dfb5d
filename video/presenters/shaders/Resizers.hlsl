// Resizers of the presenters: bilinear, and Keys' cubic convolution with parameter A in one
// pass or one axis at a time. Samplers use point filtering; the coordinates come from the quad.
sampler s0 : register(s0);
sampler s1 : register(s1);
sampler s2 : register(s2);
sampler s3 : register(s3);
sampler s4 : register(s4);
float4 c0 : register(c0);
float2 c1 : register(c1);
float2 c2 : register(c2);
float2 c3 : register(c3);

#define A _SET_VAL_

struct PS_INPUT {
  float2 t0 : TEXCOORD0;
  float2 t1 : TEXCOORD1;
  float2 t2 : TEXCOORD2;
  float2 t3 : TEXCOORD3;
  float2 t4 : TEXCOORD4;
};

float4 main_bilinear(PS_INPUT input) : COLOR {
  float2 f = frac(input.t4);
  float4 top = lerp(tex2D(s0, input.t0), tex2D(s1, input.t1), f.x);
  float4 bottom = lerp(tex2D(s2, input.t2), tex2D(s3, input.t3), f.x);
  return lerp(top, bottom, f.y);
}

float4 weights(float t) {
  float4 p = float4(1, t, t * t, t * t * t);
  return float4(dot(float4(0, A, -2 * A, A), p), dot(float4(1, 0, -A - 3, A + 2), p),
                dot(float4(0, -A, 2 * A + 3, -A - 2), p), dot(float4(0, 0, A, -A), p));
}

float4 row(float2 at, float4 w) {
  return tex2D(s0, at - c2) * w.x + tex2D(s0, at) * w.y + tex2D(s0, at + c2) * w.z +
         tex2D(s0, at + 2 * c2) * w.w;
}

float4 main_bicubic1pass(float2 t0 : TEXCOORD0, float2 t1 : TEXCOORD1) : COLOR {
  float2 f = frac(t1);
  float4 wx = weights(f.x), wy = weights(f.y);
  return row(t0 - c3, wx) * wy.x + row(t0, wx) * wy.y + row(t0 + c3, wx) * wy.z + row(t0 + 2 * c3, wx) * wy.w;
}

float4 main_bicubic2pass(PS_INPUT input) : COLOR {
  float4 w = weights(frac(input.t4.x));
  return tex2D(s0, input.t0) * w.x + tex2D(s1, input.t1) * w.y + tex2D(s2, input.t2) * w.z +
         tex2D(s3, input.t3) * w.w;
}
