#pragma once
// A desktop home of its own for a test: the XDG folders point into a temporary folder while it
// lives, and the desktop's own tool answers from there.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

class TXdgHome {
 public:
  TXdgHome() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* old = getenv(name);
      FSaved.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
    }
    setenv("XDG_CONFIG_HOME", Config().toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", Data().toUtf8().constData(), 1);
  }
  ~TXdgHome() {
    for (const auto& s : FSaved)
      if (s.set) setenv(s.name.c_str(), s.value.c_str(), 1);
      else unsetenv(s.name.c_str());
  }
  QString Path() const { return FHome.path(); }
  QString Config() const { return FHome.path() + "/config"; }
  QString Data() const { return FHome.path() + "/data"; }
  QString MimeApps() const { return Config() + "/mimeapps.list"; }

  // An installed program of that name in this home.
  QString Program(const char* name) const {
    QDir().mkpath(FHome.path() + "/bin");
    const QString path = FHome.path() + "/bin/" + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("#!/bin/sh\n");
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  // An installed application whose desktop entry is name.desktop.
  void Application(const char* name) const {
    QDir().mkpath(Data() + "/applications");
    QFile f(Data() + "/applications/" + name + ".desktop");
    if (f.open(QIODevice::WriteOnly))
      f.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" + Program(name).toUtf8() + " %F\n");
  }
  void WriteMimeApps(const QByteArray& text) const {
    QDir().mkpath(Config());
    QFile f(MimeApps());
    if (f.open(QIODevice::WriteOnly)) f.write(text);
  }
  QByteArray ReadMimeApps() const {
    QFile f(MimeApps());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // What the desktop's tool answers as the type's default application, in this home only.
  QString QueryDefault(const QString& type) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config());
    env.insert(QStringLiteral("XDG_DATA_HOME"), Data());
    env.insert(QStringLiteral("HOME"), FHome.path());
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

 private:
  struct TSaved {
    std::string name, value;
    bool set;
  };
  QTemporaryDir FHome;
  std::vector<TSaved> FSaved;
};
