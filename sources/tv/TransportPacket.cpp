/*
 * TTransportPacket::ParseBuffer takes the header of one packet apart bit by bit, then lets
 * TAdaptionField and TPESPacket read what follows it. Each parser clears its own fields first, so
 * one object can serve packet after packet. After a refusal FValid is false, though header fields
 * read up to that point keep their values.
 */
#include "sources/tv/TransportPacket.h"

// BitsOf8(0x30, 2, 1) shifts right by 5 and masks with 1, giving 1. Offset and count together must
// not exceed 8, or the shift would be negative.
std::uint8_t BitsOf8(std::uint8_t value, int offset, int count) {
  return std::uint8_t((unsigned(value) >> (8 - offset - count)) & ((1u << count) - 1));
}

std::uint16_t BitsOf16(std::uint16_t value, int offset, int count) {
  return std::uint16_t((unsigned(value) >> (16 - offset - count)) & ((1u << count) - 1));
}

void TAdaptionField::Clear() {
  FAdaptationFieldLength = 0;
  FDiscontinuityIndicator = FRandomAccessIndicator = FElementaryStreamPriorityIndicator = FPCRFlag = FOPCRFlag =
      FSplicingPointFlag = FTransportPrivateDataFlag = FAdaptationFieldExtensionFlag = 0;
}

bool TAdaptionField::ParseBuffer(const std::uint8_t* buffer, int size) {
  Clear();
  // Both the length byte and the flags byte are needed.
  if (size < 2) return false;
  FAdaptationFieldLength = buffer[0];
  const std::uint8_t flags = buffer[1];
  FDiscontinuityIndicator = BitsOf8(flags, 0, 1);
  FRandomAccessIndicator = BitsOf8(flags, 1, 1);
  FElementaryStreamPriorityIndicator = BitsOf8(flags, 2, 1);
  FPCRFlag = BitsOf8(flags, 3, 1);
  FOPCRFlag = BitsOf8(flags, 4, 1);
  FSplicingPointFlag = BitsOf8(flags, 5, 1);
  FTransportPrivateDataFlag = BitsOf8(flags, 6, 1);
  FAdaptationFieldExtensionFlag = BitsOf8(flags, 7, 1);
  return true;
}

bool TPESPacket::ParseBuffer(const std::uint8_t* buffer, int size) {
  Clear();
  // The start code may lie anywhere in the payload; the bound keeps the id byte inside the buffer.
  // Without a match the id stays 0.
  for (int i = 0; i + 3 < size; ++i) {
    if (buffer[i] == 0 && buffer[i + 1] == 0 && buffer[i + 2] == 1) {
      FStreamID = buffer[i + 3];
      return true;
    }
  }
  return false;
}

void TTransportPacket::Clear() {
  FSyncByte = 0xFF;
  FTransportErrorIndicator = FPayloadUnitStartIndicator = FTransportPriority = 0;
  FPID = 0;
  FTransportScramblingControl = FAdaptationFieldControl = FPayload = FContinuityCounter = 0;
  FContinuity = -1;
  FValid = false;
  FAdaptionField.Clear();
  FPESPacket.Clear();
}

bool TTransportPacket::ParseBuffer(const std::uint8_t* buffer, int size) {
  Clear();
  if (size != TransportPacketSize) return false;
  FSyncByte = buffer[0];
  if (FSyncByte != 0x47) return false;
  FTransportErrorIndicator = BitsOf8(buffer[1], 0, 1);
  if (FTransportErrorIndicator) return false;
  FPayloadUnitStartIndicator = BitsOf8(buffer[1], 1, 1);
  FTransportPriority = BitsOf8(buffer[1], 2, 1);
  // Bytes 0x41 0x01 form 0x4101, whose lower 13 bits are id 0x101.
  FPID = BitsOf16(std::uint16_t(buffer[1] << 8 | buffer[2]), 3, 13);
  FTransportScramblingControl = BitsOf8(buffer[3], 0, 2);
  FAdaptationFieldControl = BitsOf8(buffer[3], 2, 1);
  FPayload = BitsOf8(buffer[3], 3, 1);
  FContinuityCounter = BitsOf8(buffer[3], 4, 4);
  // The counter expected next; 15 wraps to 0.
  FContinuity = (FContinuityCounter + 1) & 15;
  int start = 4, length = 184;
  if (FAdaptationFieldControl) {
    FAdaptionField.ParseBuffer(buffer + 4, size - 4);
    const int field = FAdaptionField.FAdaptationFieldLength;
    // The payload follows four header bytes, the length byte and the field: a length of 7 gives
    // start 12 and 176 bytes, and 183 leaves none.
    if (field == 0 || field > 183) return false;
    start = 5 + field;
    length = 183 - field;
  }
  // A missing start code does not spoil the packet; it is valid with stream id 0.
  if (FPayloadUnitStartIndicator && FPayload && FPID >= 0x10 && FPID < 0x1FFF) FPESPacket.ParseBuffer(buffer + start, length);
  FValid = true;
  return true;
}
