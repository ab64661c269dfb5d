#pragma once
// The two-line description of a media type in the playback information: the major type and
// sub type, then the format's main numbers.
#include <QStringList>
#include "platform/dshow/FilterInterfaces.h"

QStringList MediaTypeSummary(const AM_MEDIA_TYPE& mt);
