#pragma once
// Registers the audio CD, video CD and DVD title-set readers for the source chain.
void RegisterDiscReaders();
