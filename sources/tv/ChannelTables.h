#pragma once
// The channel plans the digital-TV tuner tunes by: frequencies in kHz, with the symbol rate,
// polarisation or bandwidth a channel needs.
struct TChannelEntry {
  long Frequency = 0;
  long SymbolRate = 0;
  int Polarisation = 0;  // 1 horizontal, 2 vertical (satellite only)
  long Bandwidth = 0;    // MHz (terrestrial only)
};

enum class TDigitalNetwork { Cable = 1, Satellite = 2, Terrestrial = 3, Atsc = 4 };

// The network of a device kind: 1 cable, 2 satellite, 3 terrestrial, anything else ATSC.
TDigitalNetwork NetworkOfDeviceType(int deviceType);
// The channel range of a network; ATSC by input (antenna or cable).
void ChannelRange(TDigitalNetwork network, bool antenna, long& first, long& last);
// Channel k of the plan (k within the range).
TChannelEntry ChannelEntry(TDigitalNetwork network, bool antenna, long k);
