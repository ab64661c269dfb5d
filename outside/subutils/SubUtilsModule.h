#pragma once
// "utils.dll" of the program's Core folder: the subtitle library (ASS and SSA through libass,
// Blu-ray and DVD pictures through libavcodec) with the eight entry points the subtitle model
// binds, and the text rasterizer the caption drawing binds from it first.
void RegisterSubUtilsModule();
