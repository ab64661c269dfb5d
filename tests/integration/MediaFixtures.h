#pragma once
// Small MP4/QuickTime files made with the ffmpeg tool into a temporary folder, once per test
// program, each from a list of argument vectors (no shell).
#include <QString>
#include <QByteArray>
#include <QStringList>
#include <functional>
#include <vector>

struct TFixtureRecipe {
  QString name;  // the file made in the folder
  // ffmpeg runs in order (mkvmerge for a step that begins with "mkvmerge"); "{out}" stands for
  // the file, "{dir}" for the folder.
  std::vector<QStringList> steps;
  QStringList needs;  // fixtures made first (their files are in "{dir}")
  // Run on the bytes the steps made (a damaged box, a cut); false when the file lacks what it patches.
  std::function<bool(QByteArray&)> patch;
};

// The recipes of every file the integration tests play.
const std::vector<TFixtureRecipe>& FixtureRecipes();

// True when the ffmpeg and ffprobe tools can be started.
bool FfmpegToolsAvailable();

// The path of the named fixture, made on first request in a folder that lives as long as the
// program; empty (error says why) when ffmpeg failed or the name is unknown.
QString FixturePath(const QString& name, QString* error = nullptr);
