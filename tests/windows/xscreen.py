"""The X server's screen and windows as the Wine tests see them, through libX11 itself (ctypes):
pixels read back with XGetImage, a window's 32-bit properties (the icon that Wine hands the
window manager), the close box's request to the window manager, and PNG
files of what was read, for a failing test's record. It sends no input."""
import ctypes
import ctypes.util
import struct
import zlib

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                    ctypes.c_long, ctypes.c_int, ctypes.c_ulong] + \
    [ctypes.c_void_p] * 5
_x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.c_void_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_ANY_PROPERTY_TYPE = 0
_SUBSTRUCTURE_MASKS = (1 << 19) | (1 << 20)  # SubstructureNotify, SubstructureRedirect


class Picture:
    """RGB pixels of a rectangle of the screen, rows from the top."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))
        chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +
                                    struct.pack(">I", zlib.crc32(kind + body)))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" +
                      chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0,
                                                 0, 0)) +
                      chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Screen:
    """A connection to the X server of DISPLAY."""

    def __init__(self):
        self.display = _x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display")
        self.root = _x11.XDefaultRootWindow(self.display)

    def disconnect(self):
        _x11.XCloseDisplay(self.display)

    def grab(self, x, y, width, height):
        """The root window's pixels in the rectangle, as the screen shows them."""
        _x11.XSync(self.display, 0)
        pointer = _x11.XGetImage(self.display, self.root, x, y, width, height, _ALL_PLANES,
                                 _Z_PIXMAP)
        if not pointer:
            raise RuntimeError(f"XGetImage {width}x{height}+{x}+{y} failed")
        image = ctypes.cast(pointer, ctypes.POINTER(_XImage)).contents
        if image.bits_per_pixel != 32:
            raise RuntimeError(f"a {image.bits_per_pixel}-bit screen is not read")
        raw = ctypes.string_at(image.data, image.bytes_per_line * height)
        rgb = bytearray(width * height * 3)
        for row in range(height):
            line = raw[row * image.bytes_per_line:row * image.bytes_per_line + width * 4]
            # Little-endian 0x00RRGGBB: bytes B, G, R, pad.
            rgb[row * width * 3:(row + 1) * width * 3:3] = line[2::4]
            rgb[row * width * 3 + 1:(row + 1) * width * 3:3] = line[1::4]
            rgb[row * width * 3 + 2:(row + 1) * width * 3:3] = line[0::4]
        image.destroy_image(pointer)
        return Picture(width, height, bytes(rgb))

    def _atom(self, name):
        return _x11.XInternAtom(self.display, name.encode(), 0)

    def cardinals(self, window, name):
        """A window's 32-bit property as a list of numbers; [] when it has none."""
        kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), \
            ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ulong)()
        if _x11.XGetWindowProperty(self.display, window, self._atom(name), 0, 1 << 24, 0,
                                   _ANY_PROPERTY_TYPE, ctypes.byref(kind), ctypes.byref(size),
                                   ctypes.byref(count), ctypes.byref(after),
                                   ctypes.byref(data)) != 0 or not data:
            return []
        values = [data[i] for i in range(count.value)] if size.value == 32 else []
        _x11.XFree(data)
        return values

    def icons(self, window):
        """_NET_WM_ICON's images: {(width, height): [0xAARRGGBB, ...]}."""
        values, images, i = self.cardinals(window, "_NET_WM_ICON"), {}, 0
        while i + 2 <= len(values):
            width, height = values[i], values[i + 1]
            images[(width, height)] = values[i + 2:i + 2 + width * height]
            i += 2 + width * height
        return images

    def close_window(self, window):
        """What a close box does: asks the window manager to close the window."""
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self._atom("_NET_CLOSE_WINDOW")
        event.xclient.format = 32
        event.xclient.data[1] = 2  # from a pager or a test, not an application
        _x11.XSendEvent(self.display, self.root, 0, _SUBSTRUCTURE_MASKS, ctypes.byref(event))
        _x11.XSync(self.display, 0)
