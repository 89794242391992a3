"""The host implementer's guide: its byte-level request examples keep the
driver in step and get the replies the guide describes, and its Python host
runs and prints what the guide says it prints.

    guide_test.py GUIDE VXREGIS
"""
import os
import re
import select
import subprocess
import sys
import tempfile

guide_path, driver = sys.argv[1], os.path.abspath(sys.argv[2])
guide = open(guide_path, encoding="utf-8").read()
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def examples():
    """(name, request bytes, documented reply or None) in the guide's order."""
    found = []
    pair = re.compile(r"(\w+):\s+((?:[0-9a-f]{2} )*[0-9a-f]{2})(?=\s|$)")
    for line in guide.splitlines():
        if re.fullmatch(r" {8}(?:[0-9a-f]{2} )*[0-9a-f]{2}", line) and found:
            name, data, reply = found[-1]
            found[-1] = (name, data + bytes.fromhex(line), reply)
            continue
        if not line.startswith("    ") or line.startswith("     "):
            continue
        for name, hexes in pair.findall(line):
            if name == "reply":
                found[-1] = (found[-1][0], found[-1][1], bytes.fromhex(hexes))
            else:
                found.append((name, bytes.fromhex(hexes), None))
    return found


# Reply length of each request the test can send without a user at the
# terminal; the first byte must be the ack (the block for "I" and "M").
REPLY = {"M": 800, "I": 800, "D": 1, "W": 1, "L": 9, "P": 9, "G": 9, "S": 9, "T": 9,
         "i": 1, "c": 1, "E": 1, "d": 1, "X": 1, "C": 1, "s": 1, "m": 2, "h": 13,
         "b": 5, "zpt": 1, "zl": 2}
NEEDS_A_USER = {"q", "Q", "zm"}


def read_exactly(fd, n):
    """n bytes, or fewer when the driver ends or sends nothing for 10 s (it is
    then waiting for body bytes the example did not send)."""
    data = b""
    while len(data) < n:
        if not select.select([fd], [], [], 10)[0]:
            break
        chunk = os.read(fd, n - len(data))
        if not chunk:
            break
        data += chunk
    return data


def check_examples(work):
    found = examples()
    names = [name for name, _, _ in found]
    if set(names) != set(REPLY) | NEEDS_A_USER:
        fail(f"the guide's examples are {sorted(names)}")
        return
    req_r, req_w = os.pipe()
    rep_r, rep_w = os.pipe()
    pid = os.posix_spawn(driver, [driver], os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, req_r, 15),
        (os.POSIX_SPAWN_DUP2, rep_w, 16),
        (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, os.path.join(work, "examples.regis"), os.O_WRONLY | os.O_CREAT, 0o644),
    ])
    os.close(req_r)
    os.close(rep_w)
    try:
        for name, data, documented in found:
            if name in NEEDS_A_USER:
                continue
            if not data.startswith(name.encode()):
                fail(f"the {name} example does not start with its command bytes")
            os.write(req_w, data)
            reply = read_exactly(rep_r, REPLY[name])
            if len(reply) != REPLY[name] or (REPLY[name] != 800 and reply[:1] != name[:1].encode()):
                fail(f"the {name} example got the reply {reply[:16].hex(' ')}")
                return
            if documented is not None and reply != documented:
                fail(f"the {name} example got {reply.hex(' ')}, the guide says {documented.hex(' ')}")
        os.write(req_w, b"W")
        if read_exactly(rep_r, 1) != b"W":
            fail("the driver is out of step after the examples")
    finally:
        os.close(req_w)  # a driver still waiting for body bytes reads end of input
        status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
        if status != 0:
            fail(f"the driver ended with {status}")
        os.close(rep_r)


def block(after, fence):
    start = guide.index(after)
    match = re.compile(r"```" + fence + r"\n(.*?)```", re.S).search(guide, start)
    return match.group(1)


def check_python_host(work):
    script = block("## A minimal host in Python", "python")
    printed = block("It prints:", "text")
    with open(os.path.join(work, "host.py"), "w", encoding="utf-8") as f:
        f.write(script)
    run = subprocess.run([sys.executable, "host.py", driver], cwd=work, capture_output=True, text=True,
                         stdin=subprocess.DEVNULL, timeout=60)
    if run.returncode != 0 or run.stderr:
        fail(f"the guide's host failed ({run.returncode}): {run.stderr}")
    if run.stdout != printed:
        fail(f"the guide's host printed\n{run.stdout}instead of\n{printed}")
    terminal = open(os.path.join(work, "terminal.regis"), "rb").read()
    drawn = b"".join(re.findall(rb"T'(.)'", terminal))
    if drawn != b"hello":
        fail(f"the guide's host drew the characters {drawn!r}")
    if not terminal.endswith(b"Pipe error.\nExpecting i or w after q, got x=170.\n"):
        fail(f"the terminal stream ends with {terminal[-80:]!r}")


if sys.byteorder != "little":
    print("skipped: the guide's examples are little-endian")
    sys.exit(77)
with tempfile.TemporaryDirectory() as work:
    os.chdir(work)  # the "C" and "s" examples write their files here
    check_examples(work)
    check_python_host(work)
sys.exit(1 if failures else 0)
