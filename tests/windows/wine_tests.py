#!/usr/bin/env python3
"""The Windows build of the program under Wine, driven as a user drives it: real clicks and keys
through XTest (xdotool), checked by the pixels the X server shows, by what Win32 reports of the
program's windows (gd_list_controls, in the same prefix) and by XRandR's modes (xrandr).
Run by tools/windows_test.sh on Xorg with the dummy driver and openbox, in a fresh Wine prefix.
Usage: wine_tests.py BUILD [test names...] (tools/windows_build.sh's folder: gravity-demo/, the
folder a user runs, and tree/tests/windows/)
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import make_ico  # noqa: E402  (its PNG reader)
import xscreen  # noqa: E402

BUILD = ""
ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TITLE = re.compile(r"Gravity Demo by Marvolen \[[^\] ]+\]")
DIALOG_CLASS, VIEW_CLASS = "GravityDemoDialog", "SDL_app"
WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x40000, 0x20000, 0x10000
WS_CAPTION, WS_SYSMENU, WS_GROUP = 0xC00000, 0x80000, 0x20000
BS_TYPE, BS_PUSHBUTTON, BS_AUTORADIOBUTTON, BS_GROUPBOX = 0xF, 0x0, 0x9, 0x7
CBS_TYPE, CBS_DROPDOWNLIST = 0x3, 0x3
SS_NOPREFIX = 0x80


# ---- the program and what Win32 says of it ----

class Window:
    """A top-level window of the program, as gd_list_controls lists it."""

    def __init__(self, line):
        fields = line.split()
        self.kind, self.style = fields[1], int(fields[3], 16)
        self.frame = tuple(int(v) for v in fields[5:9])
        self.client = tuple(int(v) for v in fields[10:14])
        self.visible = fields[15] == "1"
        self.text = line.split(" text ", 1)[1]
        self.controls = []


class Control:
    def __init__(self, line):
        fields = line.split()
        self.kind, self.style = fields[1], int(fields[3], 16)
        self.rect = tuple(int(v) for v in fields[5:9])
        self.visible = fields[10] == "1"
        state = dict(zip(fields[11::2], fields[12::2]))
        self.checked = state.get("checked") == "1"
        self.selected = int(state.get("selected", "-1"))
        self.dropped = state.get("dropped") == "1"
        self.text = line.split(" text ", 1)[1] if " text " in line else ""
        self.items = []


def list_windows():
    """The program's windows and the focus, read in its prefix; ([], focus class)."""
    # Wine now and then holds up a program started while another one starts: try again.
    for _ in range(5):
        try:
            out = subprocess.run(
                ["wine", os.path.join(BUILD, "tree/tests/windows/gd_list_controls.exe")],
                capture_output=True, text=True, timeout=10).stdout
            break
        except subprocess.TimeoutExpired:
            continue
    else:
        raise RuntimeError("gd_list_controls does not answer")
    windows, focus = [], ""
    for line in out.splitlines():
        if line.startswith("window "):
            windows.append(Window(line))
        elif line.startswith("control "):
            windows[-1].controls.append(Control(line))
        elif line.startswith("item "):
            windows[-1].controls[-1].items.append(line[5:])
        elif line.startswith("focus "):
            focus = line.split()[1]
    return windows, focus


