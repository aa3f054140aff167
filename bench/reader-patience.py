# Asks bench/ReaderPatience (an application holding its main thread on request) about one of its
# rows while it holds, through libatspi as Orca does, and prints how long the answer took and
# whether it came. Run by bench/reader-patience.sh, inside a session with an accessibility bus.
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

program, settle, holds = sys.argv[1], float(sys.argv[2]), [int(h) for h in sys.argv[3:]]
app = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))


def first_row(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_role_name() == "list item":
            return child
        found = first_row(child)
        if found is not None:
            return found
    return None


row = None
for _ in range(200):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        candidate = desktop.get_child_at_index(i)
        if candidate is not None and candidate.get_name() == os.path.basename(program):
            row = first_row(candidate)
    if row is not None:
        break
    time.sleep(0.1)
if row is None:
    sys.exit("reader-patience: the application's row never showed on the accessibility bus")
print("asked about the row %r, %.0f s after the application started" % (row.get_name(), settle))
time.sleep(settle)
for hold in holds:
    row.clear_cache()
    app.stdin.write(b"%d\n" % hold)
    app.stdin.flush()
    time.sleep(0.05)  # the application is holding now
    started = time.monotonic()
    answer = row.get_index_in_parent()  # no cache answers this: always a call to the application
    took = (time.monotonic() - started) * 1000
    verdict = "answered" if answer == 0 else "given up"
    print("held %6d ms: %s after %4.0f ms" % (hold, verdict, took), flush=True)
    time.sleep(hold / 1000 + 0.3)
app.stdin.close()
app.wait()
