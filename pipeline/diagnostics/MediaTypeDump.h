#pragma once
// Text dumps of media types and raw bytes for the problem reports: the graph result window and
// the filter inspector's pin report.
#include <QString>
#include <QStringList>
#include "platform/dshow/DShowTypes.h"

// "MEDIATYPE_Video", "FORMAT_VideoInfo", "MEDIASUBTYPE_YV12", ... or "Unknown".
QString MediaTypeGuidName(REFGUID guid);

// Each byte as two upper-case hex digits and one space.
QString BytesToHexText(const BYTE* buffer, std::size_t count);

// Appends the dump of one media type. Kind: 1 video, 2 audio, 0 other. VideoFcc takes the
// compression of a bitmap header, AudioFcc "0x" + the wave tag; SubType takes the type's subtype
// when it was GUID_NULL. Only fields the format block holds are read.
void DescribeMediaType(QStringList& lines, const AM_MEDIA_TYPE& mt, int& kind, QString& videoFcc, QString& audioFcc,
                       GUID& subType);