def wait_for(what, seconds=30, pause=0.2):
    """what() once it is true; None when it never was."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = what()
        if found:
            return found
        time.sleep(pause)
    return None


def window_of(kind, shown=True):
    for window in list_windows()[0]:
        if window.kind == kind and (window.visible or not shown):
            return window
    return None


def shipped_folder():
    """The folder the zip holds, as tools/windows_package.sh made it: what a user runs."""
    return glob.glob(os.path.join(BUILD, "release/gravity-demo-*/"))[0]


class Program:
    """gravity-demo.exe started under Wine; stdout and stderr kept in files."""

    def __init__(self, exe=None, cwd=None, console=False):
        """With console, started from a console (gd_console_run), in a process group of its
        own."""
        self.folder = tempfile.mkdtemp(prefix="gd-wine-")
        self.out, self.err = (open(os.path.join(self.folder, n), "w+") for n in ("out", "err"))
        exe = exe or os.path.join(shipped_folder(), "gravity-demo.exe")
        self.console = console
        run = os.path.join(BUILD, "tree/tests/windows/gd_console_run.exe")
        self.process = subprocess.Popen(["wine", run, exe] if console else ["wine", exe],
                                        cwd=cwd or self.folder, stdout=self.out,
                                        stderr=self.err, start_new_session=console)

    def ctrl_c(self):
        """What a terminal does on Ctrl+C: SIGINT to the foreground process group, which Wine's
        console hands its processes as CTRL_C_EVENT."""
        os.killpg(self.process.pid, signal.SIGINT)

    def wait(self, seconds=20):
        """The exit status; None while it runs."""
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def stderr(self):
        self.err.seek(0)
        return self.err.read()

    def end(self):
        if self.process.poll() is None:
            if self.console:
                os.killpg(self.process.pid, signal.SIGKILL)
            self.process.kill()
            self.process.wait()
        self.out.close()
        self.err.close()
        shutil.rmtree(self.folder, ignore_errors=True)


# ---- X: input, pixels, modes ----

def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


# Win32 counts the screen from the primary monitor's corner, X from the root's: where the primary
# lies on the root (beside a second monitor) is added to every point the program reports.
def primary_origin():
    out = subprocess.run(["xrandr"], capture_output=True, text=True, check=True).stdout
    found = re.search(r" connected primary \d+x\d+\+(\d+)\+(\d+)", out)
    return (int(found[1]), int(found[2])) if found else (0, 0)


def click(x, y):
    """At a point of Win32's screen."""
    origin = primary_origin()
    xdotool("mousemove", "--sync", x + origin[0], y + origin[1])
    time.sleep(0.05)
    xdotool("click", "1")
    time.sleep(0.2)


def grab(screen, x, y, width, height):
    """The pixels of a rectangle of Win32's screen."""
    origin = primary_origin()
    return screen.grab(x + origin[0], y + origin[1], width, height)


def press(*keys):
    """Each key pressed and let go as a person does, by its X keysym's name."""
    for key in keys:
        xdotool("keydown", key)
        time.sleep(0.05)
        xdotool("keyup", key)
        time.sleep(0.1)


