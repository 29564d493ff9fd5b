#!/usr/bin/env python3
"""A real SMTP server on 127.0.0.1 for the mail tests.

Usage: smtp_sink.py DIRECTORY [--refuse ADDRESS] [--login USER PASSWORD]

Listens on a free port and prints it on a line of its own once it accepts connections. Each
message it takes becomes two files in DIRECTORY: N.eml, the bytes received after DATA (dot-stuffing
undone), and N.json, the envelope and the message as Python's own mail parser reads it (headers and
text decoded), written last so that its presence means the message is complete.

--refuse answers RCPT for ADDRESS with a 550 and an explanation. --login requires AUTH with
these credentials before MAIL and refuses others with a 535.
"""

import argparse
import asyncio
import email
import email.policy
import json
import logging
import os
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

REFUSAL = "550 5.1.1 Destinataire inconnu sur ce serveur"


class Sink:
    def __init__(self, directory, refused):
        self.directory = directory
        self.refused = refused
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address == self.refused:
            return REFUSAL
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        raw = envelope.original_content
        message = email.message_from_bytes(raw, policy=email.policy.default)
        decoded = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "headers": {name: str(value) for name, value in message.items()},
            "text": message.get_content(),
        }
        self.write(f"{self.count}.eml", raw)
        self.write(f"{self.count}.json", json.dumps(decoded, ensure_ascii=False).encode("utf-8"))
        return "250 Message accepted"

    def write(self, name, data):
        temporary = os.path.join(self.directory, name + ".part")
        with open(temporary, "wb") as file:
            file.write(data)
        os.replace(temporary, os.path.join(self.directory, name))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--refuse")
    parser.add_argument("--login", nargs=2, metavar=("USER", "PASSWORD"))
    arguments = parser.parse_args()

    # A login over plain SMTP is what the tests mean to do: no warning about it on their output.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)

    sink = Sink(arguments.directory, arguments.refuse)
    options = {}
    if arguments.login:
        user, password = (value.encode("utf-8") for value in arguments.login)

        def authenticate(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and auth_data.login == user and auth_data.password == password
            return AuthResult(success=ok, handled=False)

        options = {"authenticator": authenticate, "auth_required": True, "auth_require_tls": False}

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(sink, hostname="sink.localhost", **options), "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
