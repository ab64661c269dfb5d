/* A half-height DScaler deinterlacer for the host's tests: the even field, line by line, into
   the upper half of the target. */
#include <string.h>
#include "video/tools/DScalerApi.h"

int32_t ZuvTestShowUI = 0;
int32_t ZuvTestLastFlags = -1;

static int32_t bob(TDeinterlaceInfo* info) {
  TPicture* p = info->PictureHistory[0];
  ZuvTestLastFlags = (int32_t)p->Flags;
  for (int32_t y = 0; y < info->FieldHeight; ++y)
    memcpy(info->Overlay + (intptr_t)y * info->OverlayPitch, p->pData + (intptr_t)y * info->InputPitch,
           (size_t)info->LineLength);
  return 1;
}

static void showUI(void* parent) {
  (void)parent;
  ++ZuvTestShowUI;
}

static TDEINTERLACE_METHOD gMethod = {"Zuv Test Bob", 1, bob, 0, 0, 0, 0, showUI, 0, 1, 0};

TDEINTERLACE_METHOD* GetDeinterlacePluginInfo(int32_t cpuFeatureFlags) {
  (void)cpuFeatureFlags;
  return &gMethod;
}
