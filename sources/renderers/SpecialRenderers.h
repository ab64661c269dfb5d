#pragma once
// Makes the special renderers available to graph building by their class ids.
void RegisterSpecialRenderers();
