#pragma once
// The rasterizer's blurs of a coverage mask (Format_Alpha8): one separable kernel along the rows,
// the sums rounded to bytes, then down the columns, rounded again; past an edge the outermost
// pixel repeats.
#include <QImage>
#include <vector>

void BlurMask(QImage& mask, const std::vector<float>& kernel);

// A normalised Gaussian of sigma, reaching 3 sigma (at least one pixel) each side.
std::vector<float> GaussianKernel(double sigma);
