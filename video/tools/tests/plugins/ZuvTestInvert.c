/* A version-3 DScaler filter for the host's tests: inverts the luma of history picture 0 and
   offers one setting of each kind. */
#include "video/tools/DScalerApi.h"

/* gSettings points at these values, and two of them are also exposed at the end of the file. The
   slider starts at 40 while its default is 50, so a reset to defaults is visible. */
static intptr_t gOnOff = 0, gYesNo = 1, gItem = 0, gSlider = 40, gText = 0;
static const char* gItems[] = {"First", "Second", "Third"};
int32_t ZuvTestChanges = 0; /* how many change callbacks ran */
int32_t ZuvTestStarts = 0;

static int32_t changed(intptr_t value) {
  (void)value;
  ++ZuvTestChanges;
  return 1;
}

static TDScalerSetting gSettings[5] = {
    {"Enabled", DSCALER_SETTING_ONOFF, 0, &gOnOff, 0, 0, 1, 1, 1, 0, "ZuvTestInvert", "Enabled", changed},
    {"Strong", DSCALER_SETTING_YESNO, 0, &gYesNo, 1, 0, 1, 1, 1, 0, "ZuvTestInvert", "Strong", changed},
    {"Mode", DSCALER_SETTING_ITEMFROMLIST, 0, &gItem, 1, 0, 2, 1, 1, gItems, "ZuvTestInvert", "Mode", changed},
    {"Amount", DSCALER_SETTING_SLIDER, 0, &gSlider, 50, 10, 2000, 5, 1, 0, "ZuvTestInvert", "Amount", changed},
    {"Label", DSCALER_SETTING_CHARSTRING, 0, &gText, 0, 0, 12, 1, 1, 0, 0, 0, changed},
};

/* Works in place on every second byte, the luma of packed 4:2:2, and leaves the chroma between
   untouched: 16 becomes 239. A second run restores the picture. */
static int32_t invert(TDeinterlaceInfo* info) {
  TPicture* p = info->PictureHistory[0];
  for (int32_t y = 0; y < info->FrameHeight; ++y) {
    uint8_t* row = p->pData + (intptr_t)y * info->InputPitch;
    for (int32_t x = 0; x < info->FrameWidth; ++x) row[2 * x] = (uint8_t)(255 - row[2 * x]);
  }
  return 1;
}

static void start(void) { ++ZuvTestStarts; }

/* The 5 is the number of entries in gSettings and has to change with that array. */
static TFILTER_METHOD gMethod = {sizeof(TFILTER_METHOD), 3, "Zuv Test Invert", 0, invert, start, 0, 0, 5, gSettings, 1};

TFILTER_METHOD* GetFilterPluginInfo(int32_t cpuFeatureFlags) {
  (void)cpuFeatureFlags;
  return &gMethod;
}

intptr_t* ZuvTestSliderValue(void) { return &gSlider; }
intptr_t* ZuvTestItemValue(void) { return &gItem; }
