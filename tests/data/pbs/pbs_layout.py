#!/usr/bin/env python3
"""Independent encoder and decoder of circuit files (.pbs), written from the
file layout alone, used as the oracle of the database's file tests.

  pbs_layout.py encode < description.json > file.pbs
  pbs_layout.py dump file.pbs              one line per object (current version)
  pbs_layout.py convert-id VERSION HEXID... old identifiers in today's layout

A description is a JSON object:
  version     13 (current) .. 0; the header follows from it
  paper, zoom (zoom written from version 12 on)
  fsm         list of {name, date, data (hex)}            (from version 3)
  track       {name, entries: [{id, low, high, zoom}]}    (from version 4)
  board       FPGA board code                             (from version 10)
  objects     list of objects (see object_record)
  oldnets     list of {a, id, b, c, d, members: [ids]}    (versions 0..8)
Identifiers are given as written in the file of that version (old layouts
for old versions), as hexadecimal texts.
"""

import json
import struct
import sys

HEADERS = {13: "1.023", 12: "1.022", 11: "1.021", 10: "1.020", 9: "1.019", 8: "1.018",
           6: "1.016", 5: "1.015", 4: "1.014", 3: "1.013"}
OLD_HEADERS = {2: "Wbq 1.012 total file", 1: "Wbq 1.011 total file", 0: "Wbq 1.010 total file"}

# Catalogue codes of the kinds that need special blocks.
CODE_FSM, CODE_VEX8, CODE_TIMER, CODE_TEXTBOX = 0x037, 0x036, 0x0AA, 0x0A0
CODE_CLOCK = 0x03A
CODE_WIRE_NODE, CODE_BUS_NODE = 0x039, 0x0C9


def i16(v): return struct.pack("<h", v)
def i32(v): return struct.pack("<i", v)
def u32(v): return struct.pack("<I", v & 0xFFFFFFFF)
def i64(v): return struct.pack("<q", v)
def u64(v): return struct.pack("<Q", v & 0xFFFFFFFFFFFFFFFF)
def f64(v): return struct.pack("<d", v)
def byte(v): return struct.pack("<B", v)


def cp1252(text):
    return text.encode("cp1252")


def text(s):
    b = cp1252(s)
    return i32(len(b)) + b


def short_text(s):
    b = cp1252(s)
    assert len(b) <= 31
    return byte(len(b)) + b + bytes(31 - len(b))


def ident(version, value):
    v = int(value, 16) if isinstance(value, str) else value
    if version <= 2:
        return u32(v)
    return u64(v)


def kind_code(version, oid):
    """The catalogue code of an identifier of that version's layout."""
    v = int(oid, 16) if isinstance(oid, str) else oid
    if version <= 2:
        return (v >> 8) & 0x3F  # the old 6-bit codes are those of the legacy kinds
    if version <= 8:
        return (v >> 11) & 0xFFFF
    return (v >> 20) & 0xFFFF


def convert_old_id(old):
    if old == 0:
        return 0
    new = ((old & 0x0007FFFFF8000000) << 9) | ((old & 0x7FFF800) << 9) | (old & 0x400) | (old & 0x3FF)
    if old & 0x7FF == 0x7FF:
        new |= 0xFFF
    return new


def convert_old32(old):
    old &= 0xFFFFFFFF
    if old & 0x80000000:
        old -= 1 << 32
    if old == 0:
        return 0
    old &= 0xFFFFFFFFFFFFFFFF
    new = ((old & 0x7FFFC000) << 22) | ((old & 0x3F00) << 12) | ((old & 0x80) << 3) | (old & 0x7F)
    if old & 0xFF == 0xFF:
        new |= 0xFFF
    return new


def input_vectors(version, vectors):
    out = i32(len(vectors))
    for v in vectors:
        out += text(v["name"])
        if not v["name"]:
            continue
        out += i32(v["bit"]) + i32(v["rate"]) + i32(v["initial"])
        if version >= 9:
            out += i32(v["units"])
        out += i32(len(v["entries"])) + b"".join(u32(e) for e in v["entries"])
    return out


