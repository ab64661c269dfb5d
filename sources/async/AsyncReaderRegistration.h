#pragma once
// Makes the program's own cached file reader available to the source chain.
void RegisterAsyncReaders();
