#!/usr/bin/env python3
"""Local SMTP and FTP servers for the tests, on 127.0.0.1.

  mailftp.py smtp OUTDIR   - every message received is written as OUTDIR/msgN.eml, with
                             msgN.subject, msgN.rcpt and msgN.att-<name> (attachments)
  mailftp.py smtpfail OUTDIR - answers every message with a permanent failure
  mailftp.py ftp OUTDIR USER PASSWORD - an FTP server rooted at OUTDIR

The first line printed is the port; the server runs until it is killed.
"""
import email
import email.policy
import os
import socket
import sys
import threading


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def smtp(outdir, fail):
    from aiosmtpd.controller import Controller

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            if fail:
                return "554 Transaction failed: refused by the test server"
            n = len([f for f in os.listdir(outdir) if f.endswith(".eml")])
            base = os.path.join(outdir, "msg%d" % n)
            data = envelope.original_content or envelope.content
            msg = email.message_from_bytes(data, policy=email.policy.default)
            for part in msg.walk():
                name = part.get_filename()
                if name:
                    with open(base + ".att-" + os.path.basename(name), "wb") as f:
                        f.write(part.get_payload(decode=True))
            with open(base + ".subject", "w", encoding="utf-8") as f:
                f.write(str(msg["subject"]))
            with open(base + ".rcpt", "w", encoding="utf-8") as f:
                f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos))
            with open(base + ".eml", "wb") as f:
                f.write(data)
            return "250 OK"

    port = free_port()
    controller = Controller(Handler(), hostname="127.0.0.1", port=port)
    controller.start()
    print(port, flush=True)
    threading.Event().wait()


def ftp(outdir, user, password):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging

    logging.disable(logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, outdir, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    mode, outdir = sys.argv[1], sys.argv[2]
    if mode == "ftp":
        ftp(outdir, sys.argv[3], sys.argv[4])
    else:
        smtp(outdir, mode == "smtpfail")
