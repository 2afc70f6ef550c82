"""Serves the built page from a directory on 127.0.0.1, on a port the system picks, and
beside it the files a test puts in `extra` (a path such as "/journals/a.journal" to bytes).

A thread of the test's own process: it cannot outlive the test, and its port is known at
once (http.server's command line does not say which port 0 became).
"""

import functools
import http.server
import threading


class _Handler(http.server.SimpleHTTPRequestHandler):
    # The browser compiles the module while it downloads only when it comes as wasm.
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        # Every load of the page gets what web.sh built last, never a cached older build.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        data = self.server.extra.get(self.path.split("?")[0])
        if data is None:
            return super().do_GET()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, format, *args):
        pass


class PageServer:
    def __init__(self, directory):
        handler = functools.partial(_Handler, directory=str(directory))
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self._server.daemon_threads = True
        self._server.extra = {}
        self.extra = self._server.extra
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def url(self, path="index.html"):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(timeout=10)
