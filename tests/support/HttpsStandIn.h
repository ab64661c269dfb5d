/*
 * Creates throwaway certificates with the openssl tool, then runs a Python server as a child
 * process and talks to it through files in a temporary directory. Routes go out in routes.json;
 * the port number and the request log come back in files of their own. The constructor blocks
 * until the port is known or the wait runs out, so check Ready before using Origin or Url.
 */
#pragma once
// An HTTPS server of the test's own for the online services: a certificate authority made for
// the test (trusted through ZUV_CA_FILE, or not), answers by path, every request recorded.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <vector>

struct THttpsRequest {
  QString method, path;
  QJsonObject headers;
  QByteArray body;
};

class THttpsStandIn {
 public:
  // trusted: the server's authority goes into ZUV_CA_FILE for this process.
  explicit THttpsStandIn(bool trusted = true) {
    const QString d = FDir.path();
    const auto openssl = [&](const QStringList& args) {
      QProcess p;
      p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      p.setStandardOutputFile(QProcess::nullDevice());
      p.setStandardErrorFile(QProcess::nullDevice());
      p.start(QStringLiteral("openssl"), args);
      // A missing tool, a timeout of 30 seconds, a crash and a nonzero exit code all count as
      // failure.
      return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The order matters: the authority's key and certificate must exist before they can sign the
    // server's request, and the first failure stops the chain. Copying extensions carries the IP
    // address from the request into the certificate, where clients look for the host they
    // connected to.
    FReady = openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/ca.key", "-out", d + "/ca.pem",
                      "-days", "2", "-subj", "/CN=Rerudoza Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
             openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/server.key", "-out", d + "/server.csr",
                      "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}) &&
             openssl({"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
                      "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-copy_extensions", "copy"});
    if (!FReady) return;
    writeRoutes();
    FServer.setProgram(QStringLiteral("/usr/bin/python3"));
    FServer.setArguments({QStringLiteral(ZUV_SOURCE_DIR "/tests/support/https/standin.py"), d + "/server.pem",
                          d + "/server.key", d + "/routes.json", d + "/log.jsonl", d + "/port"});
    FServer.start();
    // Waits at most 200 times 25 ms, 5 seconds in all, for the port file to appear.
    for (int i = 0; i < 200 && !QFile::exists(d + "/port"); ++i) QThread::msleep(25);
    QFile port(d + "/port");
    FReady = port.open(QIODevice::ReadOnly) && (FPort = port.readAll().trimmed().toInt()) > 0;
    if (trusted) qputenv("ZUV_CA_FILE", (d + "/ca.pem").toLocal8Bit());
    else qunsetenv("ZUV_CA_FILE");
  }
  ~THttpsStandIn() {
    FServer.kill();
    FServer.waitForFinished(2000);
    qunsetenv("ZUV_CA_FILE");
  }
  bool Ready() const { return FReady; }
  QString Origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(FPort); }
  QString Url(const QString& path) const { return Origin() + path; }
  void Serve(const QString& path, const QByteArray& body, int status = 200, const QJsonObject& headers = {}) {
    // Base64 lets a body of arbitrary bytes pass through a JSON string; Requests undoes the same
    // encoding for logged bodies.
    FRoutes[path] = QJsonObject{{"status", status}, {"body", QString::fromLatin1(body.toBase64())}, {"headers", headers}};
    writeRoutes();
  }
  std::vector<THttpsRequest> Requests() const {
    std::vector<THttpsRequest> out;
    QFile log(FDir.path() + "/log.jsonl");
    if (!log.open(QIODevice::ReadOnly)) return out;
    // The log is read afresh on each call. The empty piece after the last newline, or a line that
    // does not parse, gives an empty object and is skipped.
    for (const QByteArray& line : log.readAll().split('\n')) {
      const QJsonObject o = QJsonDocument::fromJson(line).object();
      if (o.isEmpty()) continue;
      out.push_back({o["method"].toString(), o["path"].toString(), o["headers"].toObject(),
                     QByteArray::fromBase64(o["body"].toString().toLatin1())});
    }
    return out;
  }

 private:
  void writeRoutes() {
    QJsonObject all;
    for (const auto& [path, route] : FRoutes) all[path] = route;
    // Written under another name first, so that routes.json never appears half filled.
    // QFile::rename does not overwrite, hence the removal before it.
    QFile f(FDir.path() + "/routes.json.tmp");
    if (f.open(QIODevice::WriteOnly)) f.write(QJsonDocument(all).toJson());
    f.close();
    QFile::remove(FDir.path() + "/routes.json");
    QFile::rename(FDir.path() + "/routes.json.tmp", FDir.path() + "/routes.json");
  }
  // Declared before FServer and so destroyed after it: the directory outlives the process that
  // uses it.
  QTemporaryDir FDir;
  QProcess FServer;
  bool FReady = false;
  int FPort = 0;
  std::map<QString, QJsonObject> FRoutes;
};
