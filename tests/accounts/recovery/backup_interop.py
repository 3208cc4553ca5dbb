#!/usr/bin/python3
"""Reads and writes recovery backup files with the Python standard library
only, as an independent implementation of the format.

  backup_interop.py decrypt FILE PASSWORD        prints the phrase
  backup_interop.py encrypt FILE PASSWORD PHRASE ITERATIONS
"""
import base64
import hashlib
import hmac
import json
import os
import struct
import sys

SCHEMA = "tavin-seed-backup/v1"


def keys(password, salt, iterations):
    derived = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, iterations, 64)
    return derived[:32], derived[32:]


def keystream_xor(key, nonce, data):
    out = bytearray()
    counter = 0
    while len(out) < len(data):
        out += hmac.new(key, nonce + struct.pack(">I", counter), hashlib.sha256).digest()
        counter += 1
    return bytes(a ^ b for a, b in zip(data, out))


def mac_input(iterations, salt, nonce, ciphertext):
    return SCHEMA.encode("utf-8") + struct.pack(">I", iterations & 0xFFFFFFFF) + salt + nonce + ciphertext


def decrypt(path, password):
    with open(path, "rb") as handle:
        document = json.loads(handle.read().decode("utf-8"))
    assert document["schema"] == SCHEMA
    iterations = document["iterations"]
    salt, nonce, ciphertext, tag = (base64.b64decode(document[k], validate=True)
                                    for k in ("salt", "nonce", "ciphertext", "mac"))
    enc_key, mac_key = keys(password, salt, iterations)
    expected = hmac.new(mac_key, mac_input(iterations, salt, nonce, ciphertext), hashlib.sha256).digest()
    if not hmac.compare_digest(expected, tag):
        sys.exit("tag mismatch")
    print(keystream_xor(enc_key, nonce, ciphertext).decode("utf-8"))


def encrypt(path, password, phrase, iterations):
    salt, nonce = os.urandom(16), os.urandom(16)
    enc_key, mac_key = keys(password, salt, iterations)
    ciphertext = keystream_xor(enc_key, nonce, phrase.encode("utf-8"))
    tag = hmac.new(mac_key, mac_input(iterations, salt, nonce, ciphertext), hashlib.sha256).digest()
    document = {"schema": SCHEMA, "kdf": "pbkdf2-hmac-sha256", "iterations": iterations,
                "salt": base64.b64encode(salt).decode(), "nonce": base64.b64encode(nonce).decode(),
                "ciphertext": base64.b64encode(ciphertext).decode(), "mac": base64.b64encode(tag).decode()}
    with open(path, "w", encoding="utf-8") as handle:
        json.dump(document, handle, separators=(",", ":"))


if __name__ == "__main__":
    if sys.argv[1] == "decrypt":
        decrypt(sys.argv[2], sys.argv[3])
    else:
        encrypt(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
