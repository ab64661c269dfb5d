/*
 * Builds the switch table on the first call and hands out that same list from then on. Indexes 1
 * to 7 are written out, the long run gets its numbers by counting, and the last entry closes the
 * list.
 */
#include "codecs/video/VideoCodecSettings.h"

const std::vector<TVideoCodecSwitch>& VideoCodecSwitches() {
  static const std::vector<TVideoCodecSwitch> list = [] {
    std::vector<TVideoCodecSwitch> l = {{1, u"CodecH264", true},   {2, u"CodecDIVX", true},
                                        {3, u"CodecMPEG", true},   {4, u"CodecWMVX", true},
                                        {5, u"CodecRealVideo", true}, {6, u"CodecTheora", true},
                                        {7, u"CodecVP6", true}};
    static const char16_t* const rest[] = {
        u"Codec4XM",  u"Codec8BPS", u"CodecAASC", u"CodecASV1", u"CodecASV2", u"CodecCAVS", u"CodecCRAM",
        u"CodecCSCD", u"CodecCVID", u"CodecCyuv", u"CodecDUCK", u"CodecDVSD", u"CodecFFV1", u"CodecFLV1",
        u"CodecFPS1", u"CodecH261", u"CodecH263", u"CodecHFYU", u"CodecLOCO", u"CodecMJPG", u"CodecMP41",
        u"CodecMP42", u"CodecMP43", u"CodecMRLE", u"CodecMSZH", u"CodecPNG1", u"CodecQPEG", u"CodecQRLE",
        u"CodecRPZA", u"CodecRT21", u"CodecSMC",  u"CodecSNOW", u"CodecSP5X", u"CodecSVQ1", u"CodecSVQ3",
        u"CodecTSCC", u"CodecULTI", u"CodecVCR1", u"CodecVIXL", u"CodecVP30", u"CodecVP50", u"CodecVP80",
        u"CodecWNV1", u"CodecXXAN", u"CodecZLIB", u"CodecZMBV"};
    // The order of the keys is their numbering: "Codec8BPS" gets 12, and a key put in the middle
    // would shift the index of those after it.
    int index = 11;  // 11 "Codec4XM" .. 56 "CodecZMBV", one after another
    for (const char16_t* key : rest) l.push_back({index++, key, true});
    // The one switch that is off by default.
    l.push_back({57, u"CodecRAW", false});
    return l;
  }();
  return list;
}
