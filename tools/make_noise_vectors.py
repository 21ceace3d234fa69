#!/usr/bin/python3
"""Known-answer vectors for the phone-desktop handshake, made by another Noise implementation.

The handshake code (src/core/net/noise_handshake.*) is tested against these bytes, so that a
misreading of the Noise framework shared by both of our roles (nonce byte order, HKDF output
order, what the handshake hash covers, which split key seals which direction) fails a test
instead of passing a round trip. The vectors come from Debian's python3-dissononce, a Noise
implementation over OpenSSL (python3-cryptography), not over libsodium as ours is.

What is made, for Noise_XX_25519_ChaChaPoly_SHA256 with the protocol's prologue (the pairing
handshake):
  - fixed long-term and ephemeral X25519 secrets for both sides, fixed pairing nonces and names;
  - the three handshake messages carrying the payloads as docs/protocol.md section 4.2 gives
    them (message 1 empty; message 2 the commitment to the desktop's pairing nonce and its name;
    message 3 the phone's pairing nonce and its name), and the handshake hash after each one;
  - one transport message each way under the split keys as Noise sends it (nonce 0, no
    associated data), and one Sealed message each way as section 4.4 frames it (the desktop's
    first, a Welcome at counter 0; the phone's at counter 300, whose nonce needs two bytes);
  - the pairing code both screens show (section 4.3), from the hash after message 3.
And for Noise_IK_25519_ChaChaPoly_SHA256 with the same prologue and long-term keys and fresh
ephemeral ones (the proving handshake of a phone that paired already, section 4.2):
  - its two messages carrying the payloads of section 4.2 (message 1 the phone's name, message 2
    the desktop's), and the handshake hash after each one;
  - one Sealed message each way under its split keys (the desktop's Welcome at counter 0, the
    phone's first message at counter 0).

Regenerate (by hand; the tests only read the checked-in output):
    apt-get install python3-dissononce
    /usr/bin/python3 tools/make_noise_vectors.py > tests/crypto/noise_vectors.inc
Run it with Debian's /usr/bin/python3: the package installs into that interpreter only. The
output is the same on every run (nothing is random), so a diff after regenerating means the
inputs here, or the other implementation, changed.
"""

import hashlib
import sys

import dissononce
from dissononce.cipher.chachapoly import ChaChaPolyCipher
from dissononce.dh.private import PrivateKey
from dissononce.dh.x25519.x25519 import X25519DH
from dissononce.extras.dh.dangerous.dh_nogen import NoGenDH
from dissononce.hash.sha256 import SHA256Hash
from dissononce.processing.handshakepatterns.interactive.IK import IKHandshakePattern
from dissononce.processing.handshakepatterns.interactive.XX import XXHandshakePattern
from dissononce.processing.impl.cipherstate import CipherState
from dissononce.processing.impl.handshakestate import HandshakeState
from dissononce.processing.impl.symmetricstate import SymmetricState

PROTOCOL_NAME = "Noise_XX_25519_ChaChaPoly_SHA256"
IK_PROTOCOL_NAME = "Noise_IK_25519_ChaChaPoly_SHA256"
PROLOGUE = b"tiltaim protocol 3"
SEALED_TYPE = 0x0B
WELCOME_TYPE = 0x02
PROTOCOL_VERSION = 3


def fixed(label):
    """32 bytes that anyone can recompute from their label."""
    return hashlib.sha256(b"tiltaim known answer " + label.encode()).digest()


def packed(value):
    """The protocol's packed u32: 7 bits a byte, lowest first, high bit on all but the last."""
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def text(value):
    raw = value.encode()
    return packed(len(raw)) + raw


PHONE_STATIC = fixed("phone static")
PHONE_EPHEMERAL = fixed("phone ephemeral")
DESKTOP_STATIC = fixed("desktop static")
DESKTOP_EPHEMERAL = fixed("desktop ephemeral")
IK_PHONE_EPHEMERAL = fixed("phone ephemeral, proving")
IK_DESKTOP_EPHEMERAL = fixed("desktop ephemeral, proving")
PHONE_NONCE = fixed("phone pairing nonce")
DESKTOP_NONCE = fixed("desktop pairing nonce")
DESKTOP_NAME = "Study desktop"
# Longer than 127 bytes, so its packed length takes two bytes.
PHONE_NAME = "Phone of a tester whose name is long enough to need a two-byte length, " \
             "0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRS"
