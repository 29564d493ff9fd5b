#!/usr/bin/env python3
"""Loopback feed server for bench/update_all.sh.

Serves http://127.0.0.1:PORT/<n>.xml, an RSS 2.0 feed of ITEMS items for every whole number n,
with an ETag and a Last-Modified that never change, and answers 304 to a conditional request
that matches them. Binds to a port the system picks and writes its number to --port-file.

Each channel's link is http://127.0.0.1:PORT/site/<n>/, which answers 404 like any other
address, so that what the program fetches of a feed's site comes here too, not to whatever
listens on port 80.

Counts the feed requests of the current pass and writes them, after every answer, to --stats-file
as one line: "requests full not_modified most_open_at_once first_request_time last_answer_time
other_requests" (times in seconds since the epoch, 0 before the first request; other requests
are those of any address but a feed's). GET /_reset starts a new pass and is not counted.
--log keeps the time and address of every request.
"""

import argparse
import email.utils
import hashlib
import os
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# One instant for every feed: a restarted program that kept the validators gets 304 everywhere.
LAST_MODIFIED_TIME = 1798761600  # Fri, 01 Jan 2027 00:00:00 GMT
LAST_MODIFIED = email.utils.formatdate(LAST_MODIFIED_TIME, usegmt=True)
PARAGRAPH = (
    "Le conseil municipal a adopté hier soir le budget de l'année prochaine, après un débat de "
    "plus de trois heures sur la rénovation des écoles, l'entretien des routes communales et "
    "l'ouverture d'une nouvelle médiathèque dans le quartier de la gare. L'opposition a regretté "
    "l'absence de chiffres précis sur le coût de fonctionnement de ce nouvel équipement, tandis "
    "que la majorité a rappelé que les travaux seraient financés pour moitié par la région."
)


def feed_body(number, items, site):
    entries = []
    for item in range(items):
        published = email.utils.formatdate(LAST_MODIFIED_TIME - item * 3600, usegmt=True)
        entries.append(
            f"<item><title>Article {item + 1} du flux {number}</title>"
            f"<link>http://127.0.0.1/articles/{number}/{item + 1}.html</link>"
            f'<guid isPermaLink="false">flux-{number}-article-{item + 1}</guid>'
            f"<pubDate>{published}</pubDate>"
            f"<description>{PARAGRAPH}</description></item>"
        )
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0"><channel>'
        f"<title>Flux {number}</title><link>{site}</link>"
        f"<description>Flux de mesure {number}</description>"
        f"<lastBuildDate>{LAST_MODIFIED}</lastBuildDate>" + "".join(entries) + "</channel></rss>\n"
    ).encode("utf-8")


class Pass:
    """What the server saw of one pass, shared by the handler threads."""

    def __init__(self, stats_file, log_file):
        self.lock = threading.Lock()
        self.stats_file = stats_file
        self.log = open(log_file, "a", encoding="utf-8") if log_file else None
        self.reset()

    def note(self, text):
        """One line of the request log, when there is one: "time what"."""
        if self.log is not None:
            with self.lock:
                self.log.write(f"{time.time():.6f} {text}\n")
                self.log.flush()

    def reset(self):
        with self.lock:
            self.requests = self.full = self.not_modified = self.other = 0
            self.open = self.most_open = 0
            self.first = self.last = 0.0
            self.write_locked()

    def begin(self):
        with self.lock:
            if self.requests == 0:
                self.first = time.time()
            self.requests += 1
            self.open += 1
            self.most_open = max(self.most_open, self.open)

    def end(self, not_modified):
        with self.lock:
            self.open -= 1
            if not_modified:
                self.not_modified += 1
            else:
                self.full += 1
            self.last = time.time()
            self.write_locked()

    def count_other(self):
        with self.lock:
            self.other += 1
            self.write_locked()

    def write_locked(self):
        line = (
            f"{self.requests} {self.full} {self.not_modified} {self.most_open} "
            f"{self.first:.6f} {self.last:.6f} {self.other}\n"
        )
        temporary = self.stats_file + ".tmp"
        with open(temporary, "w", encoding="ascii") as stats:
            stats.write(line)
        os.replace(temporary, self.stats_file)


def make_handler(current_pass, items):
    bodies = {}
    bodies_lock = threading.Lock()

    def body_of(number, port):
        with bodies_lock:
            if number not in bodies:
                body = feed_body(number, items, f"http://127.0.0.1:{port}/site/{number}/")
                bodies[number] = (body, '"' + hashlib.sha1(body).hexdigest()[:16] + '"')
            return bodies[number]

    class FeedHandler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *args):
            pass

        def do_GET(self):
            current_pass.note(self.path)
            if self.path == "/_reset":
                current_pass.reset()
                self.answer(200, b"ok\n", {"Content-Type": "text/plain"})
                return
            name = self.path.lstrip("/")
            if not name.endswith(".xml") or not name[:-4].isdigit():
                current_pass.count_other()
                self.answer(404, b"", {})
                return
            current_pass.begin()
            not_modified = False
            try:
                body, etag = body_of(int(name[:-4]), self.server.server_address[1])
                not_modified = self.matches(etag)
                headers = {"ETag": etag, "Last-Modified": LAST_MODIFIED}
                if not not_modified:
                    headers["Content-Type"] = "application/rss+xml; charset=utf-8"
            finally:
                # Counted as answered before the answer leaves: once it has, the client may start
                # its next request, on another thread of this server, before this one would get
                # here, and two requests of one client would seem open at once for a moment.
                current_pass.end(not_modified)
            self.answer(304 if not_modified else 200, b"" if not_modified else body, headers)

        def matches(self, etag):
            if_none_match = self.headers.get("If-None-Match")
            if if_none_match is not None:
                return etag in [tag.strip() for tag in if_none_match.split(",")] or if_none_match.strip() == "*"
            if_modified_since = self.headers.get("If-Modified-Since")
            if if_modified_since is None:
                return False
            try:
                since = email.utils.parsedate_to_datetime(if_modified_since).timestamp()
            except (TypeError, ValueError):
                return False
            return since >= LAST_MODIFIED_TIME

        def answer(self, status, body, headers):
            self.send_response(status)
            for name, value in headers.items():
                self.send_header(name, value)
            if status != 304:
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if body:
                self.wfile.write(body)
            self.wfile.flush()

    return FeedHandler


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--stats-file", required=True)
    parser.add_argument("--items", type=int, default=50)
    parser.add_argument("--log", help="appends the time and address of every request to this file")
    arguments = parser.parse_args()

    current_pass = Pass(arguments.stats_file, arguments.log)
    server = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(current_pass, arguments.items))
    server.daemon_threads = True
    temporary = arguments.port_file + ".tmp"
    with open(temporary, "w", encoding="ascii") as port_file:
        port_file.write(f"{server.server_address[1]}\n")
    os.replace(temporary, arguments.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
