"""Who may call the page bridge: the document that sent a call, while it is the
document its window shows. A remote document that is still running while its window
starts loading a local page must be refused, though the window's address already names
the local page. Uses tests/e2e/page_host.cpp, a window with no navigation rule."""

import collections
import os
import subprocess
import threading
import time
import unittest

from app_harness import BASE, AppTestCase, bridge_page, wait_for

HOST = os.environ.get("QUILLORA_E2E_PAGE_HOST", "")


class PageHost:
    def __init__(self, start_page):
        self.process = subprocess.Popen([HOST, start_page], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.calls = []  # (command, how it was judged)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            _, command, judged = line.split()
            self.calls.append((command, judged))

    def load(self, address):
        self.process.stdin.write(f"load {address}\n")
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


class RacingDocuments(AppTestCase, unittest.TestCase):
    def test_a_remote_document_racing_a_load_of_a_local_page_is_refused(self):
        local = "quillora://localhost/" + bridge_page("local")
        host = PageHost(bridge_page("local"))
        self.addCleanup(host.stop)
        self.web.wait_loaded("local")
        self.web.run("local", [{"command": "before"}])
        self.web.send("local", [{"link": f"{BASE}/remote"}])
        self.web.wait_loaded("/remote")
        self.web.run("/remote", [{"command": "remote"}])

        # The remote document keeps calling while the window loads the local page.
        self.web.send("/remote", [{"race": "race"}])
        wait_for(lambda: ("race", "remote") in host.calls, what="the remote document calling")
        host.load(local)
        self.web.wait_loaded("local", count=2)
        self.web.run("local", [{"command": "after"}])

        # The race makes tens of thousands of calls: one pass over them.
        judged = collections.defaultdict(set)
        for command, how in list(host.calls):
            judged[command].add(how)
        self.assertEqual(judged["before"], {"local"})
        self.assertEqual(judged["remote"], {"remote"})
        self.assertEqual(judged["after"], {"local"})
        # Every call of the remote document was its own: none passed for the local page.
        self.assertNotIn("local", judged["race"], f"{len(host.calls)} calls")


if __name__ == "__main__":
    unittest.main()
