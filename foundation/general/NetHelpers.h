#pragma once
// Blocking network probes.
#include <QString>

// True for an HTTP status of 200 or 302 within the 5 s connect and receive limits.
bool HttpGetOk(const QString& url);
// True when a TCP connect to the IPv4 address and port succeeds; the socket is closed at once.
bool TcpPortOpen(int port, const QString& ipv4Address);
