#!/usr/bin/env python3
"""An independent reader and writer of Solvanta backup files, built only on Python's standard
library and the "cryptography" package, so that tests can show the file format interoperates.

    backup_interop.py encrypt PASSWORD_FILE PLAINTEXT_FILE BACKUP_FILE
    backup_interop.py decrypt PASSWORD_FILE BACKUP_FILE PLAINTEXT_FILE

The password is the whole content of PASSWORD_FILE as bytes. decrypt also insists that the file is
in the exact written form: compact JSON, members in their fixed order, padded standard Base64.
"""
import base64
import json
import os
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

FORMAT = "Solvanta-Backup-v1"
ITERATIONS = 600000
KEYS = ["format", "iterations", "salt", "nonce", "ciphertext", "tag"]


def derive_key(password, salt):
    kdf = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=ITERATIONS)
    return kdf.derive(password)


def encrypt(password, plaintext):
    salt = os.urandom(16)
    nonce = os.urandom(12)
    sealed = AESGCM(derive_key(password, salt)).encrypt(nonce, plaintext, FORMAT.encode("utf-8"))
    ciphertext, tag = sealed[:-16], sealed[-16:]
    encode = lambda data: base64.b64encode(data).decode("ascii")
    document = {
        "format": FORMAT,
        "iterations": ITERATIONS,
        "salt": encode(salt),
        "nonce": encode(nonce),
        "ciphertext": encode(ciphertext),
        "tag": encode(tag),
    }
    return json.dumps(document, separators=(",", ":")).encode("utf-8")


def decrypt(password, text):
    document = json.loads(text.decode("utf-8"))
    if list(document.keys()) != KEYS:
        raise SystemExit("members out of order: %r" % list(document.keys()))
    if json.dumps(document, separators=(",", ":")).encode("utf-8") != text:
        raise SystemExit("not compact JSON")
    if document["format"] != FORMAT or document["iterations"] != ITERATIONS:
        raise SystemExit("unsupported backup")
    field = lambda name: base64.b64decode(document[name], validate=True)
    salt, nonce, ciphertext, tag = field("salt"), field("nonce"), field("ciphertext"), field("tag")
    if (len(salt), len(nonce), len(tag)) != (16, 12, 16):
        raise SystemExit("wrong field sizes")
    return AESGCM(derive_key(password, salt)).decrypt(nonce, ciphertext + tag, FORMAT.encode("utf-8"))


def main(argv):
    if len(argv) != 5 or argv[1] not in ("encrypt", "decrypt"):
        raise SystemExit(__doc__)
    with open(argv[2], "rb") as f:
        password = f.read()
    with open(argv[3], "rb") as f:
        source = f.read()
    result = encrypt(password, source) if argv[1] == "encrypt" else decrypt(password, source)
    with open(argv[4], "wb") as f:
        f.write(result)


if __name__ == "__main__":
    main(sys.argv)
