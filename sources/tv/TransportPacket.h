#pragma once
// One 188-byte MPEG-2 transport-stream packet as the stream detection reads it: the header, the
// adaptation field's length and flags, and the stream id of a PES start in the payload.
#include <cstdint>

// Bits of a byte or big-endian word: count bits from offset bits below the most significant.
std::uint8_t BitsOf8(std::uint8_t value, int offset, int count);
std::uint16_t BitsOf16(std::uint16_t value, int offset, int count);

constexpr int TransportPacketSize = 188;

class TTransportPacket;

class TAdaptionField {
 public:
  explicit TAdaptionField(TTransportPacket* owner) : FOwner(owner) {}
  bool ParseBuffer(const std::uint8_t* buffer, int size);
  void Clear();

  TTransportPacket* FOwner;
  std::uint8_t FAdaptationFieldLength = 0;
  std::uint8_t FDiscontinuityIndicator = 0, FRandomAccessIndicator = 0, FElementaryStreamPriorityIndicator = 0,
               FPCRFlag = 0, FOPCRFlag = 0, FSplicingPointFlag = 0, FTransportPrivateDataFlag = 0,
               FAdaptationFieldExtensionFlag = 0;
};

class TPESPacket {
 public:
  // True when 00 00 01 and a stream id byte lie in the buffer; the id is kept.
  bool ParseBuffer(const std::uint8_t* buffer, int size);
  void Clear() { FStreamID = 0; }

  std::uint8_t FStreamID = 0;
};

class TTransportPacket {
 public:
  TTransportPacket() : FAdaptionField(this) { Clear(); }
  // False for anything but a whole, error-free packet with a sound adaptation field.
  bool ParseBuffer(const std::uint8_t* buffer, int size);
  void Clear();

  std::uint8_t FSyncByte = 0xFF;
  std::uint8_t FTransportErrorIndicator = 0, FPayloadUnitStartIndicator = 0, FTransportPriority = 0;
  std::uint16_t FPID = 0;
  std::uint8_t FTransportScramblingControl = 0, FAdaptationFieldControl = 0, FPayload = 0, FContinuityCounter = 0;
  int FContinuity = -1;
  bool FValid = false;
  TAdaptionField FAdaptionField;
  TPESPacket FPESPacket;
};
