#!/usr/bin/python3
"""The support chat's peer for scripts/orca-transcript: a plain WebSocket
server on loopback (the transcript's build points the chat at
ws://127.0.0.1:PORT, which the application allows for a loopback host) that
answers the join with an empty snapshot, takes every message, and has support
answer each one. Standard library only; one connection at a time is enough.

    orca_chat_peer.py PORT REPLY
"""
import base64
import hashlib
import json
import socket
import struct
import sys
import time

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def read_frame(conn):
    """(opcode, payload) of the next frame (a client's frames are masked)."""
    head = read_exact(conn, 2)
    opcode, length = head[0] & 0x0F, head[1] & 0x7F
    if length == 126:
        length = struct.unpack(">H", read_exact(conn, 2))[0]
    elif length == 127:
        length = struct.unpack(">Q", read_exact(conn, 8))[0]
    mask = read_exact(conn, 4) if head[1] & 0x80 else b"\0\0\0\0"
    payload = bytes(b ^ mask[i % 4] for i, b in enumerate(read_exact(conn, length)))
    return opcode, payload


def send_frame(conn, payload, opcode=0x1):
    head = bytes([0x80 | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([n])
    elif n < 65536:
        head += bytes([126]) + struct.pack(">H", n)
    else:
        head += bytes([127]) + struct.pack(">Q", n)
    conn.sendall(head + payload)


def send_json(conn, value):
    send_frame(conn, json.dumps(value, ensure_ascii=False).encode())
    print("sent", json.dumps(value, ensure_ascii=False), flush=True)


def handshake(conn):
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = conn.recv(4096)
        if not chunk:
            raise ConnectionError("closed")
        request += chunk
    headers = {}
    for line in request.decode("latin-1").split("\r\n")[1:]:
        if ":" in line:
            name, value = line.split(":", 1)
            headers[name.strip().lower()] = value.strip()
    accept = base64.b64encode(hashlib.sha1((headers["sec-websocket-key"] + GUID).encode()).digest()).decode()
    conn.sendall(
        (
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            f"Sec-WebSocket-Accept: {accept}\r\n\r\n"
        ).encode()
    )


def serve(conn, reply):
    handshake(conn)
    count = 0
    while True:
        opcode, payload = read_frame(conn)
        if opcode == 0x8:
            send_frame(conn, b"", 0x8)
            return
        if opcode == 0x9:
            send_frame(conn, payload, 0xA)
            continue
        if opcode != 0x1:
            continue
        print("received", payload.decode(), flush=True)
        frame = json.loads(payload)
        now = int(time.time())
        if frame.get("type") == "join":
            send_json(conn, {"type": "snapshot", "success": True, "messages": []})
        elif frame.get("type") == "message":
            count += 1
            send_json(
                conn,
                {
                    "type": "message",
                    "success": True,
                    "client_message_id": frame.get("client_message_id", ""),
                    "support_message": {
                        "message_id": f"m-{count}",
                        "author_type": "user",
                        "body": frame.get("body", ""),
                        "delivery_state": "delivered",
                        "created_at_unix": now,
                    },
                },
            )
            time.sleep(1.5)
            send_json(
                conn,
                {
                    "type": "message",
                    "success": True,
                    "support_message": {
                        "message_id": f"s-{count}",
                        "author_type": "support",
                        "body": reply,
                        "delivery_state": "delivered",
                        "created_at_unix": now + 1,
                    },
                },
            )


def main():
    port, reply = int(sys.argv[1]), sys.argv[2]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(4)
    print(f"chat peer listening on 127.0.0.1:{port}", flush=True)
    while True:
        conn, _ = server.accept()
        try:
            serve(conn, reply)
        except (ConnectionError, OSError, ValueError) as error:
            print("connection ended:", error, flush=True)
        finally:
            conn.close()


if __name__ == "__main__":
    main()
