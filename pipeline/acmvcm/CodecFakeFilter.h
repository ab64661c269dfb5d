#pragma once
// Probing a codec DLL: a Video for Windows decompressor or an ACM codec becomes a filter
// registration of its bridge filter, which graph building then offers as any candidate.
#include "pipeline/mapper/FakeFilterMapper.h"

// Nil when the DLL is neither; the caller owns the result. A DLL that is both is a video driver.
TFakeFilter* CreateCodecFakeFilter(const QString& FileName);

// Makes the two bridge filters available to graph building by their class ids.
void RegisterAcmVcmFilters();