def x_window(window):
    """The X window that Wine shows a top-level window in, found by its title."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                            "^" + re.escape(window.text) + "$"], capture_output=True, text=True)
    return int(found.stdout.split()[0])


def click_control(window, control):
    x, y, w, h = control.rect
    click(window.client[0] + x + w // 2, window.client[1] + y + h // 2)


def xrandr():
    """The primary output, its modes' (name, width, height, rates) and the current mode's name."""
    out = subprocess.run(["xrandr"], capture_output=True, text=True, check=True).stdout
    output, modes, current, in_primary = None, [], None, False
    for line in out.splitlines():
        if not line.startswith(" "):
            in_primary = " connected primary " in line
            if in_primary:
                output = line.split()[0]
            continue
        if not in_primary:
            continue
        fields = line.split()
        size = re.match(r"(\d+)x(\d+)", fields[0])
        rates = [float(re.sub(r"[*+]", "", r)) for r in fields[1:] if re.match(r"[\d.]+", r)]
        if "*" in line:
            current = fields[0]
        if size:
            modes.append((fields[0], int(size[1]), int(size[2]), rates))
    return output, modes, current


def shown_mode():
    """The primary's mode as Win32 tells modes apart: its size and its rate in whole Hz. Wine
    gives a mode back by those alone, so where two share them (1920x1080 at 59.96 and at
    60.00 Hz beside a second monitor) it may set the other one; Windows sets the one it kept."""
    out = subprocess.run(["xrandr"], capture_output=True, text=True, check=True).stdout
    in_primary = False
    for line in out.splitlines():
        if not line.startswith(" "):
            in_primary = " connected primary " in line
        elif in_primary and "*" in line:
            size = re.match(r"\s*(\d+)x(\d+)", line)
            rate = next(r for r in line.split()[1:] if "*" in r)
            return int(size[1]), int(size[2]), round(float(re.sub(r"[*+]", "", rate)))
    return None


def current_size():
    _, modes, current = xrandr()
    return next((w, h) for name, w, h, _ in modes if name == current)


def read_font():
    """The program's built-in 8 x 16 font: each glyph's 16 rows, from character 32 on."""
    with open(os.path.join(ROOT, "platform/draw2d/font8x16.cpp")) as source:
        return [[int(byte, 16) for byte in re.findall(r"0x([0-9a-f]{2})", line)]
                for line in source if line.lstrip().startswith("{0x")]


FONT = None
READOUT_SPACING, FIGURE_COLUMN, FIGURE_CHARS = 15, 20, 16  # as the Linux view tests read it
STAR_FACTOR_LINE, PLANET_FACTOR_LINE = 6, 7


def read_readout(screen, view, line, first, chars):
    """The readout's white text at a line, glyph by glyph; trailing spaces dropped."""
    global FONT
    FONT = FONT or read_font()
    x, y = view.client[0] + first * 8, view.client[1] + line * READOUT_SPACING
    shot = grab(screen, x, y, chars * 8, 16)
    text = ""
    for i in range(chars):
        lit = [[min(shot.pixel(i * 8 + px, py)) > 160 for px in range(8)] for py in range(16)]
        misses = [sum(lit[py][px] != bool(glyph[py] & (0x80 >> px))
                      for py in range(16) for px in range(8)) for glyph in FONT]
        text += chr(32 + misses.index(min(misses)))
    return text.rstrip()


def is_yellow(p):  # the star's colour, as the Linux view tests tell it
    return p[0] > 200 and p[1] > 200 and p[2] < 80


# ---- the tests ----

def setUpModule():
    # The prefix's server and services start with the first program; a second one started
    # meanwhile can wait for ever.
    list_windows()


