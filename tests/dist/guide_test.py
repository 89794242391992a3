"""The host implementer's guide, checked against the real driver.

Every example of the guide is a fenced block marked "wire". Its lines are

    driver  NAME [VAR=VALUE ...]
                               the driver of that name serves this example
                               and the later ones; a new name starts a driver
                               with these variables in its environment (the
                               first examples go to a driver named main)
    request HEX ...            the bytes sent on descriptor 15
    keys    "..."              what the terminal sends on standard input when
                               the driver next asks for input (one report or
                               line each; a Python string literal)
    reply   HEX ... | block | none
                               the bytes read back on descriptor 16; "block"
                               is the 800-byte parameter block whose values
                               the guide's tables list, "none" no reply
    terminal "..."             text the terminal stream shows meanwhile
    file    NAME "..."         text the file NAME (in the driver's working
                               directory) holds after the request
    end of input               the request pipe is closed after the request

An indented line of hex digits goes on with the request or reply above it,
and "#" starts a comment. Each request is sent literally to the driver and
its reply compared byte for byte with the reply shown; a "W" after each
example must then get "W" (the driver read exactly the bytes shown and
replied nothing more), and the terminal must show no "Pipe error." that the
example does not show. The guide's Python host runs and prints what the
guide says it prints.

    guide_test.py GUIDE VXREGIS
"""
import ast
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile

guide_path, driver = sys.argv[1], os.path.abspath(sys.argv[2])
guide = open(guide_path, encoding="utf-8").read()
failures = []

# Every request of the protocol has an example ("z" by its sub-command).
EVERY_REQUEST = {"C", "D", "E", "G", "I", "L", "M", "P", "Q", "S", "T", "W", "X", "b", "c", "d", "h",
                 "i", "m", "q", "r", "s", "zm", "zp", "z?"}
# What the driver writes on the terminal when it waits for the user.
PROMPTS = (b"\x1bPpR(P(I))", b"Selection: ", b"x,y: ", b"Save last frame? ",
           b"T'GO?'\x1b\\\x1bPpP[0,20]T(D0S1D0)T'GO?'\x1b\\")
WAIT = 10  # seconds without any progress before the test gives up


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


class Exchange:
    def __init__(self, line, session):
        self.line = line
        self.session = session  # (driver name, environment) when it names one
        self.request = b""
        self.keys = []
        self.reply = None  # bytes, "block" or "none"
        self.terminal = []
        self.files = []  # (name, text)
        self.end = False

    def name(self):
        cmd = self.request[:1].decode("latin-1")
        if cmd == "z":
            sub = self.request[1:2].decode("latin-1")
            return "z" + (sub if sub in ("m", "p") else "?")
        return cmd


def hex_bytes(text, where):
    try:
        return bytes.fromhex(text)
    except ValueError:
        fail(f"{where}: not hex: {text!r}")
        return b""


def literal(text, where):
    try:
        value = ast.literal_eval(text)
    except (ValueError, SyntaxError):
        value = None
    if not isinstance(value, str):
        fail(f"{where}: expected a quoted string, got {text!r}")
        return b""
    return value.encode("latin-1")


