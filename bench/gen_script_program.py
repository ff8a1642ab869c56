#!/usr/bin/env python3
"""Writes the compile benchmark's program twice, as script source and as Lua.

The program is meant to look like game code rather than one repeated line:
functions of varied size with parameters, locals (ints and floats), counted
and conditional loops, branches, early returns, and calls between functions
(leaves call nothing, the middle level calls leaves, the top level calls
both, so a run stays short). main calls every function once, through parts
of 50 calls, and folds the results into the global "check"; Lua's run()
does the same and returns it, so the two sides can be checked against each
other before timing. The script evaluates an expression strictly from left
to right and its conditions take a single operand on the left: the Lua text
spells the same order out with parentheses.

Every value stays non-negative and below 2^31, and floats only ever hold
halves of small numbers, so 32-bit script ints and floats give Lua's results
exactly.

usage: gen_script_program.py OUT_SCRIPT OUT_LUA [--lines N] [--functions N] [--seed N]
"""
import argparse
import random
import sys

MOD = 10007
# Functions called by one part of main.
PART = 50


class Writer:
    def __init__(self):
        self.ours = []
        self.lua = []

    def both(self, ours, lua, depth):
        self.ours.append("    " * depth + ours)
        self.lua.append("  " * depth + lua)

    def ours_only(self, text, depth):
        self.ours.append("    " * depth + text)


class Function:
    def __init__(self, index, level, params):
        self.name = "f%d" % index
        self.level = level
        self.params = params


def chain(first, steps):
    """An expression as both languages write it: the script evaluates
    strictly from left to right, so Lua gets the same order by parentheses."""
    ours = first
    lua = first
    for op, operand in steps:
        ours = "%s %s %s" % (ours, op, operand)
        lua = "(%s %s %s)" % (lua, "//" if op == "/" else op, operand)
    if lua.startswith("("):
        lua = lua[1:-1]
    return ours, lua


def expression(rng, names):
    """A non-negative int expression of the names, below MOD."""
    a = rng.choice(names)
    b = rng.choice(names)
    k = rng.randint(2, 97)
    c = rng.randint(1, 999)
    shape = rng.randrange(5)
    if shape == 0:
        return chain(a, [("*", k), ("+", c), ("%", MOD)])
    if shape == 1:
        return chain(a, [("+", b), ("%", MOD)])
    if shape == 2:
        return chain(a, [("/", k), ("+", c), ("%", MOD)])
    if shape == 3:
        return chain(a, [("*", k), ("+", b), ("%", MOD)])
    return chain(a, [("%", k), ("+", b), ("%", k)])


def condition(rng, names):
    """A condition: the left side of a comparison is a single operand."""
    a = rng.choice(names)
    shape = rng.randrange(4)
    if shape == 0:
        m = rng.choice([1, 2, 4, 8])
        return "%s & %d" % (a, m), "%s & %d ~= 0" % (a, m)
    if shape == 1:
        t = rng.randint(100, MOD)
        return "%s > %d" % (a, t), "%s > %d" % (a, t)
    b = rng.choice([n for n in names if n != a])
    if shape == 2:
        t = rng.randint(100, MOD)
        return "%s < %s && %s > %d" % (a, b, b, t), "%s < %s and %s > %d" % (a, b, b, t)
    return "%s != %s || %s <= %d" % (a, b, a, 50), "%s ~= %s or %s <= %d" % (a, b, a, 50)


def call(rng, callees, names):
    f = rng.choice(callees)
    args = [expression(rng, names) for _ in range(f.params)]
    return ("%s(%s)" % (f.name, ", ".join(a[0] for a in args)),
            "%s(%s)" % (f.name, ", ".join(a[1] for a in args)))


def add_call(w, rng, callees, names, target, depth):
    c = call(rng, callees, names)
    ours, lua = chain(target, [("+", c[1]), ("%", MOD)])
    w.both("%s = %s + %s %% %d;" % (target, target, c[0], MOD), "%s = %s" % (target, lua), depth)


def statement(w, rng, names, callees, depth, budget):
    """Writes one statement (possibly a block); answers the lines it took."""
    start = len(w.ours)
    target = rng.choice(names)
    shape = rng.randrange(10)
    if shape <= 2 or budget < 4:
        e = expression(rng, names)
        w.both("%s = %s;" % (target, e[0]), "%s = %s" % (target, e[1]), depth)
    elif shape == 3 and callees:
        add_call(w, rng, callees, names, target, depth)
    elif shape <= 5:
        # A counted loop over a small range.
        n = rng.randint(2, 9)
        w.both("for (i = 0; i < %d; i++)" % n, "for i = 0, %d do" % (n - 1), depth)
        w.ours_only("{", depth)
        inner = names + ["i"]
        for _ in range(rng.randint(1, 3)):
            e = expression(rng, inner)
            t = rng.choice(names)
            w.both("%s = %s;" % (t, e[0]), "%s = %s" % (t, e[1]), depth + 1)
        w.ours_only("}", depth)
        w.lua.append("  " * depth + "end")
    elif shape <= 7:
        cond = condition(rng, names)
        e1 = expression(rng, names)
        w.both("if (%s)" % cond[0], "if %s then" % cond[1], depth)
        w.ours_only("{", depth)
        w.both("%s = %s;" % (target, e1[0]), "%s = %s" % (target, e1[1]), depth + 1)
        if callees and rng.randrange(2):
            add_call(w, rng, callees, names, target, depth + 1)
        w.ours_only("}", depth)
        if rng.randrange(2):
            e2 = expression(rng, names)
            w.both("else", "else", depth)
            w.ours_only("{", depth)
            w.both("%s = %s;" % (target, e2[0]), "%s = %s" % (target, e2[1]), depth + 1)
            w.ours_only("}", depth)
        w.lua.append("  " * depth + "end")
    elif shape == 8:
        # A loop that runs until its value falls under a bound.
        step = rng.randint(500, 3000)
        w.both("while (%s > %d)" % (target, step), "while %s > %d do" % (target, step), depth)
        w.ours_only("{", depth)
        w.both("%s = %s - %d;" % (target, target, step), "%s = %s - %d" % (target, target, step), depth + 1)
        w.ours_only("}", depth)
        w.lua.append("  " * depth + "end")
    else:
        # A float that holds halves: exact in 32 bits.
        n = rng.randint(2, 9)
        w.both("h = 0.5;", "h = 0.5", depth)
        w.both("for (i = 0; i < %d; i++)" % n, "for i = 0, %d do" % (n - 1), depth)
        w.both("    h = h + 1.5;", "  h = h + 1.5", depth)
        w.lua.append("  " * depth + "end")
        # A cast opens only the first operand of an expression.
        w.both("%s = (int)h + %s %% %d;" % (target, target, MOD),
               "%s = (math.floor(h) + %s) %% %d" % (target, target, MOD), depth)
    return len(w.ours) - start


