#!/usr/bin/env python3
"""Writes the seed files of the analyser_load fuzz target to tests/fixtures/analyser/: one short
file of every kind the analyser takes, written by libsndfile (the decoder the analyser uses).

Each holds 300 frames at 44100 Hz of a square wave with a period of 60 frames, low half first,
at amplitude 0.5 (the second channel of the stereo files at -0.25 on the low half and 0.25 on
the high half), so that a transcription finds a note in them.

Three more are made from them, files whose header gives no true length: the FLAC file with its
count of samples at 0 (as an encoder writing to a pipe leaves it), the Ogg file with one byte
more at its end, and the MP3 file without its Xing or Info frame.

Run from the checkout: python3 tests/tools/make_analyser_seeds.py
"""
import ctypes
import ctypes.util
import os
import sys

SF_FORMAT = {
    "wav": 0x010000, "aiff": 0x020000, "flac": 0x170000, "ogg": 0x200000, "mpeg": 0x230000,
}
SUB = {
    "pcm16": 0x0002, "pcm24": 0x0003, "pcm32": 0x0004, "float": 0x0006, "vorbis": 0x0060,
    "mp3": 0x0082,
}
SFM_WRITE = 0x20

# name, container, subtype, channels
SEEDS = [
    ("mono-16bit.wav", "wav", "pcm16", 1),
    ("stereo-24bit.wav", "wav", "pcm24", 2),
    ("mono-32bit.wav", "wav", "pcm32", 1),
    ("mono-float.wav", "wav", "float", 1),
    ("stereo-16bit.aif", "aiff", "pcm16", 2),
    ("mono-16bit.flac", "flac", "pcm16", 1),
    ("mono.ogg", "ogg", "vorbis", 1),
    ("mono.mp3", "mpeg", "mp3", 1),
]
FRAMES, RATE, PERIOD = 300, 44100, 60


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def main():
    lib = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    lib.sf_writef_float.restype = ctypes.c_int64
    lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    lib.sf_strerror.restype = ctypes.c_char_p
    lib.sf_strerror.argtypes = [ctypes.c_void_p]
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "analyser")
    os.makedirs(folder, exist_ok=True)
    for name, container, subtype, channels in SEEDS:
        info = SfInfo(0, RATE, channels, SF_FORMAT[container] | SUB[subtype], 0, 0)
        path = os.path.join(folder, name)
        handle = lib.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
        if not handle:
            sys.exit("%s: %s" % (name, lib.sf_strerror(None).decode()))
        samples = (ctypes.c_float * (FRAMES * channels))()
        for i in range(FRAMES):
            high = (i % PERIOD) >= PERIOD // 2
            samples[i * channels] = 0.5 if high else -0.5
            if channels == 2:
                samples[i * channels + 1] = 0.25 if high else -0.25
        if lib.sf_writef_float(handle, samples, FRAMES) != FRAMES:
            sys.exit("%s: short write" % name)
        lib.sf_close(handle)
        print("%s: %d bytes" % (name, os.path.getsize(path)))
    lengthless(folder)


def mp3_frame_bytes(header):
    """Bytes of an MPEG-1 layer III frame at 44100 Hz from its 4-byte header."""
    kbps = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0][header[2] >> 4]
    if header[0] != 0xFF or (header[1] & 0xFE) != 0xFA or kbps == 0 or (header[2] >> 2) & 3 != 0:
        sys.exit("not an MPEG-1 layer III frame at 44100 Hz")
    return 144000 * kbps // 44100 + ((header[2] >> 1) & 1)


def lengthless(folder):
    def read(name):
        with open(os.path.join(folder, name), "rb") as f:
            return bytearray(f.read())

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))

    # the 36-bit count of samples in the stream info: the low half of byte 21, bytes 22 to 25
    flac = read("mono-16bit.flac")
    flac[21] &= 0xF0
    flac[22:26] = b"\0\0\0\0"
    write("mono-16bit-no-length.flac", flac)
    write("mono-trailing-byte.ogg", read("mono.ogg") + b"\0")
    mp3 = read("mono.mp3")
    first = mp3_frame_bytes(mp3[:4])
    if b"Info" not in mp3[:first] and b"Xing" not in mp3[:first]:
        sys.exit("mono.mp3 starts without a Xing or Info frame")
    write("mono-no-info.mp3", mp3[first:])


if __name__ == "__main__":
    main()
