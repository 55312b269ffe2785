#!/usr/bin/env python3
"""Prints how many colours an X11 window shows (on a grid of its pixels), to
tell a drawn window from an empty one. usage: window_colours.py WINDOW-ID"""
import ctypes
import ctypes.util
import sys


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("rest", ctypes.c_byte * 256)]


x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
display = x11.XOpenDisplay(None)
window = int(sys.argv[1], 0)
attributes = Attributes()
if not display or not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
    print(0)
    sys.exit(0)
image = x11.XGetImage(display, window, 0, 0, attributes.width, attributes.height, 0xFFFFFFFF, 2)  # ZPixmap
if not image:
    print(0)
    sys.exit(0)
im = image.contents
data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
step = im.bits_per_pixel // 8
print(len({data[y * im.bytes_per_line + x * step:y * im.bytes_per_line + x * step + 3]
           for y in range(0, im.height, 9) for x in range(0, im.width, 9)}))
