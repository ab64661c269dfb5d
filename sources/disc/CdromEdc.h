#pragma once
// The CD-ROM error-detection code (ECMA-130): a reflected 32-bit CRC, polynomial 0xD8018001,
// starting at 0 with no final inversion. Over a sector's bytes 16..2351 (with the stored code)
// it is 0 when the sector is intact.
#include <cstddef>
#include <cstdint>

std::uint32_t CdromEdc(const std::uint8_t* data, std::size_t count);
