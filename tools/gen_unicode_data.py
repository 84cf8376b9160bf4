#!/usr/bin/env python3
"""Writes src/unicode_data.cpp from the Unicode Character Database.

    tools/gen_unicode_data.py UCD_FOLDER > src/unicode_data.cpp

UCD_FOLDER holds UnicodeData.txt, Scripts.txt, PropList.txt,
DerivedCoreProperties.txt, CaseFolding.txt and PropertyValueAliases.txt
(Debian's unicode-data package installs them).  The output is committed,
so neither the build nor a cross-build needs the data.

What is emitted:
  - one record per distinct (general category, script, properties) triple,
    packed in 32 bits: category in bits 0-4, script in 5-12, the property
    bits (Alphabetic, White_Space, Uppercase, Lowercase, Hex_Digit) from 13;
  - a two-stage table from code point to record (the block size is chosen
    to make both stages smallest);
  - the simple case folding (status C and S), and the simple lower and upper
    mappings, as sorted (from, to) pairs;
  - the script names, and every property-value alias of the categories, the
    category groups and the scripts, loosely normalised (lower case, no
    space, hyphen or underscore), sorted for binary search.
"""
import os
import re
import sys

if len(sys.argv) != 2:
    sys.exit("usage: gen_unicode_data.py UCD_FOLDER > src/unicode_data.cpp")
UCD = sys.argv[1]
MAX = 0x110000

# The order of include/morvik/regex/v4/unicode_data.hpp's general_category.
CATEGORIES = ["Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No",
              "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So",
              "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"]
PROPS = [("DerivedCoreProperties.txt", "Alphabetic"), ("PropList.txt", "White_Space"),
         ("DerivedCoreProperties.txt", "Uppercase"), ("DerivedCoreProperties.txt", "Lowercase"),
         ("PropList.txt", "Hex_Digit")]


def lines(name):
    with open(os.path.join(UCD, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    if ".." in text:
        a, b = text.split("..")
        return int(a, 16), int(b, 16)
    return int(text, 16), int(text, 16)


def version():
    with open(os.path.join(UCD, "Scripts.txt"), encoding="utf-8") as f:
        m = re.match(r"# Scripts-(\d+\.\d+\.\d+)\.txt", f.readline())
    return m.group(1)


def normalise(name):
    return re.sub(r"[ _\-]", "", name).lower()


def main():
    gc = [CATEGORIES.index("Cn")] * MAX
    lower = {}
    upper = {}
    first = None
    for f in lines("UnicodeData.txt"):
        cp = int(f[0], 16)
        cat = CATEGORIES.index(f[2])
        if f[1].endswith("First>"):
            first = cp
            continue
        if f[1].endswith("Last>"):
            for c in range(first, cp + 1):
                gc[c] = cat
            continue
        gc[cp] = cat
        if f[12]:
            upper[cp] = int(f[12], 16)
        if f[13]:
            lower[cp] = int(f[13], 16)

    # Scripts by long name, Unknown (the default) included.
    short_of = {}
    aliases = {}
    for f in lines("PropertyValueAliases.txt"):
        if f[0] == "sc":
            short_of[f[2]] = f[1]
            aliases[f[2]] = f[1:]
    scripts = sorted(short_of)
    sc = [scripts.index("Unknown")] * MAX
    for f in lines("Scripts.txt"):
        a, b = code_range(f[0])
        for c in range(a, b + 1):
            sc[c] = scripts.index(f[1])

    props = [0] * MAX
    for bit, (file, prop) in enumerate(PROPS):
        for f in lines(file):
            if f[1] == prop:
                a, b = code_range(f[0])
                for c in range(a, b + 1):
                    props[c] |= 1 << bit

    fold = {}
    for f in lines("CaseFolding.txt"):
        if f[1] in ("C", "S"):
            fold[int(f[0], 16)] = int(f[2], 16)

    records = []
    index = {}
    per_cp = [0] * MAX
    for c in range(MAX):
        r = gc[c] | (sc[c] << 5) | (props[c] << 13)
        if r not in index:
            index[r] = len(records)
            records.append(r)
        per_cp[c] = index[r]
    assert len(records) < 65536 and len(scripts) <= 192

    best = None
    for shift in range(4, 11):
        size = 1 << shift
        blocks = {}
        stage1 = []
        stage2 = []
        for start in range(0, MAX, size):
            block = tuple(per_cp[start:start + size])
            if block not in blocks:
                blocks[block] = len(blocks)
                stage2.extend(block)
            stage1.append(blocks[block])
        cost = len(stage1) * 2 + len(stage2) * 2
        if best is None or cost < best[0]:
            best = (cost, shift, stage1, stage2)
    _, shift, stage1, stage2 = best

    names = {}
    for f in lines("PropertyValueAliases.txt"):
        if f[0] != "gc":
            continue
        if f[1] in CATEGORIES:
            value = (0, CATEGORIES.index(f[1]))
        else:
            # A group: the union of the categories whose code starts with it
            # (LC is the cased letters).
            members = ["Lu", "Ll", "Lt"] if f[1] == "LC" else [c for c in CATEGORIES if c[0] == f[1]]
            mask = 0
            for m in members:
                mask |= 1 << CATEGORIES.index(m)
            value = (1, mask)
        for alias in f[1:]:
            names[normalise(alias)] = value
    names["l&"] = names["lc"]
    for i, s in enumerate(scripts):
        for alias in aliases[s]:
            n = normalise(alias)
            # A script alias never shadows a category one.
            names.setdefault(n, (2, i))

    out = sys.stdout
    w = out.write
    w("// Generated by tools/gen_unicode_data.py from the Unicode Character Database\n")
    w("// %s: do not edit.\n" % version())
    w("#include \"unicode_data_tables.hpp\"\n\n")
    w("namespace morvik {\nnamespace unicode {\nnamespace tables {\n\n")
    w("const char version[] = \"%s\";\n\n" % version())
    w("const unsigned block_shift = %d;\n\n" % shift)

    def emit(type_, name, values, per_line=16, fmt="%d"):
        w("const %s %s[%d] = {\n" % (type_, name, len(values)))
        for i in range(0, len(values), per_line):
            w("   " + ",".join(fmt % v for v in values[i:i + per_line]) + ",\n")
        w("};\n\n")

    emit("std::uint32_t", "records", records, 8, "0x%x")
    emit("std::uint16_t", "stage1", stage1, 16)
    emit("std::uint16_t", "stage2", stage2, 20)

    for name, table in (("fold", fold), ("lower", lower), ("upper", upper)):
        pairs = sorted(table.items())
        w("const case_pair %s_pairs[%d] = {\n" % (name, len(pairs)))
        for i in range(0, len(pairs), 6):
            w("   " + ",".join("{0x%x,0x%x}" % p for p in pairs[i:i + 6]) + ",\n")
        w("};\n")
        w("const std::size_t %s_count = %d;\n\n" % (name, len(pairs)))

    w("const char* const script_names[%d][2] = {\n" % len(scripts))
    for s in scripts:
        w("   {\"%s\", \"%s\"},\n" % (s, short_of[s]))
    w("};\n")
    w("const unsigned script_count = %d;\n\n" % len(scripts))

    items = sorted(names.items())
    w("const property_name property_names[%d] = {\n" % len(items))
    for n, (kind, value) in items:
        w("   {\"%s\", %d, 0x%x},\n" % (n, kind, value))
    w("};\n")
    w("const std::size_t property_name_count = %d;\n\n" % len(items))
    w("} // namespace tables\n} // namespace unicode\n} // namespace morvik\n")


main()