def pin_items(items):
    out = i32(len(items))
    for p in items:
        out += i32(p["board"]) + i32(p["v1"]) + byte(p["v2"]) + i32(p["v3"]) + i32(p["v4"]) + i32(p["v5"])
    return out


def firmware_block(version, fw):
    out = b""
    sized = [False, True, True, False, True, True]
    for place, has_size in zip(fw["windows"], sized):
        out += i32(place[0]) + i32(place[1])
        if has_size:
            out += i32(place[2]) + i32(place[3])
        out += byte(place[4])
    out += text(fw["name"]) if version >= 9 else short_text(fw["name"])
    data = bytes.fromhex(fw["data"])
    return out + f64(fw["date"]) + i32(len(data)) + data


def textbox_block(version, t):
    out = text(t["text"]) + byte(t["bordered"]) + byte(t["opaque"]) + byte(t["shadowed"])
    out += u32(t["background"]) + u32(t["border"]) + u32(t["shadow"])
    out += i32(t["font"]) + i32(t["height"]) + u32(t["fontcolor"]) + byte(t["bold"]) + byte(t["italic"])
    out += i32(t["margin"]) + i32(t["align"]) + ident(version, t["arrow"]) + i32(t["arrowprops"])
    return out


def object_record(version, o):
    code = kind_code(version, o["id"])
    node = code in (CODE_WIRE_NODE, CODE_BUS_NODE)
    out = ident(version, o["id"])
    if version <= 10:
        out += i32(o.get("skip", 0))
    if version < 10:
        out += i32(o["node_degree"] if node else o["slot_word"])
    elif node:
        out += i32(o["node_degree"])
    if version <= 2:
        out += i32(0)
    out += i32(o["orientation"]) + i32(o["p1"][0]) + i32(o["p1"][1]) + i32(o["p2"][0]) + i32(o["p2"][1])
    if version >= 9:
        out += b"".join(i16(f) for f in o["busformat"])
    if version <= 2:
        out += i32(0) * 4
    out += text(o["name"]) if version >= 9 else short_text(o["name"])
    links = {int(k): v for k, v in o.get("links", {}).items()}
    if version >= 10:
        for slot in sorted(links):
            out += i32(slot) + ident(version, links[slot])
        out += i32(-1)
    elif version >= 3:
        last = 4 if node else o["slot_word"]
        for slot in range(last + 1):
            out += ident(version, links.get(slot, 0))
    else:
        for slot in range(31):
            out += ident(version, links.get(slot, 0))
    if version <= 2:
        out += i32(0) * 4
    if version >= 5:
        if code in (CODE_CLOCK, CODE_VEX8):
            out += i32(o["clock"])
        out += i32(o["initial"])
    elif version == 4:
        if code == CODE_CLOCK:
            out += i32(o["clock"])
        out += i32(o["initial"])
    if version >= 8:
        out += input_vectors(version, o.get("vectors", []))
    if version >= 10:
        out += pin_items(o.get("pins", []))
    if version >= 3 and code == CODE_FSM:
        out += text(o["fsm_name"]) if version >= 9 else short_text(o["fsm_name"])
    if code == CODE_VEX8:
        out += firmware_block(version, o["firmware"])
    elif code == CODE_TIMER:
        out += i32(o["timer"][0]) + i32(o["timer"][1])
    elif code == CODE_TEXTBOX:
        out += textbox_block(version, o["textbox"])
    return out


