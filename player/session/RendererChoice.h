#pragma once
// The renderer value a DVD plays through: DVDVideoDevice, its 6 to 9 naming the outside
// renderers 14 to 17 and 0 keeping VideoRenderDevice; only 1 to 5 and 14 to 16 play a DVD, the
// rest become 1 (the texture option then goes off).
int DvdRendererValue(int device, int dvdDevice, bool& textureType);