assert 128 <= len(PHONE_NAME) <= 256

PAYLOAD_1 = b""
PAYLOAD_2 = hashlib.sha256(b"tiltaim pairing commitment" + DESKTOP_NONCE).digest() + text(
    DESKTOP_NAME)
PAYLOAD_3 = PHONE_NONCE + text(PHONE_NAME)

TRANSPORT_PHONE_PLAIN = b"phone to desktop under the first split key"
TRANSPORT_DESKTOP_PLAIN = b"desktop to phone under the second split key"
WELCOME_PLAIN = bytes([WELCOME_TYPE]) + PROTOCOL_VERSION.to_bytes(2, "little") + packed(1)
SEALED_PHONE_COUNTER = 300
SEALED_PHONE_PLAIN = b"the phone's 301st sealed message"
IK_PAYLOAD_1 = text(PHONE_NAME)
IK_PAYLOAD_2 = text(DESKTOP_NAME)
IK_SEALED_PHONE_PLAIN = b"the phone's first sealed message"


def side(initiator, static_secret, ephemeral_secret, pattern=None, name=PROTOCOL_NAME,
         remote_static_secret=None):
    dh = X25519DH()
    state = HandshakeState(SymmetricState(CipherState(ChaChaPolyCipher()), SHA256Hash()),
                           NoGenDH(dh, PrivateKey(ephemeral_secret)))
    rs = None
    if remote_static_secret is not None:
        rs = dh.generate_keypair(PrivateKey(remote_static_secret)).public
    state.initialize(pattern or XXHandshakePattern(), initiator, PROLOGUE,
                     s=dh.generate_keypair(PrivateKey(static_secret)), rs=rs)
    assert state.protocol_name == name, state.protocol_name
    return state


def handshake_hash(state):
    return state.symmetricstate.get_handshake_hash()


def sealed(cipherstate, counter, plain):
    header = bytes([SEALED_TYPE]) + packed(counter)
    cipherstate.set_nonce(counter)
    return header + cipherstate.encrypt_with_ad(header, plain)


