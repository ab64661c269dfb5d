#pragma once
// Recognises an AC-3, E-AC-3 or DTS frame from its first bytes: frame size, sample rate, bit
// rate and channels. Only reads the buffer; never searches.
#include <cstdint>

// At least 7 bytes. The frame size in bytes, or 0 when the bytes are no AC-3/E-AC-3 header;
// the out values are written only on success.
std::int32_t ParseAC3Header(const std::uint8_t* buffer, std::int32_t& sampleRate, std::int32_t& bitRate,
                            std::int32_t& channels);
// At least 10 bytes. The frame size, or 0 without a core sync word. Rate and bit rate can be 0
// for reserved codes; channels are written only for the first sixteen arrangements.
std::int32_t ParseDTSHeader(const std::uint8_t* buffer, std::int32_t& sampleRate, std::int32_t& bitRate,
                            std::int32_t& channels);

// The nominal bit rate of an AC-3 frame-size code (0 to 37), in kbit/s; 0 beyond the table.
std::int32_t AC3NominalKbps(std::int32_t frmsizecod);
// The channels of a DTS channel arrangement code 0 to 15 (0 beyond).
std::int32_t DTSArrangementChannels(std::int32_t arrangement);
