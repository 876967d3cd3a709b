#!/usr/bin/env python3
"""A local HTTPS machine-translation server for the tests, on 127.0.0.1.

  translate.py translate OUTDIR KEY [LIFETIME_SECONDS]

At start it makes a self-signed certificate for IP 127.0.0.1 (OUTDIR/cert.pem, with openssl),
then prints the port. It answers
  /Data.ashx/Bing/MicrosoftTranslator/v1/Translate  the Atom feed (basic authentication KEY:KEY,
                                                    else 401); the translation is "<To>:<Text>"
  /?hl=en&tab=wT&q=en/es/<text>                     the translation page, result_box "<to>:<text>"
  /jsapi                                            the script loader; with langpair= the JSON reply
  /wsdl  and  POST /soap                            the SOAP service (Hello -> Bonjour, world -> monde)
Every request is appended to OUTDIR/requests.jsonl (method, raw path, headers, body) before it is
answered. While OUTDIR/override.json exists ({"status", "body", "ctype", "delay", "path"}) a
request whose path starts with "path" (default: any) gets that reply instead. The server ends by
itself after LIFETIME_SECONDS (default 300).
"""
import base64
import json
import os
import re
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

OUTDIR = sys.argv[2]
KEY = sys.argv[3] if len(sys.argv) > 3 else ""
LIFETIME = float(sys.argv[4]) if len(sys.argv) > 4 else 300.0
LOCK = threading.Lock()

ATOM = """<?xml version="1.0" encoding="utf-8" standalone="yes"?>
<feed xml:base="https://127.0.0.1/Data.ashx/Bing/MicrosoftTranslator/v1/"
 xmlns:d="http://schemas.microsoft.com/ado/2007/08/dataservices"
 xmlns:m="http://schemas.microsoft.com/ado/2007/08/dataservices/metadata"
 xmlns="http://www.w3.org/2005/Atom"><title type="text" /><id>x</id>{entries}</feed>"""
ENTRY = """<entry><id>e</id><title type="text">Translation</title><content type="application/xml">
<m:properties><d:Text m:type="Edm.String">{text}</d:Text></m:properties></content></entry>"""

WSDL = """<?xml version="1.0" encoding="utf-8"?>
<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
 xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" targetNamespace="http://www.example.org/translate">
 <wsdl:service name="TranslateService"><wsdl:port name="TranslationServiceSoap" binding="tns:b">
 <soap:address location="https://127.0.0.1:{port}/soap" /></wsdl:port></wsdl:service>
</wsdl:definitions>"""
SOAP_REPLY = """<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>
<TranslateResponse xmlns="{ns}"><TranslateResult>{text}</TranslateResult></TranslateResponse>
</soap:Body></soap:Envelope>"""
WORDS = {"Hello": "Bonjour", "world": "monde"}


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def literal(value):
    value = urllib.parse.unquote(value)
    if value.startswith("'") and value.endswith("'") and len(value) >= 2:
        value = value[1:-1]
    return value.replace("''", "'")


def raw_query(path):
    """The query's parameters split at "&" before decoding, so encoded "&" stays inside."""
    out = {}
    if "?" in path:
        for part in path.split("?", 1)[1].split("&"):
            name, _, value = part.partition("=")
            out[name] = value
    return out


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {"method": self.command, "path": self.path,
                 "headers": {k: v for k, v in self.headers.items()},
                 "body": body.decode("utf-8", "replace")}
        with LOCK:
            with open(os.path.join(OUTDIR, "requests.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    def reply(self, status, body, ctype="text/xml; charset=utf-8", extra=None):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        try:
            self.wfile.write(data)
        except OSError:
            pass

    def override(self):
        path = os.path.join(OUTDIR, "override.json")
        try:
            with open(path, encoding="utf-8") as f:
                o = json.load(f)
        except (OSError, ValueError):
            return False
        if not self.path.startswith(o.get("path", "")):
            return False
        time.sleep(float(o.get("delay", 0)))
        self.reply(int(o.get("status", 200)), o.get("body", ""), o.get("ctype", "text/xml; charset=utf-8"))
        return True

    def do_GET(self):
        self.record(b"")
        if self.override():
            return
        q = raw_query(self.path)
        if self.path.startswith("/Data.ashx/Bing/MicrosoftTranslator/v1/Translate"):
            want = "Basic " + base64.b64encode((KEY + ":" + KEY).encode()).decode()
            if self.headers.get("Authorization") != want:
                self.reply(401, "Unauthorized", "text/plain", {"WWW-Authenticate": 'Basic realm="x"'})
                return
            text = literal(q.get("Text", ""))
            to = literal(q.get("To", ""))
            self.reply(200, ATOM.format(entries=ENTRY.format(text=esc(to + ":" + text))))
        elif self.path.startswith("/jsapi"):
            if "langpair" in q:
                pair = urllib.parse.unquote(q["langpair"])
                text = urllib.parse.unquote(q.get("q", ""))
                body = {"responseData": {"translatedText": pair.split("|")[-1] + ":" + text},
                        "responseStatus": 200, "responseDetails": None}
                self.reply(200, json.dumps(body), "application/json; charset=utf-8")
            else:
                self.reply(200, "var google = {};", "text/javascript")
        elif self.path.startswith("/wsdl"):
            self.reply(200, WSDL.format(port=self.server.server_address[1]))
        elif self.path.startswith("/?") or self.path == "/":
            text = urllib.parse.unquote(q.get("q", ""))
            parts = text.split("/", 2)
            to = parts[1] if len(parts) == 3 else ""
            word = parts[2] if len(parts) == 3 else ""
            body = ('<html><head><title>Translate</title></head><body><div id="gt-res">'
                    '<span id="result_box" class="short_text"><span class="hps">%s</span></span>'
                    '</div></body></html>') % esc(to + ":" + word if word else "")
            self.reply(200, body, "text/html; charset=utf-8")
        else:
            self.reply(404, "Not found", "text/plain")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.record(body)
        if self.override():
            return
        if not self.path.startswith("/soap"):
            self.reply(404, "Not found", "text/plain")
            return
        text = body.decode("utf-8")
        m = re.search(r"<(?:\w+:)?Text>(.*?)</(?:\w+:)?Text>", text, re.S)
        ns = re.search(r'<(?:\w+:)?Translate xmlns(?::\w+)?="([^"]*)"', text)
        value = m.group(1) if m else ""
        for a, b in WORDS.items():
            value = re.sub(r"\b%s\b" % a, b, value)
        self.reply(200, SOAP_REPLY.format(ns=ns.group(1) if ns else "", text=value))


def main():
    cert = os.path.join(OUTDIR, "cert.pem")
    key = os.path.join(OUTDIR, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Timer(LIFETIME, lambda: os._exit(0)).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    os.makedirs(OUTDIR, exist_ok=True)
    main()
