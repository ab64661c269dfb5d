#pragma once
// C-callable entry points over zlib that other modules keep in a table of their own, and the
// checksum and stream header helpers of the ZIP reader.
#include <array>
#include <cstdint>
#include <zlib.h>

extern "C" {
int ZipInflateReset(z_streamp strm);
// zlib format with a 15-bit window; the record gets allocation callbacks on the program's heap.
int ZipInflateInit(z_streamp strm, const char* version, int stream_size);
int ZipInflate(z_streamp strm, int flush);
int ZipInflateEnd(z_streamp strm);
// Adler-32 of RFC 1950; a null data pointer gives 1.
std::uint32_t ZipAdler32(std::uint32_t adler, const std::uint8_t* buf, std::uint32_t len);
}

// The two-byte zlib stream header put in front of an entry's raw deflate data: the level comes
// from the entry's flag bits 1 and 2 (normal 78 9C, maximum 78 DA, fast 78 5E, super fast 78 01).
std::array<std::uint8_t, 2> ZipSyntheticZlibHeader(std::uint16_t generalPurposeBitFlag);