def function(w, rng, f, callees, lines):
    params = ["a", "b", "c"][: f.params]
    args = ", ".join("int " + p for p in params)
    w.both("int %s(%s)" % (f.name, args), "function %s(%s)" % (f.name, ", ".join(params)), 0)
    w.ours_only("{", 0)
    first = params[0] if params else "1"
    w.both("int i;", "local i = 0", 1)
    w.both("int s = %s %% 1000;" % first, "local s = %s %% 1000" % first, 1)
    t0 = rng.randint(1, 99)
    w.both("int t = %d;" % t0, "local t = %d" % t0, 1)
    w.both("float h = 0;", "local h = 0.0", 1)
    # The locals and the parameters are assigned and read alike.
    names = ["s", "t"] + params
    used = 7
    while used < lines - 4:
        used += statement(w, rng, names, callees, 1, lines - 4 - used)
    if rng.randrange(3) == 0:
        bound = rng.randint(5000, 9000)
        w.both("if (s > %d)" % bound, "if s > %d then" % bound, 1)
        w.both("    return s;", "  return s", 1)
        w.lua.append("  end")
    w.both("return s + t %% %d;" % MOD, "return (s + t) %% %d" % MOD, 1)
    w.ours_only("}", 0)
    w.lua.append("end")


def generate(lines, count, seed):
    rng = random.Random(seed)
    w = Writer()
    w.both("int check;", "check = 0", 0)
    functions = []
    for index in range(count):
        level = 0 if index < count // 10 else (1 if index < count // 2 else 2)
        functions.append(Function(index, level, rng.randint(1, 3)))
    # main and its parts take a line per function and their frames; the
    # functions share the rest, each between 0.5 and 1.5 of an even share of
    # what is left.
    parts = (count + PART - 1) // PART
    body_lines = lines - 1 - (count + 3 * parts + 4 + parts)
    for index, f in enumerate(functions):
        share = (body_lines - (len(w.ours) - 1)) / (count - index)
        size = max(10, int(share * rng.uniform(0.5, 1.5)))
        if index == count - 1:
            size = max(10, body_lines - (len(w.ours) - 1))
        if f.level == 0:
            callees = []
        elif f.level == 1:
            callees = functions[: count // 10]
        else:
            callees = functions[: count // 2]
        function(w, rng, f, callees, size)
    # main calls the parts, each part a share of the functions: one function
    # holds at most 64 KB of code.
    parts = [functions[i:i + PART] for i in range(0, count, PART)]
    for index, part in enumerate(parts):
        w.both("void part%d()" % index, "function part%d()" % index, 0)
        w.ours_only("{", 0)
        for f in part:
            args = ", ".join(str(rng.randint(0, 5000)) for _ in range(f.params))
            w.both("check = check * 7 + %s(%s) %% 1000003;" % (f.name, args),
                   "check = (check * 7 + %s(%s)) %% 1000003" % (f.name, args), 1)
        w.ours_only("}", 0)
        w.lua.append("end")
    w.both("void main()", "function run()", 0)
    w.ours_only("{", 0)
    w.both("check = 0;", "check = 0", 1)
    for index in range(len(parts)):
        w.both("part%d();" % index, "part%d()" % index, 1)
    w.lua.append("  return check")
    w.ours_only("}", 0)
    w.lua.append("end")
    # Globals fill the program up to its exact length.
    pad = 0
    while len(w.ours) < lines:
        w.both("int pad%d;" % pad, "pad%d = 0" % pad, 0)
        pad += 1
    return w


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ours")
    parser.add_argument("lua")
    parser.add_argument("--lines", type=int, default=20000)
    parser.add_argument("--functions", type=int, default=950)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    w = generate(args.lines, args.functions, args.seed)
    if len(w.ours) != args.lines:
        sys.exit("the program came out at %d lines, not %d" % (len(w.ours), args.lines))
    with open(args.ours, "w") as out:
        out.write("\n".join(w.ours) + "\n")
    with open(args.lua, "w") as out:
        out.write("\n".join(w.lua) + "\n")


if __name__ == "__main__":
    main()
