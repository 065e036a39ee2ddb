#!/usr/bin/env python3
"""The web page in a real browser: log in, a player of the simulated server on the overview, a
status line arriving live, a ban lifted, a setting changed and applied, a player named like markup
shown as text with no script run. Usage: browser_test.py WEB_PAGE_BOT [--docs DIR] (DIR keeps a
picture of every page)."""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as ready
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(77)

PASSWORD = "pa ss+w&rd=7"  # kWebPassword of tests/web/WebBot.h
HOSTILE = "<img src=x onerror=alert(1)>"


def fail(message):
    raise AssertionError(message)


class Bot:
    """The bot process; its standard output (the status log) is read on a thread of its own."""

    def __init__(self, program):
        environment = dict(os.environ)
        environment.setdefault("QT_QPA_PLATFORM", "offscreen")
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1, env=environment)
        self.lines = queue.Queue()
        self.port = None
        self.folder = None
        threading.Thread(target=self._read, daemon=True).start()
        deadline = time.time() + 60
        while self.port is None or self.folder is None:
            line = self.next_line(deadline)
            if line.startswith("port "):
                self.port = int(line.split()[1])
            elif line.startswith("folder "):
                self.folder = line[len("folder "):]
        self.base = f"http://127.0.0.1:{self.port}"

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def next_line(self, deadline):
        try:
            return self.lines.get(timeout=max(0.1, deadline - time.time()))
        except queue.Empty:
            fail("the bot said nothing more")

    def wait_for_line(self, text, seconds=30):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if text in self.next_line(deadline):
                return
        fail(f"the status log never showed {text!r}")

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 f"--user-data-dir={profile}", "--window-size=1280,900"):
        options.add_argument(flag)
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver), options=options)


def no_alert(driver):
    try:
        driver.switch_to.alert
    except NoAlertPresentException:
        return
    fail("a script of a player's name ran: an alert is open")


def main():
    program = sys.argv[1]
    docs = sys.argv[sys.argv.index("--docs") + 1] if "--docs" in sys.argv else None
    if not (shutil.which("chromium") and shutil.which("chromedriver")):
        print("chromium or chromium-driver is not installed: skipped")
        return 77
    bot = Bot(program)
    profile = tempfile.mkdtemp(prefix="quorvane-browser-")
    driver = browser(profile)
    wait = WebDriverWait(driver, 30)

    def picture(name):
        if docs:
            driver.save_screenshot(os.path.join(docs, f"web-{name}.png"))

    def text_of(selector):
        return driver.find_element(By.CSS_SELECTOR, selector).text

    try:
        # Without a session every page is the login page.
        driver.get(bot.base + "/settings")
        wait.until(ready.presence_of_element_located((By.ID, "password")))
        driver.find_element(By.ID, "password").send_keys("wrong")
        driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        wait.until(ready.text_to_be_present_in_element((By.ID, "login-message"), "Wrong password"))
        picture("login")
        driver.find_element(By.ID, "password").send_keys(PASSWORD)
        driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()

        # The overview: the simulator's players, the hostile name as text.
        wait.until(ready.text_to_be_present_in_element((By.ID, "players"), "Hans"))
        wait.until(ready.text_to_be_present_in_element((By.ID, "players"), HOSTILE))
        if driver.find_elements(By.CSS_SELECTOR, "#players img, img"):
            fail("a player's name became an element")
        no_alert(driver)
        wait.until(ready.text_to_be_present_in_element((By.ID, "server-name"),
                                                       "Quorvane Sim Server"))
        if "running" not in text_of("#bot-state"):
            fail("the overview does not show the bot running")
        picture("overview")
        driver.set_window_size(390, 844)  # a phone
        picture("overview-phone")
        driver.set_window_size(1280, 900)

        # The live status log: a line arrives without a reload.
        driver.get(bot.base + "/log")
        wait.until(ready.text_to_be_present_in_element((By.ID, "live-state"), "Live"))
        bot.command("status > Kicked " + HOSTILE + " for testing the live log")
        wait.until(ready.text_to_be_present_in_element(
            (By.ID, "status-log"), "> Kicked " + HOSTILE + " for testing the live log"))
        no_alert(driver)
        picture("log")

        # The journal, filtered by kind.
        driver.get(bot.base + "/journal")
        wait.until(ready.presence_of_element_located((By.CSS_SELECTOR, "#filter-kind option[value=web]")))
        driver.find_element(By.CSS_SELECTOR, "#filter-kind option[value=web]").click()
        driver.find_element(By.CSS_SELECTOR, ".filters button").click()
        wait.until(ready.text_to_be_present_in_element((By.ID, "journal-entries"), "logged in"))
        picture("journal")

        # The players of the records.
        driver.get(bot.base + "/players")
        wait.until(ready.text_to_be_present_in_element((By.ID, "records"), "Hans"))
        no_alert(driver)
        picture("players")

        # Lift the running ban.
        driver.get(bot.base + "/bans")
        wait.until(ready.text_to_be_present_in_element((By.ID, "bans-table"), "Cheater"))
        picture("bans")
        driver.find_element(By.CSS_SELECTOR, "#bans-table button.lift").click()
        wait.until(ready.text_to_be_present_in_element((By.ID, "bans-message"),
                                                       "Lifted the ban of Cheater"))
        wait.until(lambda d: "Cheater" not in text_of("#bans-table"))

        # A bad value is named by its field; a good one is saved and the core restarts.
        driver.get(bot.base + "/settings")
        port = wait.until(ready.presence_of_element_located((By.ID, "key-cod_serverport")))
        good_port = port.get_attribute("value")
        port.clear()
        port.send_keys("99999")
        driver.find_element(By.ID, "apply").click()
        wait.until(ready.text_to_be_present_in_element((By.ID, "settings-message"), "Server port"))
        picture("settings-error")
        port.clear()
        port.send_keys(good_port)
        prefix = driver.find_element(By.ID, "key-chat_global_prefix")
        prefix.clear()
        prefix.send_keys("^2Web^7: ")
        picture("settings")
        driver.find_element(By.ID, "apply").click()
        wait.until(ready.text_to_be_present_in_element((By.ID, "settings-message"), "Saved"))
        with open(os.path.join(bot.folder, "settings.txt"), encoding="latin-1") as settings:
            if '"chat_global_prefix","^2Web^7: "' not in settings.read():
                fail("settings.txt does not hold the new prefix")
        bot.wait_for_line("Starting Quorvane core...")
        bot.wait_for_line("Quorvane core v")
        no_alert(driver)
    finally:
        driver.quit()
        bot.stop()
        shutil.rmtree(profile, ignore_errors=True)
    print("the web page passed in the browser")
    return 0


if __name__ == "__main__":
    sys.exit(main())
