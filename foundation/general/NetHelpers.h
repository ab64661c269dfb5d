#pragma once
// Blocking network probes, and the player's user agent.
#include <QByteArray>
#include <QString>
#include <functional>

// The user agent of every request the player makes about a medium and what may lie beside it (the
// URL reader's, the address probe's, the splitters' and the subtitle downloads'): the server of a
// medium sees one client.
QString PlayerUserAgent();

// True for an HTTP status of 200 or 302 within the 5 s connect and receive limits.
bool HttpGetOk(const QString& url);
// True when a TCP connect to the IPv4 address and port succeeds; the socket is closed at once.
bool TcpPortOpen(int port, const QString& ipv4Address);

// Downloads an http or https resource through the user's proxy settings, at most maxBytes of
// it. Once the first firstBlock bytes (or the whole of a shorter body) have arrived they are
// offered to accept, which may drop the download. False, with nothing in body, when the
// transfer fails, the server answers with an error status or accept refuses.
bool HttpFetchBytes(const QString& url, qsizetype maxBytes, qsizetype firstBlock,
                    const std::function<bool(const QByteArray& first)>& accept, QByteArray& body);
