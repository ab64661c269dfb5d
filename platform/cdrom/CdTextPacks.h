#pragma once
// CD-Text as a drive hands it over: 18-byte packs after a 4-byte header, built here from the
// texts an image carries (a drive's own packs pass through unchanged).
#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

// texts[type][track]: the text of pack type 0x80..0x8F for track 0 (the disc) to lastTrack,
// encoded in the given code page.
using TCdTextFields = std::map<int, std::vector<QString>>;
QByteArray BuildCdTextPacks(const TCdTextFields& texts, int lastTrack, unsigned codePage);
