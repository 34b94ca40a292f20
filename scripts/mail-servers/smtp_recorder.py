"""An SMTPS server for tests: implicit TLS, AUTH PLAIN with one password,
and a JSON line per received message with the EHLO name, the envelope and
the exact bytes (base64) as transmitted.

Some recipients make it fail on purpose, at RCPT or after the message:
  hangup-at-rcpt@…    closes the connection instead of answering RCPT
  unknown@…           550 to RCPT
  hangup-after-data@… records the message, then closes without a reply
  defer-data@…        451 after the message, nothing recorded
  reject-data@…       554 after the message, nothing recorded
"""
import argparse
import asyncio
import base64
import json
import ssl

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Recorder:
    def __init__(self, log_path):
        self.log_path = log_path

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        local = address.split("@")[0]
        if local == "hangup-at-rcpt":
            server.transport.abort()
            return "421 closing"
        if local == "unknown":
            return "550 5.1.1 no such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        locals_ = {address.split("@")[0] for address in envelope.rcpt_tos}
        if "defer-data" in locals_:
            return "451 4.3.0 try again later"
        if "reject-data" in locals_:
            return "554 5.7.1 message refused"
        record = {
            "ehlo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "data": base64.b64encode(envelope.original_content).decode("ascii"),
        }
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(record) + "\n")
        if "hangup-after-data" in locals_:
            server.transport.abort()
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.password == args.password.encode()
        return AuthResult(success=ok, handled=False)

    controller = Controller(
        Recorder(args.log), hostname="127.0.0.1", port=args.port, ssl_context=context,
        authenticator=authenticate, auth_require_tls=False, decode_data=False,
    )
    controller.start()
    try:
        asyncio.get_event_loop().run_forever()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
