#pragma once
// The frame log's picture files, written by one thread of the process: a renderer that stops or
// goes never waits for a picture to be encoded, so the times logged stay those of the player.
// Each file appears whole: it is written aside and then renamed.
#include <QImage>
#include <QString>
#include <functional>

// Queues the picture `make` gives, to be written as a PNG file at `path`.
void WriteFramePicture(std::function<QImage()> make, const QString& path);
// Waits until every picture queued so far is in its file and the writer has ended. The program
// calls it before it ends.
void FlushFramePictures();
