"""Writing the checked-in outputs of a generator script.

write_outputs(root, outputs) rewrites every output (path relative to root,
then its text) whose file differs; with '--check' among the program's
arguments it writes nothing and fails, naming them, when any differs.
"""
import os
import sys


def write_outputs(root, outputs):
    check = '--check' in sys.argv
    stale = []
    for path, text in outputs:
        full = os.path.join(root, path)
        old = open(full).read() if os.path.exists(full) else None
        if old != text:
            stale.append(path)
            if not check:
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, 'w') as f:
                    f.write(text)
    if check and stale:
        print('stale: ' + ', '.join(stale))
        return 1
    return 0
