#!/usr/bin/env python3
"""A small score server on a loopback port for the watch test: the leaderboard's table, the
player's place and the kept run of one name (a replay file given on the command line, sent as
base64url), as docs/REPLAY.md has them. Prints its port, then serves until killed.
    board_server.py REPLAY_FILE NAME"""
import base64
import http.server
import sys
import urllib.parse

replay = base64.urlsafe_b64encode(open(sys.argv[1], 'rb').read()).rstrip(b'=')
name = sys.argv[2]


class Board(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        form = dict(urllib.parse.parse_qsl(self.rfile.read(length).decode(), keep_blank_values=True))
        action = form.get('action')
        status, body = 200, b'OK'
        if action == 'GetScores':
            body = f'{name},42,other,7'.encode()
        elif action == 'GetRank':
            body = b'2,2'
        elif action == 'GetReplay':
            status, body = (200, replay) if form.get('username') == name else (404, b'')
        self.send_response(status)
        self.send_header('Content-Type', 'text/plain')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Board)
print(server.server_address[1], flush=True)
server.serve_forever()