def encode(d):
    version = d["version"]
    header = OLD_HEADERS[version] if version <= 2 else "m-Zlk Circuit File (V= " + HEADERS[version] + ")\r\n"
    out = short_text(header) + i32(d.get("paper", 0))
    if version <= 2:
        out += i32(0)
    if version >= 12:
        out += i32(d.get("zoom", 5))
    if version >= 3:
        files = d.get("fsm", [])
        out += i32(len(files))
        for f in files:
            data = bytes.fromhex(f["data"])
            out += (text(f["name"]) if version >= 9 else short_text(f["name"])) + f64(f["date"])
            out += i32(len(data)) + data
        out += i32(0)
    if version >= 4:
        track = d.get("track", {"name": "", "entries": []})
        if version >= 9:
            out += text(track["name"])
        out += i32(len(track["entries"]))
        for e in track["entries"]:
            out += ident(version, e["id"]) + u32(e["low"]) + u32(e["high"])
            if version >= 9:
                out += u32(e["zoom"])
    if version >= 10:
        out += i32(d.get("board", 0))
    objects = d["objects"]
    out += i32(len(objects))
    for o in objects:
        out += object_record(version, o)
    if version <= 8:
        nets = d.get("oldnets", [])
        out += i32(len(nets))
        for n in nets:
            out += i32(n["a"]) + ident(version, n["id"]) + i32(n["b"])
            if version <= 2:
                out += i32(0)
            out += i32(n["c"]) + i32(len(n["members"])) + b"".join(ident(version, m) for m in n["members"])
    return out


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        value = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return value[0] if len(value) == 1 else value

    def skip(self, count):
        self.pos += count

    def text(self):
        n = self.take("<i")
        s = self.data[self.pos:self.pos + n].decode("cp1252")
        self.pos += n
        return s


def dump(data):
    """Object lines of a current-version file: identifier, kind code, points,
    name and links, as pbstool prints them before its nets."""
    r = Reader(data)
    header = data[1:1 + data[0]].decode("ascii")
    assert header == "m-Zlk Circuit File (V= 1.023)\r\n", header
    r.pos = 32
    r.take("<i")  # paper
    r.take("<i")  # zoom
    for _ in range(r.take("<i")):
        r.text()
        r.take("<d")
        r.skip(r.take("<i"))
    r.take("<i")
    r.text()
    r.skip(20 * r.take("<i"))
    r.take("<i")
    lines = []
    for _ in range(r.take("<i")):
        oid = r.take("<q")
        code = (oid >> 20) & 0xFFFF
        degree = r.take("<i") if code in (CODE_WIRE_NODE, CODE_BUS_NODE) else -1
        orientation = r.take("<i")
        p1 = r.take("<ii")
        p2 = r.take("<ii")
        r.take("<hhhh")
        name = r.text()
        links = []
        while True:
            slot = r.take("<i")
            if slot == -1:
                break
            links.append("%d:%x" % (slot, r.take("<q")))
        if code in (CODE_CLOCK, CODE_VEX8):
            r.take("<i")
        r.take("<i")
        for _ in range(r.take("<i")):
            if r.text():
                r.pos += 16
                r.skip(4 * r.take("<i"))
        r.skip(21 * max(r.take("<i"), 0))
        if code == CODE_FSM:
            r.text()
        if code == CODE_VEX8:
            r.pos += 2 * 9 + 4 * 17
            r.text()
            r.take("<d")
            r.skip(r.take("<i"))
        elif code == CODE_TIMER:
            r.pos += 8
        elif code == CODE_TEXTBOX:
            r.text()
            r.pos += 3 + 12 + 12 + 2 + 8 + 8 + 4
        lines.append("%x code=%03x o=%d p1=%d,%d p2=%d,%d deg=%d name=%s links=%s" %
                     (oid, code, orientation, p1[0], p1[1], p2[0], p2[1], degree, json.dumps(name, ensure_ascii=False),
                      ",".join(links)))
    return lines


def main():
    if sys.argv[1] == "encode":
        sys.stdout.buffer.write(encode(json.load(sys.stdin)))
    elif sys.argv[1] == "dump":
        with open(sys.argv[2], "rb") as f:
            print("\n".join(dump(f.read())))
    elif sys.argv[1] == "convert-id":
        version = int(sys.argv[2])
        for text_id in sys.argv[3:]:
            old = int(text_id, 16)
            print("%x" % (convert_old32(old) if version <= 2 else convert_old_id(old)))


if __name__ == "__main__":
    main()
