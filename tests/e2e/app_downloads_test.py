"""Downloads through the real app: only the web app's own top-level document downloads,
a page's downloads without a click stop after the first, and what lands goes to the
user's download folder under a safe, free name, with a notification whose buttons open
the file and its folder through the system opener."""

import os
import stat
import tempfile
import threading
import unittest
import urllib.parse

from app_harness import BASE, MAIN_TITLE, OTHER, AppTestCase, click, focus_record, wait_for
from desktop_services import StandInServices

PAGE = "/today"  # main's page, the bridge runner, named by its path


def attachment(name):
    return {"Content-Disposition": f'attachment; filename="{name}"'}



class Downloads(AppTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.services = StandInServices(self, watcher="yes", wait_for=wait_for)
        # The user's download folder is one xdg-user-dirs names, not ~/Downloads.
        home = tempfile.mkdtemp(prefix="quillora-e2e-")
        self.home = home
        self.folder = os.path.join(home, "Fetched")
        os.makedirs(os.path.join(home, "config"))
        with open(os.path.join(home, "config", "user-dirs.dirs"), "w", encoding="utf-8") as dirs:
            dirs.write('XDG_DOWNLOAD_DIR="$HOME/Fetched"\n')
        self.app = self.start_app(record=focus_record(["Write"]), home=home)
        self.web.wait_loaded(PAGE)

    def landed(self):
        """The names in the download folder, hidden ones included."""
        return sorted(os.listdir(self.folder)) if os.path.isdir(self.folder) else []

    def notice_about(self, name):
        return wait_for(lambda: [notice for notice in self.services.notices()
                                 if notice["body"] == name], what=f"a notice about {name}")[0]

    def test_frames_and_downloads_without_a_click_are_cancelled(self):
        for path in ("/framed.pdf", "/elsewhere.pdf", "/report.pdf"):
            self.web.headers[path] = attachment(path[1:])
        # A frame of the web app's own site and one of another site answer with attachments.
        self.web.run(PAGE, [{"frame": f"{BASE}/framed.pdf"}, {"frame": f"{OTHER}/elsewhere.pdf"}])
        wait_for(lambda: self.web.requested("127.0.0.1", "/framed.pdf") and
                 self.web.requested("127.0.0.2", "/elsewhere.pdf"), what="both frames' requests")

        # Five downloads of the web app's own, started by script with no click.
        self.web.run(PAGE, [{"downloads": {"href": "/report.pdf", "count": 5}}])
        self.notice_about("report.pdf")
        # The user clicks: the page may download again, and this one tells when the
        # five before it have all been decided.
        self.web.run(PAGE, [{"arm": {"download": {"blob": "after", "name": "after.txt"}}}])
        click(self.app.window(MAIN_TITLE))
        self.notice_about("after.txt")

        stderr = self.app.stop_and_read_stderr()
        self.assertEqual(self.landed(), ["after.txt", "report.pdf"], stderr)
        self.assertFalse(os.path.exists(os.path.join(self.home, "Downloads")))
        for refusal in ("from a frame", "of another site", "started without a click"):
            self.assertEqual(stderr.count(f"cancelled a download {refusal}"), 1, stderr)

    def test_clicked_downloads_land_under_safe_free_names_with_notices(self):
        os.makedirs(self.folder)
        with open(os.path.join(self.folder, "report.pdf"), "wb") as existing:
            existing.write(b"the user's own")
        # A script builds the export after each click, as web apps do; its name tries to
        # leave the folder and hide.
        notices = []
        for content in (b"first", b"second"):
            self.web.run(PAGE, [{"arm": {"download": {"blob": content.decode(),
                                                      "name": "../.report.pdf"}}}])
            click(self.app.window(MAIN_TITLE))
            notices.append(self.notice_about(f"report ({len(notices) + 1}).pdf"))

        self.assertEqual(self.landed(), ["report (1).pdf", "report (2).pdf", "report.pdf"])
        for name, content in (("report.pdf", b"the user's own"), ("report (1).pdf", b"first"),
                              ("report (2).pdf", b"second")):
            path = os.path.join(self.folder, name)
            with open(path, "rb") as file:
                self.assertEqual(file.read(), content)
            self.assertTrue(stat.S_ISREG(os.lstat(path).st_mode))
            self.assertEqual(os.stat(path).st_mode & 0o111, 0, name)
        self.assertEqual([notice["summary"] for notice in notices], ["Download complete"] * 2)

        # Their buttons open the file, or its folder, with the desktop's opener (a server
        # closes a notice once one of its actions is chosen: one for each).
        def choose(notice, label):
            keys = dict(zip(notice["actions"][1::2], notice["actions"][0::2]))
            self.services.invoke(notice["id"], keys[label])
        choose(notices[0], "Open")
        wait_for(self.app.opened, what="the opener")
        choose(notices[1], "Show in folder")
        wait_for(lambda: len(self.app.opened()) == 2, what="the opener again")
        self.assertEqual([urllib.parse.unquote(line) for line in self.app.opened()],
                         [f"1:file://{self.folder}/report (1).pdf", f"1:file://{self.folder}"])

    def test_links_planted_where_a_download_is_written_are_never_followed(self):
        # Something else that can write to the download folder (another program, a synced
        # or shared folder, an unpacked archive) has put links to a file of the user's at
        # the names a download of report.txt could be written through: the name itself,
        # hidden partial names and the engine's own intermediate and backup names.
        os.makedirs(self.folder)
        victim = os.path.join(self.home, "victim.txt")
        with open(victim, "wb") as file:
            file.write(b"the user's own")
        os.chmod(victim, 0o600)
        planted = ["report.txt", ".report.txt.part"]
        for name in ("report.txt", "report (1).txt", "report (2).txt"):
            planted += [f".{name}.part.wkdownload", f".{name}.part.wkdownload~",
                        f"{name}.wkdownload", f"{name}.wkdownload~"]
        for name in planted:
            os.symlink(victim, os.path.join(self.folder, name))

        self.web.headers["/report.txt"] = attachment("report.txt")
        self.web.run(PAGE, [{"downloads": {"href": "/report.txt", "count": 1}}])
        notice = wait_for(self.services.notices, what="a notice")[0]
        with open(victim, "rb") as file:
            self.assertEqual(file.read(), b"the user's own")
        self.assertEqual(stat.S_IMODE(os.stat(victim).st_mode), 0o600)
        self.assertEqual((notice["summary"], notice["body"]),
                         ("Download complete", "report (1).txt"), notice)
        for name in planted:
            self.assertEqual(os.readlink(os.path.join(self.folder, name)), victim, name)
        # Nothing else is left: no private folder, partial or backup file.
        self.assertEqual(self.landed(), sorted(planted + ["report (1).txt"]))
        landed = os.lstat(os.path.join(self.folder, "report (1).txt"))
        self.assertTrue(stat.S_ISREG(landed.st_mode))
        self.assertEqual(landed.st_mode & 0o111, 0)
        with open(os.path.join(self.folder, "report (1).txt"), "rb") as file:
            self.assertEqual(file.read(), self.web.page)

    def start_a_download_that_stops_halfway(self):
        """Has the page download report.txt, whose server sends half and waits; returns
        the event that makes the server break the connection off."""
        os.makedirs(self.folder)
        broken_off = threading.Event()
        self.addCleanup(broken_off.set)
        self.web.headers["/report.txt"] = attachment("report.txt")
        self.web.broken_off["/report.txt"] = broken_off
        self.web.run(PAGE, [{"downloads": {"href": "/report.txt", "count": 1}}])

        def written():
            for folder, _, files in os.walk(self.folder):
                for name in files:
                    try:
                        if os.lstat(os.path.join(folder, name)).st_size:
                            return True
                    except FileNotFoundError:
                        pass  # renamed or removed meanwhile
            return False
        wait_for(written, what="the download's first half on disk")
        return broken_off

    def test_a_download_broken_off_is_reported_and_leaves_nothing(self):
        self.start_a_download_that_stops_halfway().set()
        notice = wait_for(self.services.notices, what="a notice")[0]
        self.assertEqual(notice["summary"], "Download failed")
        self.assertTrue(notice["body"].startswith("report.txt: "), notice)
        self.assertEqual(self.landed(), [])

    def test_a_download_running_when_the_app_quits_leaves_nothing(self):
        self.start_a_download_that_stops_halfway()
        stderr = self.app.stop_and_read_stderr()
        self.assertEqual(self.landed(), [], stderr)

    def test_a_download_that_cannot_be_written_is_reported_and_goes_nowhere_else(self):
        # The download folder's name is taken by a file.
        with open(self.folder, "wb") as file:
            file.write(b"not a folder")
        self.web.headers["/report.pdf"] = attachment("report.pdf")
        self.web.run(PAGE, [{"arm": {"download": {"href": "/report.pdf"}}}])
        click(self.app.window(MAIN_TITLE))
        notice = wait_for(self.services.notices, what="a notice")[0]
        self.assertEqual(notice["summary"], "Download failed")
        self.assertTrue(notice["body"].startswith("report.pdf: "), notice)
        with open(self.folder, "rb") as file:
            self.assertEqual(file.read(), b"not a folder")
        self.assertFalse(os.path.exists(os.path.join(self.home, "Downloads")))


if __name__ == "__main__":
    unittest.main()
