#!/usr/bin/python3
# An HTTPS stand-in for the online services: answers from a routes file, every request logged.
#   standin.py CERT KEY ROUTES LOG PORTFILE
# ROUTES is JSON: {"/path?query" or "/path": {"status": 200, "body": base64, "type": "..."}};
# the log gets one JSON line per request: method, path, headers, body (base64).
import base64, http.server, json, ssl, sys, threading

cert, key, routes_file, log_file, port_file = sys.argv[1:6]
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with lock:
            with open(log_file, "a") as log:
                log.write(json.dumps({"method": self.command, "path": self.path,
                                      "headers": {k.lower(): v for k, v in self.headers.items()},
                                      "body": base64.b64encode(body).decode()}) + "\n")
            with open(routes_file) as f:
                routes = json.load(f)
        route = routes.get(self.path) or routes.get(self.path.split("?")[0])
        if route is None:
            route = {"status": 404, "body": base64.b64encode(b"404 Not Found").decode()}
        data = base64.b64decode(route.get("body", ""))
        self.send_response(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Type", route.get("type", "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = answer
    do_POST = answer


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
