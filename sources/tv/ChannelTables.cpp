/*
 * Holds the channel plans: the valid channel numbers for each network and input, and the frequency
 * and parameters behind each number. ChannelRange and ChannelEntry belong together, because an
 * entry is looked up without a check and the number must already lie in the range. Frequencies are
 * in kHz, computed in steps per band except for satellite, which has a table.
 */
#include "sources/tv/ChannelTables.h"

namespace {

struct TSatellite {
  long Frequency;
  char Polarisation;
};

// Channel k is at index k - 1. The size must match the satellite limit in ChannelRange, or the
// last channels would read past the end.
constexpr TSatellite kSatellite[71] = {
    {10772000, 'H'}, {10788000, 'V'}, {10818000, 'V'}, {10832000, 'H'}, {10847000, 'V'}, {10862000, 'H'}, {10877000, 'V'},
    {10921000, 'H'}, {10979000, 'V'}, {11038000, 'V'}, {11097000, 'V'}, {11156000, 'V'}, {11318000, 'V'}, {11509000, 'V'},
    {11568000, 'V'}, {11597000, 'V'}, {11685000, 'V'}, {11720000, 'H'}, {11739000, 'V'}, {11759000, 'H'}, {11778000, 'V'},
    {11798000, 'H'}, {11817000, 'V'}, {11837000, 'H'}, {11856000, 'V'}, {11875000, 'H'}, {11895000, 'V'}, {11914000, 'H'},
    {11934000, 'V'}, {11954000, 'H'}, {11973000, 'V'}, {11993000, 'H'}, {12012000, 'V'}, {12032000, 'H'}, {12051000, 'V'},
    {12071000, 'H'}, {12109000, 'H'}, {12129000, 'V'}, {12149000, 'H'}, {12168000, 'V'}, {12188000, 'H'}, {12207000, 'V'},
    {12227000, 'H'}, {12266000, 'H'}, {12285000, 'V'}, {12304000, 'H'}, {12324000, 'V'}, {12344000, 'H'}, {12363000, 'V'},
    {12383000, 'H'}, {12402000, 'V'}, {12422000, 'H'}, {12441000, 'V'}, {12460000, 'H'}, {12480000, 'V'}, {12515000, 'H'},
    {12522000, 'V'}, {12544000, 'H'}, {12552000, 'V'}, {12574000, 'H'}, {12581000, 'V'}, {12604000, 'H'}, {12611000, 'V'},
    {12633000, 'H'}, {12640000, 'V'}, {12663000, 'H'}, {12670000, 'V'}, {12692000, 'H'}, {12699000, 'V'}, {12722000, 'H'},
    {12729000, 'V'}};

// Each line covers one evenly spaced band, counted from its first channel: 8 gives 226500, 9 gives
// 234000, and the last channel, 85, gives 858000.
long cable(long k) {
  if (k <= 8) return 177500 + 7000 * (k - 1);
  if (k <= 20) return 234000 + 8000 * (k - 9);
  if (k == 21) return 300000;
  if (k <= 41) return 338000 + 8000 * (k - 22);
  if (k <= 77) return 506000 + 8000 * (k - 42);
  return 802000 + 8000 * (k - 78);
}

// Channel 6 gives 83250, 7 starts the next band at 175250, and 69 gives 801250.
long atscAntenna(long k) {
  if (k <= 4) return 55250 + 6000 * (k - 2);
  if (k <= 6) return 77250 + 6000 * (k - 5);
  if (k <= 13) return 175250 + 6000 * (k - 7);
  return 471250 + 6000 * (k - 14);
}

// The order of the tests matters, as the numbers do not rise with the frequency: 94 is at 643250,
// 95 drops back to 91250, and 100 goes on at 649250. Channels 2 to 13 equal the antenna's.
long atscCable(long k) {
  if (k == 1) return 73250;
  if (k <= 13) return atscAntenna(k);
  if (k <= 22) return 121250 + 6000 * (k - 14);
  if (k <= 94) return 217250 + 6000 * (k - 23);
  if (k <= 99) return 91250 + 6000 * (k - 95);
  return 649250 + 6000 * (k - 100);
}

}  // namespace

TDigitalNetwork NetworkOfDeviceType(int deviceType) {
  switch (deviceType) {
    case 1: return TDigitalNetwork::Cable;
    case 2: return TDigitalNetwork::Satellite;
    case 3: return TDigitalNetwork::Terrestrial;
    default: return TDigitalNetwork::Atsc;
  }
}

void ChannelRange(TDigitalNetwork network, bool antenna, long& first, long& last) {
  switch (network) {
    case TDigitalNetwork::Cable: first = 1, last = 85; break;
    case TDigitalNetwork::Satellite: first = 1, last = 71; break;
    case TDigitalNetwork::Terrestrial: first = 1, last = 57; break;
    case TDigitalNetwork::Atsc:
      if (antenna) first = 2, last = 69;
      else first = 1, last = 158;
      break;
  }
}

TChannelEntry ChannelEntry(TDigitalNetwork network, bool antenna, long k) {
  TChannelEntry e;
  switch (network) {
    case TDigitalNetwork::Cable:
      e.Frequency = cable(k);
      e.SymbolRate = 6900;
      break;
    case TDigitalNetwork::Satellite: {
      const TSatellite& s = kSatellite[k - 1];
      e.Frequency = s.Frequency;
      e.Polarisation = s.Polarisation == 'H' ? 1 : 2;
      // Channels 18 to 55 are the table's entries from 11720000 to 12480000.
      e.SymbolRate = k >= 18 && k <= 55 ? 27500 : 22000;
      break;
    }
    case TDigitalNetwork::Terrestrial:
      // Channel 8 is at 226500 with 7 MHz, channel 9 at 474000 with 8 MHz, and 57 ends the range
      // at 858000.
      e.Frequency = k <= 8 ? 177500 + 7000 * (k - 1) : 474000 + 8000 * (k - 9);
      e.Bandwidth = k <= 8 ? 7 : 8;
      break;
    case TDigitalNetwork::Atsc: e.Frequency = antenna ? atscAntenna(k) : atscCable(k); break;
  }
  return e;
}
