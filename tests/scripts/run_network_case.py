#!/usr/bin/env python3
"""Runs a script case against local servers that this driver starts.

The servers listen on 127.0.0.1 only and stop with the driver. Their ports go
to the engine as QV_TEST_PORTS, "name=port" items separated by commas, and the
certificate authority of the TLS servers as QV_TEST_CA, a PEM file made for
this run, which is also the system's "ROOT" store of the run
(QV_WIN32_ROOT_STORE). Every certificate is generated here into the work folder:

- ca:        the test certificate authority, and a second one nobody trusts;
- good:      localhost (DNS subjectAltName), signed by the test authority;
- wrongname: a name that is not localhost, signed by the test authority;
- expired:   localhost, valid only in 2020;
- unknownca: localhost, signed by the untrusted authority;
- sanother:  the common name localhost, but a DNS subjectAltName other.test;
- cnonly:    the common name localhost and no subjectAltName.

Servers: "echo" (plain TCP), and "good", "wrongname", "expired",
"unknownca", "sanother" and "cnonly" (TLS with those certificates); each answers every line it reads
with "echo:" and the line, and the line "sni?" with the server name the
client sent. "reset" accepts a connection, waits for the client's first bytes
and resets the connection. "http" and "https" answer one HTTP request each
connection with a small text body. Hostile peers: "slow" sends one byte a
second, "flood" sends 200 MB without a line end, "sink" never reads.

The driver also calls in: when the case writes the port it listens on into
the file QV_TEST_CALL_FILE names, the driver connects to 127.0.0.1 at that
port, sends "hello from the test", reads one line and sends it back as
"you said: " and that line. Then run_script_case.py runs the case with the
same arguments.
"""

import os
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def openssl(*arguments, cwd):
    subprocess.run(["openssl"] + list(arguments), cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    os.makedirs(folder, exist_ok=True)
    for authority, name in (("ca", "Kestrovian Test CA"), ("otherca", "Untrusted Test CA")):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", authority + ".key",
                "-out", authority + ".pem", "-days", "30", "-subj", "/CN=" + name, cwd=folder)
    with open(os.path.join(folder, "ca.cnf"), "w") as config:
        config.write("[ca]\ndefault_ca=c\n[c]\ndatabase=index\nnew_certs_dir=.\n"
                     "serial=serial\ndefault_md=sha256\npolicy=p\ncopy_extensions=copy\n"
                     "unique_subject=no\n"
                     "[p]\ncommonName=supplied\n")
    open(os.path.join(folder, "index"), "w").close()
    with open(os.path.join(folder, "serial"), "w") as serial:
        serial.write("01\n")
    leaves = (("good", "localhost", "DNS:localhost", "ca", None),
              ("wrongname", "other.test", "DNS:other.test", "ca", None),
              ("expired", "localhost", "DNS:localhost", "ca", ("20200101000000Z", "20200102000000Z")),
              ("unknownca", "localhost", "DNS:localhost", "otherca", None),
              ("sanother", "localhost", "DNS:other.test", "ca", None),
              ("cnonly", "localhost", None, "ca", None))
    for leaf, common_name, alt_names, authority, dates in leaves:
        extension = [] if alt_names is None else ["-addext", "subjectAltName=" + alt_names]
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", leaf + ".key", "-out",
                leaf + ".csr", "-subj", "/CN=" + common_name, *extension, cwd=folder)
        when = ["-days", "30"] if dates is None else ["-startdate", dates[0], "-enddate", dates[1]]
        openssl("ca", "-batch", "-config", "ca.cnf", "-cert", authority + ".pem", "-keyfile",
                authority + ".key", "-in", leaf + ".csr", "-out", leaf + ".pem", *when, cwd=folder)


def listen():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    return server


def serve(server, handle):
    def accept_loop():
        while True:
            try:
                connection, _ = server.accept()
            except OSError:
                return
            threading.Thread(target=handle, args=(connection,), daemon=True).start()
    threading.Thread(target=accept_loop, daemon=True).start()


def echo_lines(connection, server_name=None):
    try:
        connection.settimeout(20)
        pending = b""
        while True:
            data = connection.recv(65536)
            if not data:
                return
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                if line == b"sni?":
                    answer = (server_name() or "none").encode()
                else:
                    answer = b"echo:" + line
                connection.sendall(answer + b"\n")
    except (OSError, ssl.SSLError):
        pass
    finally:
        connection.close()


