#!/usr/bin/env python3
"""A loopback stand-in for the classic service and DeepL, for the packaged Windows program.

usage: stand_in.py <port> <request-log> <deepl-key>
Answers the classic service's GET with its page, and DeepL's POST /v2/translate with its JSON
when the request carries the key, 403 otherwise. Logs each request line, and for DeepL whether
the key came. Stops by itself after two minutes.
"""
import http.server
import json
import sys
import threading

port, log_path, key = int(sys.argv[1]), sys.argv[2], sys.argv[3]


class StandIn(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log(self, line):
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(line + "\n")

    def answer(self, status, content_type, body):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.log(self.requestline)
        self.answer(200, "text/html; charset=utf-8",
                    '<html><body><textarea name="after" id="after">你好，世界</textarea>'
                    "</body></html>")

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        keyed = self.headers.get("Authorization") == "DeepL-Auth-Key " + key
        self.log(f"{self.requestline} key={'yes' if keyed else 'no'}")
        if not keyed:
            self.answer(403, "application/json", '{"message": "Forbidden"}')
            return
        self.answer(200, "application/json", json.dumps(
            {"translations": [{"detected_source_language": "ZH", "text": "こんにちは"}]},
            ensure_ascii=False))

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), StandIn)
open(log_path, "a").close()  # the log, empty, says that the server listens
threading.Timer(120, server.shutdown).start()
server.serve_forever()
