"""A network that comes back brings `main` back to the web app at once, whatever the
backoff. Runs in a network namespace of its own (tests/e2e/CMakeLists.txt), where the
test takes the default route away and gives it back; the web app's server is on the
loopback device, reachable throughout."""

import subprocess
import unittest

from app_harness import BASE, START_TIMEOUT, wait_for
from app_unreachable_test import LIGHT_BACKGROUND, UnreachableTestCase, shows_page


def set_default_route(present):
    subprocess.run(["ip", "route", "del", "default"], capture_output=True)
    if present:
        subprocess.run(["ip", "route", "add", "default", "dev", "lo"], check=True)


def interfaces():
    listing = subprocess.run(["ip", "-o", "link"], capture_output=True, text=True, check=True)
    return [line.split(":")[1].strip() for line in listing.stdout.splitlines()]


class NetworkBack(UnreachableTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        # Never touch the routes of a real machine.
        self.assertEqual(interfaces(), ["lo"], "not in a network namespace of the test's own")
        set_default_route(False)
        self.addCleanup(set_default_route, False)

    def test_the_app_loads_as_soon_as_the_network_is_back(self):
        # Offline at start, and no server yet: the page shows.
        _, main = self.start_app(QUILLORA_E2E_RETRY_MS="600000")
        wait_for(lambda: shows_page(main, LIGHT_BACKGROUND), START_TIMEOUT,
                 "the unreachable page in main")
        self.start_server()
        # Far too long a backoff for the test to see: only the network monitor can help.
        set_default_route(True)
        loaded = self.web.wait_loaded("/today")
        self.assertEqual(loaded["href"], f"{BASE}/today")


if __name__ == "__main__":
    unittest.main()