def http_answer(connection):
    try:
        connection.settimeout(20)
        request = b""
        while b"\r\n\r\n" not in request:
            data = connection.recv(65536)
            if not data:
                return
            request += data
        head, body = request.split(b"\r\n\r\n", 1)
        lines = head.split(b"\r\n")
        length = 0
        for line in lines[1:]:
            key, _, value = line.partition(b":")
            if key.strip().lower() == b"content-length":
                length = int(value.strip())
        while len(body) < length:
            body += connection.recv(65536)
        answer = b"served " + lines[0].split(b" ")[0] + b" " + lines[0].split(b" ")[1]
        if body:
            answer += b" with " + body
        connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(answer) + answer)
    except (OSError, ssl.SSLError):
        pass
    finally:
        connection.close()


def tls_server(folder, leaf, handle):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, leaf + ".pem"), os.path.join(folder, leaf + ".key"))
    names = {}

    def remember(ssl_socket, server_name, _context):
        names[id(ssl_socket)] = server_name

    context.sni_callback = remember
    server = listen()

    def handle_tls(connection):
        try:
            connection.settimeout(20)
            wrapped = context.wrap_socket(connection, server_side=True)
        except (OSError, ssl.SSLError):
            connection.close()
            return
        handle(wrapped, lambda: names.get(id(wrapped)))

    serve(server, handle_tls)
    return server


def reset_on_first_bytes(connection):
    try:
        connection.settimeout(20)
        connection.recv(1)
    except OSError:
        pass
    # A zero linger time makes the close a reset.
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    connection.close()


def slow_bytes(connection):
    try:
        for _ in range(20):
            connection.sendall(b"s")
            time.sleep(1)
    except OSError:
        pass
    connection.close()


FLOOD_BYTES = 200 * 1024 * 1024


def flood(connection):
    chunk = b"x" * (1024 * 1024)
    try:
        for _ in range(FLOOD_BYTES // len(chunk)):
            connection.sendall(chunk)
    except OSError:
        pass
    connection.close()


def sink(connection):
    # Holds the connection open without reading until the client goes.
    try:
        connection.settimeout(20)
        time.sleep(20)
    except OSError:
        pass
    connection.close()


CALL_LINE = b"hello from the test\n"


def call_in(path, stop):
    # Waits (bounded) for the case to name its port, then talks to it once.
    deadline = time.time() + 30
    while time.time() < deadline and not stop.is_set():
        try:
            with open(path) as port_file:
                text = port_file.read().strip()
        except OSError:
            text = ""
        if text.isdigit():
            break
        time.sleep(0.05)
    else:
        return
    try:
        with socket.create_connection(("127.0.0.1", int(text)), timeout=20) as connection:
            connection.sendall(CALL_LINE)
            answer = b""
            while not answer.endswith(b"\n"):
                data = connection.recv(65536)
                if not data:
                    return
                answer += data
            connection.sendall(b"you said: " + answer)
            connection.recv(1)
    except OSError:
        pass


def main():
    arguments = sys.argv[1:]
    work = arguments[arguments.index("--work") + 1]
    case = os.path.basename(os.path.normpath(arguments[arguments.index("--case") + 1]))
    folder = os.path.join(os.path.abspath(work), case + "-certificates")
    shutil.rmtree(folder, ignore_errors=True)
    make_certificates(folder)

    ports = {}
    servers = []

    def keep(name, server):
        servers.append(server)
        ports[name] = server.getsockname()[1]

    echo = listen()
    serve(echo, lambda connection: echo_lines(connection))
    keep("echo", echo)
    for leaf in ("good", "wrongname", "expired", "unknownca", "sanother", "cnonly"):
        keep(leaf, tls_server(folder, leaf, lambda c, name: echo_lines(c, name)))
    reset = listen()
    serve(reset, reset_on_first_bytes)
    keep("reset", reset)
    http = listen()
    serve(http, http_answer)
    keep("http", http)
    keep("https", tls_server(folder, "good", lambda c, name: http_answer(c)))
    for name, handle in (("slow", slow_bytes), ("flood", flood), ("sink", sink)):
        server = listen()
        serve(server, handle)
        keep(name, server)

    call_file = os.path.join(os.path.abspath(work), case + "-call-port")
    if os.path.exists(call_file):
        os.remove(call_file)
    stop_calling = threading.Event()
    caller = threading.Thread(target=call_in, args=(call_file, stop_calling), daemon=True)
    caller.start()

    environment = dict(os.environ,
                       QV_TEST_CALL_FILE=call_file,
                       QV_TEST_PORTS=",".join("%s=%d" % item for item in sorted(ports.items())),
                       QV_TEST_CA=os.path.join(folder, "ca.pem"),
                       QV_WIN32_ROOT_STORE=os.path.join(folder, "ca.pem"))
    result = subprocess.run([sys.executable, os.path.join(HERE, "run_script_case.py")] + arguments,
                            env=environment)
    stop_calling.set()
    for server in servers:
        server.close()
    sys.exit(result.returncode)


if __name__ == "__main__":
    main()
