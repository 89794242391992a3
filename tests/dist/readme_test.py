"""Runs the examples of the README as a reader would, from a folder of their
own: the `make demo` file table, every `vxhost` command line of its code
blocks, the sample script it shows and what it says `vxhost run` prints.

    readme_test.py README SOURCE BUILD
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

readme_path, source, build = (os.path.abspath(a) for a in sys.argv[1:4])
readme = open(readme_path, encoding="utf-8").read()
vxhost = os.path.join(build, "vxhost")
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def code_blocks():
    """The indented code blocks, each a list of lines without the indent."""
    blocks, current, previous = [], None, ""
    for line in readme.splitlines():
        if line.startswith("    ") and (current is not None or not previous.strip()):
            if current is None:
                current = []
                blocks.append(current)
            current.append(line[4:])
        elif line.strip() or current is None:
            current = None
        previous = line
    return blocks


def run(words):
    """Runs a README command line; its failure is reported."""
    result = subprocess.run([vxhost] + words[1:], capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, timeout=120)
    if result.returncode != 0 or result.stderr:
        fail(f"`{shlex.join(words)}` ended with {result.returncode}: {result.stderr}")
    return result.stdout


SIGNATURES = {".png": b"\x89PNG", ".ps": b"%!PS", ".regis": b"\x1bP", ".svg": b"<?xml"}


def check_outputs(words, before):
    """Every file a command names that it created is there and looks right."""
    for word in words[1:]:
        if word in before or word.startswith("-") or not os.path.splitext(word)[1]:
            continue
        if not os.path.isfile(word) or os.path.getsize(word) == 0:
            fail(f"`{shlex.join(words)}` wrote no {word}")
            continue
        signature = SIGNATURES.get(os.path.splitext(word)[1])
        if signature and not open(word, "rb").read().startswith(signature):
            fail(f"`{shlex.join(words)}`: {word} is not a {os.path.splitext(word)[1]} file")


def check_demo_table():
    run(["vxhost", "demo", "out"])
    table = readme[readme.index("## What `make demo` writes"):readme.index("## How a host starts")]
    for row in re.findall(r"^\| (`.*?) \|", table, re.M):
        for name in re.findall(r"`([^`]+)`", row):
            if name == "plot-ps.png" and not shutil.which("gs"):
                continue
            if name == "plot-svg.png" and not shutil.which("rsvg-convert"):
                continue
            if not os.path.isfile(os.path.join("out", name)):
                fail(f"`vxhost demo out` wrote no out/{name}, which the README lists")


def check_command_lines():
    # The inputs the README's commands name, made from the demo's files.
    shutil.copy("out/plot.dgf", "session.dgf")
    shutil.copy("out/terminal.regis", "IN.regis")
    shutil.copy("out/plot.lj", "IN.lj")
    lines = [line for block in code_blocks() for line in block if line.startswith("vxhost ")]
    if len(lines) < 3:
        fail(f"the README's vxhost command lines: {lines}")
    for line in lines:
        words = shlex.split(line, comments=True)
        # A synopsis ("[options]") is no command; `vxhost term` needs the
        # reader's own sixel terminal and has tests on a pseudo-terminal.
        if "[" in line or words[1] == "term":
            continue
        before = set(os.listdir("."))
        run(words)
        check_outputs(words, before)


def check_sample_and_run():
    start = readme.index("Example (`examples/sample.vxs`")
    shown = next(block for block in code_blocks() if readme.index("\n    " + block[0]) > start)
    sample = open(os.path.join(source, "examples/sample.vxs"), encoding="utf-8").read()
    if "\n".join(shown) + "\n" != sample:
        fail("the README's sample script is not examples/sample.vxs")
    match = re.search(r"`(vxhost run [^`]+)` prints\n\n((?:    .*\n)+)", readme)
    words = shlex.split(match.group(1))
    printed = run(words).splitlines()
    expected = [line[4:] for line in match.group(2).splitlines()]
    # "..." alone stands for any lines, a trailing " ..." for the rest of a line.
    pattern = "\n".join(".*?" if line == "..." else
                        re.escape(line[:-4]) + ".*" if line.endswith(" ...") else re.escape(line)
                        for line in expected)
    if not re.fullmatch(pattern, "\n".join(printed), re.S):
        fail("`{}` printed\n{}\nnot what the README shows".format(match.group(1), "\n".join(printed)))
    terminal = open(words[words.index("--terminal") + 1], "rb").read()
    for diagnostic in (b"out of bounds", b"Error", b"error"):
        if diagnostic in terminal:
            fail(f"the sample's terminal stream has the diagnostic {diagnostic!r}")
    texts = re.findall(r'^text .* "(.*)"', sample, re.M)
    drawn = b"".join(re.findall(rb"T'(.)'", terminal)).decode()
    for text in texts:
        if text not in drawn:
            fail(f"the sample's text {text!r} is not drawn (drawn: {drawn!r})")


with tempfile.TemporaryDirectory() as work:
    os.chdir(work)
    os.symlink(os.path.join(source, "examples"), "examples")
    check_demo_table()
    check_command_lines()
    check_sample_and_run()
sys.exit(1 if failures else 0)
