#!/usr/bin/env python3
"""Every price of the work seam is named in base/work_prices.h: no charge in the kernel (base,
geometry, model, tools, script) outside that file passes a number of its own as the units it
charges, alone or in arithmetic (`Step(6)`, `Charge(meter, 4 * faces)`). A charge of 0, or of one
unit (a step, the seam's own measure), needs no name. Fails, naming each offending charge.
Usage: check_prices.py [source root]; the root defaults to the repository."""
import os
import re
import sys

# The seam's charges and the kernel's wrappers round them, each with the place of the argument
# that holds the units of work (a memory charge's bytes are not a price).
CHARGES = {
    "WorkShouldStop": 0, "Step": 0, "StepInBatches": 0, "EscapeRead": 0, "KernelShouldStop": 0,
    "Charge": 1, "ChargeAhead": 1, "RegionCharge": 1, "BooleanCharge": 1, "Charged": 0,
    "Pay": 0, "Take": 0, "step": 0, "stop": 0,
    "ScriptCharge": 0, "ScriptWork": 0, "ScriptChargeRecord": 1, "ScriptSourceCharge": 1,
}
KERNEL = ("base", "geometry", "model", "tools", "script")
PRICES = "base/work_prices.h"
CALL = re.compile(r"\b(%s)\s*\(" % "|".join(CHARGES))
NUMBER = re.compile(r"(?<![\w.])(?:0[xX][0-9a-fA-F']+|\d[\d']*\.?\d*|\.\d+)(?:[eE][+-]?\d+)?[uUlLfF]*(?![\w.])")
DECLARATION = re.compile(r"^(?:const )?(?:std::)?(?:u?int\d*_t|size_t|int|unsigned|long) \w+(?: = .*)?$")


def blanked(text):
    """The text with its comments, strings and characters blanked, lines kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif text[i] in "\"'":
            j = i + 1
            while j < n and text[j] != text[i] and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
        else:
            out.append(text[i])
            i += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[i:j]))
        i = j
    return "".join(out)


def arguments(text, start):
    """The top-level arguments of the call whose parenthesis opens before `start`."""
    args, depth, begin, i = [], 1, start, start
    while i < len(text) and depth:
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 1:
            args.append(text[begin:i])
            begin = i + 1
        i += 1
    args.append(text[begin:i - 1])
    return args


def literal_charges(path, rel):
    text = blanked(open(path, encoding="utf-8", errors="replace").read())
    for call in CALL.finditer(text):
        args = arguments(text, call.end())
        at = CHARGES[call.group(1)]
        if at >= len(args):
            continue
        units = " ".join(args[at].split())
        if DECLARATION.search(units):
            continue  # the charge's own declaration or definition
        if any(n.rstrip("uUlL") not in ("0", "1") for n in NUMBER.findall(units)):
            yield f"{rel}:{text.count(chr(10), 0, call.start()) + 1}: {call.group(1)}({units})"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = []
    for top in KERNEL:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if rel != PRICES:
                    found.extend(literal_charges(path, rel))
    for line in found:
        print(f"{line}: a charge not named in {PRICES}")
    if found:
        print(f"{len(found)} literal charges outside {PRICES}")
        return 1
    print(f"every charge of the kernel is named in {PRICES}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