def parse_examples():
    """The exchanges of the guide's wire blocks, in order."""
    found = []
    fence = re.compile(r"^```wire\n(.*?)^```", re.M | re.S)
    for block in fence.finditer(guide):
        first = guide.count("\n", 0, block.start(1)) + 1
        session = None
        field = None  # the field an indented hex line goes on with
        for offset, raw in enumerate(block.group(1).splitlines()):
            where = f"{guide_path}:{first + offset}"
            word, _, rest = raw.partition(" ")
            rest = rest.strip()
            if word in ("keys", "terminal"):
                text = literal(rest, where)
            elif word == "file":
                file_name, _, quoted = rest.partition(" ")
                text = literal(quoted.strip(), where)
            else:
                rest = rest.split("#", 1)[0].strip()
            if not raw.strip() or raw.lstrip().startswith("#"):
                continue
            if raw.startswith(" "):
                if field is None:
                    fail(f"{where}: a continuation line with nothing to go on with")
                    continue
                ex, attr = field
                setattr(ex, attr, getattr(ex, attr) + hex_bytes(rest or word, where))
                continue
            field = None
            if word == "driver":
                words = rest.split()
                if not words or "=" in words[0]:
                    fail(f"{where}: a driver line names no driver")
                    continue
                session = (words[0], words[1:])
                continue
            if word == "request":
                found.append(Exchange(where, session))
                session = None
                found[-1].request = hex_bytes(rest, where)
                field = (found[-1], "request")
                continue
            if not found:
                fail(f"{where}: {word!r} before any request")
                continue
            ex = found[-1]
            if word == "keys":
                ex.keys.append(text)
            elif word == "terminal":
                ex.terminal.append(text)
            elif word == "file":
                ex.files.append((file_name, text))
            elif word == "reply" and rest in ("block", "none"):
                ex.reply = rest
            elif word == "reply":
                ex.reply = hex_bytes(rest, where)
                field = (ex, "reply")
            elif raw.strip() == "end of input":
                ex.end = True
            else:
                fail(f"{where}: unknown line {raw!r}")
    return found


def number(cell):
    """The number a table cell begins with (a minus sign may be U+2212)."""
    match = re.match(r"\s*([-\u2212]?\d+(?:\.\d+)?(?:e[-+]?\d+)?)", cell)
    return float(match.group(1).replace("\u2212", "-")) if match else None


def documented_block():
    """The 800 bytes that the tables of the guide's parameter-block section
    list: every "Index" column with the "Value" column after it; elements
    not listed are 0."""
    start = guide.find("\n## The parameter block")
    if start < 0:
        fail("the guide has no section \"The parameter block\"")
        return None
    end = guide.find("\n## ", start + 1)
    section = guide[start:end if end > 0 else len(guide)]
    values = {}
    columns = None
    for line in section.splitlines():
        if not line.startswith("|"):
            columns = None
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if columns is None:
            columns = [i for i, c in enumerate(cells[:-1]) if c == "Index" and cells[i + 1] == "Value"]
            continue
        if set("".join(cells)) <= set("-: "):
            continue
        for i in columns:
            if not cells[i]:
                continue
            index, value = number(cells[i]), number(cells[i + 1])
            if index is None or value is None or index != int(index) or not 1 <= index <= 200:
                fail(f"the parameter table row {line!r} does not read")
                continue
            if int(index) in values:
                fail(f"bgrp({int(index)}) is listed twice")
            values[int(index)] = value
    if not values:
        fail("the parameter block section lists no values")
        return None
    return struct.pack("=200f", *(values.get(i, 0.0) for i in range(1, 201)))


def hermetic_environment(extra):
    env = {k: v for k, v in os.environ.items() if k != "BATCH" and not k.startswith("VX_")}
    for item in extra:
        name, _, value = item.partition("=")
        env[name] = value
    return env


def high(fd):
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 100)
    os.close(fd)
    return moved


