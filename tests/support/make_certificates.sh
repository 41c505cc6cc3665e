#!/usr/bin/env bash
# Makes, in the current folder, a certificate authority (ca.pem), a certificate for 127.0.0.1 that
# it signed (server.pem, server.key) and a self-signed one for 127.0.0.1 (stranger.pem,
# stranger.key). Valid for two days from now, so that no clock makes them stale during a run.
set -e
# $subject stands for two options, split where it is used.
subject='-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1'
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout ca.key -out ca.pem \
    -subj '/CN=Quorvane test authority' 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr $subject 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout stranger.key -out stranger.pem \
    $subject 2>/dev/null
