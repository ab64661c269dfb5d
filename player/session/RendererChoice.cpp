/*
 * Picks the renderer value for a DVD: 7 becomes 15 and stays, 9 becomes 17 and falls back to 1.
 */
#include "player/session/RendererChoice.h"

int DvdRendererValue(int device, int dvdDevice, bool& textureType) {
  if (dvdDevice >= 6 && dvdDevice <= 9) device = dvdDevice + 8;
  else if (dvdDevice >= 1) device = dvdDevice;
  if (device >= 6 && device != 14 && device != 15 && device != 16) {
    device = 1;
    textureType = false;
  }
  return device;
}