class Session:
    """A driver started as a host starts it: requests on 15, replies on 16,
    the terminal stream on a pipe, the keyboard a pseudo-terminal (a report
    or a line per read, as from a terminal); no controlling terminal, so
    menus read standard input."""

    def __init__(self, extra_env):
        self.master, slave = os.openpty()
        req_r, self.req = os.pipe()
        self.rep, rep_w = os.pipe()
        self.term_fd, term_w = os.pipe()
        # The child's ends move above the descriptors they go to, so that no
        # duplication overwrites another.
        req_r, rep_w, term_w, slave = (high(fd) for fd in (req_r, rep_w, term_w, slave))
        self.pid = os.posix_spawn(driver, [driver], hermetic_environment(extra_env), file_actions=[
            (os.POSIX_SPAWN_DUP2, req_r, 15),
            (os.POSIX_SPAWN_DUP2, rep_w, 16),
            (os.POSIX_SPAWN_DUP2, slave, 0),
            (os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
            (os.POSIX_SPAWN_DUP2, term_w, 2),
        ], setsid=True, setsigdef=[signal.SIGINT, signal.SIGPIPE])
        for fd in (req_r, rep_w, term_w, slave):
            os.close(fd)
        os.set_blocking(self.term_fd, False)
        os.set_blocking(self.master, False)
        self.term = b""
        self.term_open = True
        self.master_open = True
        self.broken = False  # out of step: killed, and its later examples not run

    def pump(self, want_reply):
        """Reads the terminal (and the echo of the keyboard) until the reply
        pipe can be read; returns False when nothing at all happens for WAIT
        seconds."""
        fds = ([self.master] if self.master_open else []) + ([self.term_fd] if self.term_open else []) + ([self.rep] if want_reply else [])
        ready = select.select(fds, [], [], WAIT)[0]
        if not ready:
            return False
        if self.term_fd in ready:
            self.drain_terminal()
        if self.master in ready:
            try:
                os.read(self.master, 4096)
            except OSError:  # the driver has ended: no slave is open
                self.master_open = False
        return True

    def drain_terminal(self):
        while self.term_open:
            try:
                chunk = os.read(self.term_fd, 65536)
            except BlockingIOError:
                return
            if not chunk:
                self.term_open = False
                return
            self.term += chunk

    def read_reply(self, n, keys=(), mark=0, where=""):
        """n reply bytes (fewer at end of input or when the driver stalls),
        typing each of keys when the terminal asks for input."""
        data = b""
        typed = 0
        while len(data) < n or typed < len(keys):
            if typed < len(keys) and sum(self.term[mark:].count(p) for p in PROMPTS) > typed:
                os.write(self.master, keys[typed])
                typed += 1
                continue
            if not self.pump(want_reply=len(data) < n):
                what = "input to type" if typed < len(keys) else "the reply"
                fail(f"{where}: the driver stalled waiting for {what} (had {data.hex(' ')}); "
                     "its later examples are not run")
                self.broken = True
                break
            if len(data) < n and select.select([self.rep], [], [], 0)[0]:
                chunk = os.read(self.rep, n - len(data))
                if not chunk:
                    break
                if typed < len(keys):
                    fail(f"{where}: the driver replied before the user typed {keys[typed]!r}")
                    keys = keys[:typed]
                data += chunk
        return data

    def finish(self, where):
        """End of input: the driver ends with status 0 and sends nothing more."""
        if self.broken:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            for fd in (self.req, self.rep, self.term_fd, self.master):
                try:
                    os.close(fd)
                except OSError:  # the request pipe closed for end of input
                    pass
            return
        try:
            os.close(self.req)
        except OSError:
            pass
        rest = b""
        while True:
            if not self.pump(want_reply=True):
                fail(f"{where}: the driver did not end at end of input")
                os.kill(self.pid, signal.SIGKILL)
                break
            if select.select([self.rep], [], [], 0)[0]:
                chunk = os.read(self.rep, 4096)
                if not chunk:
                    break
                rest += chunk
        if rest:
            fail(f"{where}: the driver sent {rest.hex(' ')} after the last reply")
        status = os.waitstatus_to_exitcode(os.waitpid(self.pid, 0)[1])
        if status != 0:
            fail(f"{where}: the driver ended with {status}")
        while self.term_open:
            if not self.pump(want_reply=False):
                break
        for fd in (self.rep, self.term_fd, self.master):
            os.close(fd)


def run_examples():
    examples = parse_examples()
    block = documented_block()
    names = {ex.name() for ex in examples if ex.reply != "none"}
    if names != EVERY_REQUEST:
        fail(f"requests without an example: {sorted(EVERY_REQUEST - names)}; "
             f"examples of no request: {sorted(names - EVERY_REQUEST)}")
    sessions = {}
    current = "main"
    for ex in examples:
        if ex.session is not None:
            current, env = ex.session
            if current in sessions and env:
                fail(f"{ex.line}: the driver {current} is already running")
        if current not in sessions:
            sessions[current] = Session(ex.session[1] if ex.session else [])
        session = sessions[current]
        if session.broken:
            continue
        if ex.reply is None:
            fail(f"{ex.line}: the example shows no reply")
            continue
        expected = block if ex.reply == "block" else b"" if ex.reply == "none" else ex.reply
        if expected is None:
            continue
        mark = len(session.term)
        os.write(session.req, ex.request)
        if ex.end:
            os.close(session.req)
        reply = session.read_reply(len(expected), ex.keys, mark, ex.line)
        if reply != expected:
            fail(f"{ex.line}: " + differences(reply, expected, ex.reply == "block"))
        if ex.end:
            session.finish(ex.line)
        elif not session.broken:
            os.write(session.req, b"W")
            step = session.read_reply(1, where=ex.line)
            if step != b"W":
                fail(f"{ex.line}: a \"W\" after the example got {step.hex(' ')}: the driver is out of step; "
                     f"the later examples of the driver {current} are not run")
                session.broken = True
            session.drain_terminal()
        check_terminal(ex, session.term[mark:])
        check_files(ex)
        if ex.end:
            del sessions[current]
    for name, session in sessions.items():
        session.finish(f"the end of the examples (driver {name})")


def differences(reply, expected, is_block):
    if not is_block or len(reply) != len(expected):
        return f"the reply is {reply.hex(' ')}, the guide shows {expected.hex(' ')}"
    wrong = []
    for i in range(200):
        got, want = reply[4 * i:4 * i + 4], expected[4 * i:4 * i + 4]
        if got != want:
            wrong.append(f"bgrp({i + 1}) is {struct.unpack('=f', got)[0]!r}, "
                         f"the guide says {struct.unpack('=f', want)[0]!r}")
    return "the block differs: " + "; ".join(wrong)


def check_terminal(ex, shown):
    for text in ex.terminal:
        if text not in shown:
            fail(f"{ex.line}: the terminal does not show {text!r}; it shows {shown[-300:]!r}")
    if b"Pipe error." in shown and not any(b"Pipe error." in t for t in ex.terminal):
        fail(f"{ex.line}: the request was not read as shown: {shown[-200:]!r}")


def check_files(ex):
    for name, text in ex.files:
        try:
            held = open(name, "rb").read()
        except OSError as e:
            fail(f"{ex.line}: {name} cannot be read: {e}")
            continue
        if text not in held:
            fail(f"{ex.line}: {name} does not hold {text!r}")


def unchecked_examples():
    """Hex dumps outside the wire blocks would go unchecked."""
    outside = re.sub(r"^```.*?^```", "", guide, flags=re.M | re.S)
    for line in outside.splitlines():
        if re.fullmatch(r"\s{4,}(?:\w+:\s+)?(?:[0-9a-f]{2} ){3,}[0-9a-f]{2}.*", line):
            fail(f"an example outside a wire block: {line.strip()!r}")


def block_text(after, fence):
    start = guide.index(after)
    match = re.compile(r"```" + fence + r"\n(.*?)```", re.S).search(guide, start)
    return match.group(1)


def check_python_host(work):
    script = block_text("## A minimal host in Python", "python")
    printed = block_text("It prints:", "text")
    with open(os.path.join(work, "host.py"), "w", encoding="utf-8") as f:
        f.write(script)
    run = subprocess.run([sys.executable, "host.py", driver], cwd=work, capture_output=True, text=True,
                         stdin=subprocess.DEVNULL, env=hermetic_environment([]), timeout=60)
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
    unchecked_examples()
    run_examples()
    check_python_host(work)
sys.exit(1 if failures else 0)