class WineTest(unittest.TestCase):
    def setUp(self):
        self.screen = xscreen.Screen()
        self.output, _, self.start_mode = xrandr()
        self.start_shown = shown_mode()
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.end()
        # Under Wine a killed or failed program leaves the mode switched, where Windows itself
        # gives back a CDS_FULLSCREEN change when the process goes: the next test starts afresh.
        if xrandr()[2] != self.start_mode:
            subprocess.run(["xrandr", "--output", self.output, "--mode", self.start_mode])
        self.screen.disconnect()

    def start(self, **options):
        program = Program(**options)
        self.programs.append(program)
        return program

    def dialog(self, program):
        # Built: its last control, "Cancel", is there.
        built = lambda d: d if d and any(c.text == "Cancel" for c in d.controls) else None
        dialog = wait_for(lambda: program.process.poll() is not None or built(
            window_of(DIALOG_CLASS)))
        dialog = dialog if dialog is not True else None
        self.assertIsNotNone(dialog, f"no dialog; stderr: {program.stderr()}")
        # Painted: the logo's pixels are on the screen.
        self.assertTrue(wait_for(lambda: self.logo_mismatches(dialog) < 0.01, 15),
                        f"the logo is not shown ({self.logo_mismatches(dialog):.1%} differ)")
        return dialog

    def controls(self, dialog):
        return {c.text or c.kind: c for c in dialog.controls}

    def logo_mismatches(self, dialog, save=None):
        """The share of the canvas's visible pixels that differ from the logo's."""
        width, height, rows, _ = make_ico.read_png(os.path.join(ROOT, "logo/logo.png"))
        x, y, client_width, _ = dialog.client
        left = 512 // 2 - width // 2
        shown = min(width, client_width - left)
        picture = grab(self.screen, x + left, y, shown, height)
        if save:
            picture.save_png(save)
        wrong = 0
        for row in range(height):
            for column in range(0, shown, 3):
                got = picture.pixel(column, row)
                want = rows[row][column * 3:column * 3 + 3]
                wrong += any(abs(g - w) > 2 for g, w in zip(got, want))
        return wrong / (height * len(range(0, shown, 3)))

    def launch(self, program, windowed, by_keys, size=(1280, 720)):
        """Chooses size and the screen mode in the dialog and launches; the view's window."""
        dialog = self.dialog(program)
        controls = self.controls(dialog)
        combo = controls["ComboBox"]
        index = next(i for i, item in enumerate(combo.items)
                     if item.startswith(f"{size[0]}x{size[1]} "))
        steps = index - combo.selected
        if by_keys:
            # From the canvas, which has the focus: Tab to the list, the arrows to the item, Tab
            # to the radio buttons, the arrows to choose, Tab to "Launch Demo", Enter.
            press("Tab", *(["Down"] * steps if steps > 0 else ["Up"] * -steps), "Tab")
            if windowed:
                press("Right")
            press("Tab", "Return")
        else:
            click_control(dialog, combo)
            self.assertTrue(wait_for(lambda: self.controls(window_of(DIALOG_CLASS))[
                "ComboBox"].dropped, 5), "the list did not drop down")
            press(*(["Down"] * steps if steps > 0 else ["Up"] * -steps), "Return")
            click_control(dialog, controls["Windowed" if windowed else "Fullscreen"])
            click_control(dialog, controls["Launch Demo"])
        view = wait_for(lambda: window_of(VIEW_CLASS))
        self.assertIsNotNone(view, f"no view; stderr: {program.stderr()}")
        self.assertIsNone(window_of(DIALOG_CLASS, shown=False), "the dialog is still there")
        return view

    def check_picture(self, view, name):
        """The star in the centre over the blue grid, as the Linux view tests check it."""
        x, y, width, height = view.client
        shot = wait_for(lambda: (lambda s: s if is_yellow(s.pixel(width // 2, height // 2))
                                 else None)(grab(self.screen, x, y, width, height)), 15)
        if not shot:
            shot = grab(self.screen, x, y, width, height)
            shot.save_png(name)
            self.fail(f"no star in the centre of the view (saved {name})")
        for dx, dy in ((-10, 0), (10, 0), (0, -10), (0, 10)):
            self.assertTrue(is_yellow(shot.pixel(width // 2 + dx, height // 2 + dy)), (dx, dy))
        step = 4
        tinted = lines = visible = 0
        for py in range(0, height, step):
            for px in range(0, width, step):
                r, g, b = shot.pixel(px, py)
                visible += 1
                blue = r < 8 and g < 8 and b >= 8
                tinted += blue
                lines += blue and b >= 40
        self.assertGreater(tinted, visible / 10, "too little of the picture shows the grid")
        self.assertGreater(lines, 1000 / step ** 2, "no grid lines")

    def check_icon(self, window):
        """The icon's sizes that Wine hands the window manager, as drawn in the icon files."""
        icons = self.screen.icons(x_window(window))
        self.assertIn((16, 16), icons)
        self.assertIn((32, 32), icons)
        for (w, h), argb in icons.items():
            _, _, rows, _ = make_ico.read_png(os.path.join(ROOT, f"icon/icon-{w}.png"))
            want = [(a << 24 | r << 16 | g << 8 | b) for row in rows
                    for r, g, b, a in zip(row[0::4], row[1::4], row[2::4], row[3::4])]
            close = sum(1 for got, exp in zip(argb, want)
                        if all(abs((got >> s & 255) - (exp >> s & 255)) <= 2 for s in
                               (0, 8, 16, 24)) or (got >> 24 == 0 and exp >> 24 == 0))
            self.assertGreater(close, 0.95 * w * h, f"the {w}x{h} icon is not the icon's")

    def expected_items(self):
        """The primary's sizes at 60 Hz (as Windows rounds a rate) of 720 lines or more, widest
        first, then highest, each once."""
        _, modes, _ = xrandr()
        sizes = {(w, h) for _, w, h, rates in modes if h >= 720 and any(round(r) == 60
                                                                          for r in rates)}
        return [f"{w}x{h} (32bit, 60Hz)" for w, h in sorted(sizes, key=lambda s: (-s[0], -s[1]))]

    # The frames' pacing sleeps on the process's clock: a sleep that came back early would let
    # the view run unpaced where the driver takes the swap interval but does not wait (Wine).
    def test_the_pacing_clock_never_wakes_early(self):
        check = subprocess.run(["wine", os.path.join(BUILD, "tree/tests/windows/gd_clock_check.exe")],
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(check.returncode, 0, check.stdout)

    # The dialog: its window, controls, texts, list and logo.
    def test_dialog(self):
        program = self.start()
        dialog = self.dialog(program)
        self.assertRegex(dialog.text, TITLE)
        self.assertEqual(dialog.style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU)
        self.assertEqual(dialog.style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0)
        # 512 x 480 with its frame, centred on the work area (openbox's, the whole screen).
        width, height = current_size()
        self.assertEqual(dialog.frame, (width // 2 - 256, height // 2 - 240, 512, 480))
        controls = [(c.kind, c.text, c.rect, c.style) for c in dialog.controls]
        # The panel's controls are placed in its client area: inside its frame, below its
        # caption, a few pixels from its corner at 10, 266.
        first = controls[2][2]
        panel = (first[0] - 96, first[1] - 27)
        self.assertTrue(10 <= panel[0] <= 20 and 266 <= panel[1] <= 290, panel)
        at = lambda x, y, w, h: (panel[0] + x, panel[1] + y, w, h)
        expected = [("GravityDemoCanvas", "", (0, 0, 512, 256)),
                    ("Button", "Demo Graphics settings", (10, 266, 487, 174)),
                    ("Static", "Graphics Resolution:", at(96, 27, 128, 24)),
                    ("ComboBox", "", None),
                    ("Static", "Screen Mode:", at(96, 51, 128, 24)),
                    ("Button", "Fullscreen", at(224, 48, 96, 24)),
                    ("Button", "Windowed", at(320, 48, 96, 24)),
                    ("Button", "Launch Demo", at(112, 86, 128, 24)),
                    ("Button", "Cancel", at(256, 86, 128, 24))]
        self.assertEqual([(k, t) for k, t, _, _ in controls], [(k, t) for k, t, _ in expected])
        for (kind, text, rect, style), (_, _, want) in zip(controls, expected):
            if want:
                self.assertEqual(rect, want, text or kind)
        styles = {text or kind: style for kind, text, _, style in controls}
        self.assertEqual(styles["Demo Graphics settings"] & BS_TYPE, BS_GROUPBOX)
        for radio in ("Fullscreen", "Windowed"):
            self.assertEqual(styles[radio] & BS_TYPE, BS_AUTORADIOBUTTON, radio)
        self.assertTrue(styles["Fullscreen"] & WS_GROUP and not styles["Windowed"] & WS_GROUP,
                        "the radio buttons are not one group")
        for button in ("Launch Demo", "Cancel"):
            self.assertEqual(styles[button] & BS_TYPE, BS_PUSHBUTTON, button)  # no default
        for label in ("Graphics Resolution:", "Screen Mode:"):
            self.assertTrue(styles[label] & SS_NOPREFIX, label)
        # A drop-down list: not editable, nothing to type into.
        self.assertEqual(styles["ComboBox"] & CBS_TYPE, CBS_DROPDOWNLIST)
        combo = self.controls(dialog)["ComboBox"]
        self.assertEqual(combo.rect[:3], at(224, 24, 172, 0)[:3])
        self.assertEqual(combo.items, self.expected_items())
        self.assertEqual(combo.items[combo.selected].split(" ")[0], f"{width}x{height}")
        self.assertTrue(self.controls(dialog)["Fullscreen"].checked)
        self.assertFalse(self.controls(dialog)["Windowed"].checked)
        self.assertEqual(list_windows()[1], "GravityDemoCanvas")
        self.check_icon(dialog)

    def test_cancel_ends_with_status_zero(self):
        for how in ("click", "space", "Return"):
            with self.subTest(how=how):
                program = self.start()
                dialog = self.dialog(program)
                if how == "click":
                    click_control(dialog, self.controls(dialog)["Cancel"])
                else:
                    # From the canvas: the list, the radio buttons, "Launch Demo", "Cancel".
                    press("Tab", "Tab", "Tab", "Tab", how)
                self.assertEqual(program.wait(), 0)
                self.assertEqual(program.stderr(), "")
                self.assertIsNone(window_of(VIEW_CLASS, shown=False), "a view opened")

    def test_close_box_ends_with_status_zero(self):
        program = self.start()
        dialog = self.dialog(program)
        shown_in = x_window(dialog)
        self.screen.close_window(shown_in)
        self.assertEqual(program.wait(), 0)

    def test_ctrl_c_in_its_console_ends_the_dialog_with_its_list_open(self):
        # Started from the desktop it has no console, so nothing sends it a Ctrl+C, on Windows
        # as under Wine; started from a console it joins it, as from cmd.exe.
        program = self.start(console=True)
        dialog = self.dialog(program)
        click_control(dialog, self.controls(dialog)["ComboBox"])
        self.assertTrue(wait_for(lambda: self.controls(window_of(DIALOG_CLASS))[
            "ComboBox"].dropped, 5), "the list did not drop down")
        program.ctrl_c()
        self.assertEqual(program.wait(10), 0)
        self.assertIsNone(window_of(DIALOG_CLASS, shown=False))

    def test_ctrl_c_in_its_console_ends_the_view_and_gives_the_mode_back(self):
        program = self.start(console=True)
        self.launch(program, windowed=False, by_keys=True)
        self.assertEqual(current_size(), (1280, 720), "no mode switch")
        program.ctrl_c()
        self.assertEqual(program.wait(10), 0)
        self.assertEqual(shown_mode(), self.start_shown, "the mode was not given back")

    def test_windowed_by_clicks(self):
        program = self.start()
        view = self.launch(program, windowed=True, by_keys=False)
        self.assertRegex(view.text, TITLE)
        self.assertEqual(view.client[2:], (1280, 720))
        self.assertTrue(view.style & WS_CAPTION, "windowed without a title bar")
        self.check_icon(view)
        # Its frame centred on the work area.
        width, height = current_size()
        self.assertEqual(view.frame[:2], ((width - view.frame[2]) // 2,
                                          (height - view.frame[3]) // 2))
        self.assertEqual(shown_mode(), self.start_shown, "a windowed view switched the mode")
        self.check_picture(view, "windowed.png")
        press("Escape")
        self.assertEqual(program.wait(), 0)

    def test_fullscreen_by_keys_and_the_mode_back_after_escape(self):
        program = self.start()
        view = self.launch(program, windowed=False, by_keys=True)
        self.assertEqual(current_size(), (1280, 720), "no mode switch")
        self.assertEqual(view.client, (0, 0, 1280, 720))
        self.assertFalse(view.style & WS_CAPTION, "fullscreen with a title bar")
        self.check_picture(view, "fullscreen.png")
        press("Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(shown_mode(), self.start_shown, "the mode was not given back")

    def test_fullscreen_by_clicks_and_the_mode_back_after_the_close_box(self):
        program = self.start()
        view = self.launch(program, windowed=False, by_keys=False, size=(1600, 900))
        self.assertEqual(current_size(), (1600, 900), "no mode switch")
        shown_in = x_window(view)
        self.screen.close_window(shown_in)
        self.assertEqual(program.wait(), 0)
        self.assertEqual(shown_mode(), self.start_shown, "the mode was not given back")

    def test_the_readout_answers_the_keys(self):
        program = self.start()
        view = self.launch(program, windowed=True, by_keys=True)
        figure = lambda line: read_readout(self.screen, view, line, FIGURE_COLUMN, FIGURE_CHARS)
        self.assertEqual(read_readout(self.screen, view, STAR_FACTOR_LINE, 0, FIGURE_COLUMN),
                         "Star Mass Factor..:")
        self.assertEqual(figure(STAR_FACTOR_LINE), "1.00000000")
        press("F1")
        self.assertTrue(wait_for(lambda: figure(STAR_FACTOR_LINE) == "10.0000000", 5),
                        f"F1: {figure(STAR_FACTOR_LINE)}")
        press("F2")
        self.assertTrue(wait_for(lambda: figure(PLANET_FACTOR_LINE) == "100000.000", 5),
                        f"F2: {figure(PLANET_FACTOR_LINE)}")
        # Up, held, raises the star's factor.
        xdotool("keydown", "Up")
        time.sleep(0.5)
        xdotool("keyup", "Up")
        self.assertGreater(float(figure(STAR_FACTOR_LINE)), 10)
        press("Escape")
        self.assertEqual(program.wait(), 0)

    def away_and_back(self, leave, name):
        """The fullscreen view left by leave(shown_in): the desktop's mode while it is away, and
        on its return our mode again, the view covering the monitor and drawing."""
        program = self.start()
        view = self.launch(program, windowed=False, by_keys=True)
        self.assertEqual(current_size(), (1280, 720), "no mode switch")
        shown_in = x_window(view)
        leave(shown_in)
        self.assertTrue(wait_for(lambda: shown_mode() == self.start_shown, 10),
                        f"the mode was not given back while {name}")
        # The view minimises itself when it is left: a return asked for before that lands
        # would be undone by it.
        iconic = lambda: "Iconic" in subprocess.run(
            ["xprop", "-id", str(shown_in), "WM_STATE"], capture_output=True, text=True).stdout
        self.assertTrue(wait_for(iconic, 10), f"the view is not minimised while {name}")
        xdotool("windowactivate", shown_in)
        self.assertTrue(wait_for(lambda: current_size() == (1280, 720), 10),
                        "no mode switch on the return")
        view = wait_for(lambda: (lambda v: v if v and v.client == (0, 0, 1280, 720) else None)(
            window_of(VIEW_CLASS)), 10)
        self.assertIsNotNone(view, "the view does not cover the monitor again")
        self.check_picture(view, "returned.png")
        press("Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(shown_mode(), self.start_shown, "the mode was not given back")

    def test_fullscreen_gives_the_mode_back_while_minimised(self):
        self.away_and_back(lambda shown_in: xdotool("windowminimize", shown_in),
                           "the view is minimised")

    def test_fullscreen_gives_the_mode_back_while_another_window_has_the_focus(self):
        # Another program's window, as Alt+Tab would bring it up.
        other = subprocess.Popen(["xmessage", "-name", "gd-other", "another program"])
        try:
            found = wait_for(lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--classname", "gd-other"],
                capture_output=True, text=True).stdout.split(), 10)
            self.assertTrue(found, "the other window did not show")
            self.away_and_back(lambda _: xdotool("windowactivate", found[0]),
                               "another window has the focus")
        finally:
            other.kill()
            other.wait()

    def test_started_from_another_folder_in_a_folder_named_in_unicode(self):
        folder = tempfile.mkdtemp(prefix="gd-wine-")
        try:
            home = os.path.join(folder, "Schwerkraft-Übung ✓ 重力")
            shutil.copytree(shipped_folder(), home)
            program = self.start(exe=os.path.join(home, "gravity-demo.exe"), cwd="/")
            # The logo shows: it was found beside the executable.
            dialog = self.dialog(program)
            click_control(dialog, self.controls(dialog)["Cancel"])
            self.assertEqual(program.wait(), 0)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
