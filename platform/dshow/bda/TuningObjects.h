#pragma once
// The system's tuning objects as this platform has them: DVB, DVB-S and ATSC tuning spaces, the
// locators of the four kinds of network, tune requests, and the container of the registered
// spaces, which lasts as long as the process. Each object keeps the values it is given.
#include "platform/dshow/BdaInterfaces.h"

// Makes the class ids above creatable (CLSID_SystemTuningSpaces, the spaces and the locators).
void RegisterBdaTuningClasses();