def main():
    phone = side(True, PHONE_STATIC, PHONE_EPHEMERAL)
    desktop = side(False, DESKTOP_STATIC, DESKTOP_EPHEMERAL)
    out = []

    def put(name, value):
        out.append((name, value))

    put("prologue", PROLOGUE)
    put("phone_static_secret", PHONE_STATIC)
    put("phone_static_public", phone.s.public.data)
    put("phone_ephemeral_secret", PHONE_EPHEMERAL)
    put("desktop_static_secret", DESKTOP_STATIC)
    put("desktop_static_public", desktop.s.public.data)
    put("desktop_ephemeral_secret", DESKTOP_EPHEMERAL)
    put("phone_pairing_nonce", PHONE_NONCE)
    put("desktop_pairing_nonce", DESKTOP_NONCE)
    put("phone_name", PHONE_NAME.encode())
    put("desktop_name", DESKTOP_NAME.encode())

    # Each message is written by one side and read by the other, so the vectors are also a
    # round trip of the other implementation.
    payloads = [PAYLOAD_1, PAYLOAD_2, PAYLOAD_3]
    splits = None
    for i, payload in enumerate(payloads):
        writer, reader = (phone, desktop) if i % 2 == 0 else (desktop, phone)
        message, read = bytearray(), bytearray()
        written_split = writer.write_message(payload, message)
        read_split = reader.read_message(bytes(message), read)
        assert bytes(read) == payload
        assert handshake_hash(writer) == handshake_hash(reader)
        put("payload_%d" % (i + 1), payload)
        put("message_%d" % (i + 1), bytes(message))
        put("handshake_hash_after_message_%d" % (i + 1), handshake_hash(writer))
        splits = (written_split, read_split)

    # Split(): the first cipher state seals initiator -> responder, the second the other way.
    (phone_send, phone_receive), (desktop_receive, desktop_send) = splits
    assert phone_send._key == desktop_receive._key and phone_receive._key == desktop_send._key

    put("transport_phone_to_desktop_plain", TRANSPORT_PHONE_PLAIN)
    put("transport_phone_to_desktop", phone_send.encrypt_with_ad(b"", TRANSPORT_PHONE_PLAIN))
    put("transport_desktop_to_phone_plain", TRANSPORT_DESKTOP_PLAIN)
    put("transport_desktop_to_phone", desktop_send.encrypt_with_ad(b"", TRANSPORT_DESKTOP_PLAIN))

    put("sealed_desktop_welcome_plain", WELCOME_PLAIN)
    put("sealed_desktop_welcome", sealed(desktop_send, 0, WELCOME_PLAIN))
    put("sealed_phone_300_plain", SEALED_PHONE_PLAIN)
    put("sealed_phone_300", sealed(phone_send, SEALED_PHONE_COUNTER, SEALED_PHONE_PLAIN))

    # The proving handshake: the phone knows the desktop's long-term key beforehand.
    ik_phone = side(True, PHONE_STATIC, IK_PHONE_EPHEMERAL, IKHandshakePattern(),
                    IK_PROTOCOL_NAME, remote_static_secret=DESKTOP_STATIC)
    ik_desktop = side(False, DESKTOP_STATIC, IK_DESKTOP_EPHEMERAL, IKHandshakePattern(),
                      IK_PROTOCOL_NAME)
    put("ik_phone_ephemeral_secret", IK_PHONE_EPHEMERAL)
    put("ik_desktop_ephemeral_secret", IK_DESKTOP_EPHEMERAL)
    ik_splits = None
    for i, payload in enumerate([IK_PAYLOAD_1, IK_PAYLOAD_2]):
        writer, reader = (ik_phone, ik_desktop) if i == 0 else (ik_desktop, ik_phone)
        message, read = bytearray(), bytearray()
        written_split = writer.write_message(payload, message)
        read_split = reader.read_message(bytes(message), read)
        assert bytes(read) == payload
        assert handshake_hash(writer) == handshake_hash(reader)
        put("ik_payload_%d" % (i + 1), payload)
        put("ik_message_%d" % (i + 1), bytes(message))
        put("ik_handshake_hash_after_message_%d" % (i + 1), handshake_hash(writer))
        ik_splits = (read_split, written_split)
    (ik_phone_send, ik_phone_receive), (ik_desktop_receive, ik_desktop_send) = ik_splits
    assert ik_phone_send._key == ik_desktop_receive._key
    assert ik_phone_receive._key == ik_desktop_send._key
    put("ik_sealed_desktop_welcome", sealed(ik_desktop_send, 0, WELCOME_PLAIN))
    put("ik_sealed_phone_0_plain", IK_SEALED_PHONE_PLAIN)
    put("ik_sealed_phone_0", sealed(ik_phone_send, 0, IK_SEALED_PHONE_PLAIN))

    digest = hashlib.sha256(b"tiltaim pairing code" + handshake_hash(phone) + PHONE_NONCE +
                            DESKTOP_NONCE).digest()
    code = "%06d" % (int.from_bytes(digest[:8], "little") % 1000000)
    put("pairing_code", code.encode())

    print("// Generated by tools/make_noise_vectors.py with python3-dissononce %s; do not edit."
          % dissononce.__version__)
    print("// %s and %s (ik_*) with the protocol's prologue and payloads."
          % (PROTOCOL_NAME, IK_PROTOCOL_NAME))
    print("// Name, then the bytes in hexadecimal, 32 bytes a line.")
    for name, value in out:
        digits = value.hex()
        lines = [digits[i:i + 64] for i in range(0, len(digits), 64)] or [""]
        print('{"%s",' % name)
        print("\n".join(' "%s"' % line for line in lines) + "},")


if __name__ == "__main__":
    sys.exit(main())
