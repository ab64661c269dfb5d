#pragma once
// The built-in HDR-to-SDR pixel shader: SMPTE ST 2084 (PQ) BT.2020 video to SDR BT.709.
#include <QByteArray>

QByteArray Hdr2SdrShaderText();
// The shader as the program's RCDATA resource "HDR2SDR".
void RegisterHdr2SdrResource();
