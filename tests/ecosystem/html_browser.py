#!/usr/bin/env python3
"""The HTML page in a real browser, Chromium without a window:
--dump-dom shows the source text of a line that held
<script>alert(1)</script> as that text, and no script element; a
screenshot at 1280x800 of the page of examples/workout.asm, and of one
with an ORG back over code, shows the memory map drawn: its grid, the
bytes of the HEX file, the DS block and the bytes written twice in their
colours inside the grid. The screenshots stay in ARTIFACT_DIR.

usage: html_browser.py PELLUX SOURCE_DIR ARTIFACT_DIR"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ecolib  # noqa: E402

try:
    import html5lib
except ImportError:
    ecolib.skip("python3-html5lib is not installed")

# The colours of the map: free, bytes of the HEX file, reserved by DS,
# written twice.
FREE, BYTES, RESERVED, TWICE = (0xED, 0xF2, 0xF7), (0x2B, 0x6C, 0xB0), (0x48, 0xBB, 0x78), (0xE5, 0x3E, 0x3E)

HOSTILE = (b"        ORG     100H\r\n"
           b"        NOP     ; <script>alert(1)</script>\r\n"
           b"T:      DB      '</pre><script>alert(2)</script>'\r\n"
           b"        END\r\n")


def browser(chromium, profile, *arguments):
    command = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
               "--disable-extensions", "--hide-scrollbars", f"--user-data-dir={profile}", *arguments]
    done = ecolib.run(command, timeout=120, stdin=subprocess.DEVNULL, env=dict(os.environ, HOME=profile))
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} ended with {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.stdout


def png_pixels(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as png:
        data = png.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, f"PNG form {header}"
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def map_colours(path):
    """The colours counted inside the map's grid (the rows that are mostly
    its free colour, from the first to the last such row)."""
    width, height, rows = png_pixels(path)
    if (width, height) != (1280, 800):
        raise AssertionError(f"{path}: {width}x{height}, not 1280x800")
    grid_rows = [y for y, row in enumerate(rows) if row.count(FREE) >= 300]
    if not grid_rows:
        raise AssertionError(f"{path}: no grid of the memory map in the picture")
    top, bottom = grid_rows[0], grid_rows[-1]
    fullest = max(grid_rows, key=lambda y: rows[y].count(FREE))
    columns = [x for x in range(width) if rows[fullest][x] == FREE]
    left, right = columns[0], columns[-1]
    counts = {}
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            counts[rows[y][x]] = counts.get(rows[y][x], 0) + 1
    return (right - left + 1, bottom - top + 1), counts


def main():
    pellux, source_dir, artifacts = sys.argv[1], sys.argv[2], sys.argv[3]
    (chromium,) = ecolib.need("chromium")
    os.makedirs(artifacts, exist_ok=True)
    problems = []
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, "profile")
        os.makedirs(profile)
        with open(os.path.join(work, "hostile.asm"), "wb") as source:
            source.write(HOSTILE)
        shutil.copyfile(os.path.join(source_dir, "examples", "workout.asm"), os.path.join(work, "workout.asm"))
        shutil.copyfile(os.path.join(source_dir, "tests", "golden", "page.asm"), os.path.join(work, "page.asm"))
        for name in ("hostile", "workout", "page"):
            # Run where the source is, so the page shows the name as typed.
            done = ecolib.run([pellux, "--html", name], stdin=subprocess.DEVNULL, cwd=work)
            if done.returncode not in (0, 1):
                raise AssertionError(f"pellux --html {name} ended with {done.returncode}")

        # The DOM as the browser built it: the markup of the source is text.
        dom = browser(chromium, profile, "--dump-dom", "file://" + os.path.join(work, "hostile.html"))
        document = html5lib.parse(dom, namespaceHTMLElements=False)
        scripts = [element for element in document.iter() if str(element.tag).endswith("script")]
        if scripts:
            problems.append(f"the browser's DOM holds {len(scripts)} script element(s)")
        lines = {element.get("id"): "".join(element.itertext()) for element in document.iter("span")}
        if "NOP     ; <script>alert(1)</script>" not in lines.get("L2", ""):
            problems.append(f"line 2 shows as {lines.get('L2')!r}")
        if "DB      '</pre><script>alert(2)</script>'" not in lines.get("L3", ""):
            problems.append(f"line 3 shows as {lines.get('L3')!r}")
        if "END" not in lines.get("L4", ""):
            problems.append("the listing does not go on after the line that closes a pre element")

        # The pictures, with the map drawn.
        wanted = {"workout": (BYTES, RESERVED), "page": (BYTES, RESERVED, TWICE)}
        for name, colours in wanted.items():
            picture = os.path.join(artifacts, f"{name}-html.png")
            if os.path.exists(picture):
                os.remove(picture)
            browser(chromium, profile, "--window-size=1280,800", f"--screenshot={picture}",
                    "file://" + os.path.join(work, name + ".html"))
            size, counts = map_colours(picture)
            if size != (512, 512):
                problems.append(f"{picture}: the grid is {size[0]}x{size[1]} pixels, not 512x512")
            for colour in colours:
                if counts.get(colour, 0) < 4:
                    problems.append(f"{picture}: the colour #{bytes(colour).hex()} is not drawn in the map")
            print(f"{picture}: grid {size[0]}x{size[1]}, " +
                  ", ".join(f"#{bytes(c).hex()} {counts.get(c, 0)} px" for c in colours))
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
