#pragma once
// Small readers over a demuxer's source stream (which should be a buffered stream: parsers
// read one to eight bytes at a time), and big-endian readers over memory.
#include <cstdint>

class TStream;

// End-of-data mark of StreamReadChar; no byte value can equal it.
constexpr std::int32_t StreamEndOfData = -256;

std::int32_t StreamReadChar(TStream* s);
// The fixed-width readers give 0 when the stream ends inside the value.
std::uint32_t StreamReadWordBE(TStream* s);
std::uint32_t StreamReadInt24BE(TStream* s);
std::uint32_t StreamReadDwordBE(TStream* s);
std::uint64_t StreamReadQwordBE(TStream* s);
std::uint32_t StreamReadWordLE(TStream* s);
std::uint32_t StreamReadDwordLE(TStream* s);
// Bytes read; len <= 0 reads nothing. A read that gives nothing leaves the stream at its end.
std::int32_t StreamRead(TStream* s, void* buffer, std::int32_t len);
bool StreamSkip(TStream* s, std::int64_t count);
std::int64_t StreamTell(TStream* s);
bool StreamSeek(TStream* s, std::int64_t pos);
// False when the size is unknown (0 or less).
bool StreamEof(TStream* s);
void StreamReset(TStream* s);
// Moves just past the first byte equal to value within limit bytes (and the size): value, or
// StreamEndOfData when not found.
std::int32_t StreamSkipToByte(TStream* s, std::int32_t value, std::int64_t limit);

std::uint32_t ReadWordBE(const std::uint8_t* p);
std::uint32_t ReadDwordBE(const std::uint8_t* p);
std::uint32_t ReadWordLE(const std::uint8_t* p);
std::uint32_t ReadDwordLE(const std::uint8_t* p);
std::uint64_t ReadQwordLE(const std::uint8_t* p);
inline std::uint32_t ReadWordBE(const std::uint8_t* base, std::int64_t index) { return ReadWordBE(base + index); }
inline std::uint32_t ReadDwordBE(const std::uint8_t* base, std::int64_t index) { return ReadDwordBE(base + index); }
inline std::uint16_t SwapWord(std::uint16_t v) { return std::uint16_t((v >> 8) | (v << 8)); }
inline std::uint32_t SwapDword(std::uint32_t v) { return __builtin_bswap32(v); }
