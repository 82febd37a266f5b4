#!/usr/bin/env python3
"""libkelt.so driven from Python's own FFI (ctypes) against the printer
emulator on a pseudo-terminal, paced as the line: what a point-of-sale
program in Python does with the C interface.

  kelt_ctypes_test.py LIBKELT KELT_SIM LOGO.bmp
"""

import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

LIBRARY, SIM, LOGO = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)
BAUD = 115200

KELT_OK = 0
KELT_E_INVALID_COM = 2
KELT_E_READ_TIMEOUT = 11
KELT_E_OPEN_FILE = 15
KELT_REFUSED = 100
KELT_E_CANCELLED = 101
KELT_E_MISUSE = 102
KELT_E_UNPRINTABLE = 103
KELT_E_TRUNCATED = 104
KELT_E_BUSY = 105
KELT_PROTOCOL_EXTENDED = 1
KELT_OPTION_STRICT_TEXT = 4
KELT_STATE_ONLINE = 1
KELT_STATE_FISCAL_MODE = 12
KELT_TRAFFIC_SENT = 0

PROGRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_int)
TRAFFIC = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int)


def load(path):
    lib = ctypes.CDLL(path)
    handle = ctypes.c_void_p
    lib.kelt_version.restype = ctypes.c_char_p
    lib.kelt_open.argtypes = [ctypes.POINTER(handle), ctypes.c_char_p, ctypes.c_int, ctypes.c_int]
    lib.kelt_close.argtypes = [handle]
    lib.kelt_errmsg.argtypes = [handle]
    lib.kelt_errmsg.restype = ctypes.c_char_p
    lib.kelt_set_option.argtypes = [handle, ctypes.c_int, ctypes.c_int]
    lib.kelt_cmd_get_status.argtypes = [handle]
    lib.kelt_get_status_words.argtypes = [handle] + [ctypes.POINTER(ctypes.c_int)] * 3
    lib.kelt_get_state.argtypes = [handle, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    lib.kelt_cmd_set_header_line.argtypes = [handle, ctypes.c_int, ctypes.c_char_p]
    lib.kelt_cmd_get_header_line.argtypes = [handle, ctypes.c_int]
    lib.kelt_get_answer_count.argtypes = [handle, ctypes.POINTER(ctypes.c_int)]
    lib.kelt_get_answer_text.argtypes = [handle, ctypes.c_int, ctypes.c_char_p, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int)]
    lib.kelt_get_answer_int.argtypes = [handle, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    lib.kelt_cmd_tck_open.argtypes = [handle, ctypes.c_int, ctypes.c_int]
    lib.kelt_cmd_tck_item.argtypes = [handle, ctypes.c_int, ctypes.c_int] + [ctypes.c_char_p] * 10
    lib.kelt_cmd_tck_close.argtypes = [handle, ctypes.c_int, ctypes.c_int]
    lib.kelt_cmd_tck_cancel.argtypes = [handle]
    lib.kelt_upload_logo.argtypes = [handle, ctypes.c_char_p, ctypes.c_int, PROGRESS, ctypes.c_void_p]
    lib.kelt_cancel.argtypes = [handle]
    lib.kelt_set_log_file.argtypes = [handle, ctypes.c_char_p, ctypes.c_int]
    lib.kelt_set_traffic_callback.argtypes = [handle, TRAFFIC, ctypes.c_void_p]
    return lib


class Emulator:
    """kelt-sim on a pty of its own, reached through a stable link."""

    def __init__(self, folder):
        self.link = os.path.join(folder, "impresora")
        self.paper = os.path.join(folder, "papel.txt")
        self.process = subprocess.Popen(
            [SIM, "--baud", str(BAUD), "--pace", "--link", self.link, "--paper", self.paper],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, preexec_fn=Emulator.end_with_parent)
        self.process.stdout.readline()
        deadline = time.monotonic() + 10
        while not os.path.exists(self.link) and time.monotonic() < deadline:
            time.sleep(0.05)

    @staticmethod
    def end_with_parent():
        # A test process that dies takes its emulator with it (PR_SET_PDEATHSIG).
        ctypes.CDLL(None).prctl(1, signal.SIGTERM)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)

    def printed(self):
        with open(self.paper, encoding="utf-8") as f:
            return f.read()


class KeltFromPython(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = load(LIBRARY)
        cls.folder = tempfile.TemporaryDirectory()
        cls.sim = Emulator(cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()
        cls.folder.cleanup()

    def setUp(self):
        self.printer = ctypes.c_void_p()
        status = self.lib.kelt_open(ctypes.byref(self.printer), self.sim.link.encode(), BAUD, KELT_PROTOCOL_EXTENDED)
        self.assertEqual(status, KELT_OK, self.message())

    def tearDown(self):
        self.assertEqual(self.lib.kelt_close(self.printer), KELT_OK)

    def message(self):
        return self.lib.kelt_errmsg(self.printer).decode("utf-8")

    def answer_text(self, field):
        length = ctypes.c_int()
        buffer = ctypes.create_string_buffer(256)
        self.assertEqual(self.lib.kelt_get_answer_text(self.printer, field, buffer, 256, ctypes.byref(length)),
                         KELT_OK, self.message())
        return buffer.raw[:length.value].decode("utf-8")

    def test_status_words_and_states(self):
        self.assertEqual(self.lib.kelt_cmd_get_status(self.printer), KELT_OK, self.message())
        words = [ctypes.c_int() for _ in range(3)]
        self.lib.kelt_get_status_words(self.printer, *[ctypes.byref(w) for w in words])
        self.assertEqual(words[2].value, 0)
        online = ctypes.c_int()
        self.assertEqual(self.lib.kelt_get_state(self.printer, KELT_STATE_ONLINE, ctypes.byref(online)), KELT_OK)
        self.assertEqual(online.value, 1)
        self.assertEqual(self.lib.kelt_version().decode(), "0.1.0")

    def test_accented_header_lines_read_back_exactly(self):
        for line, text in [(3, "Panadería Ñandú"), (4, "¿Señor Güemes? ¡Sí!"), (5, "Açaí à la crème")]:
            with self.subTest(text=text):
                self.assertEqual(self.lib.kelt_cmd_set_header_line(self.printer, line, text.encode()), KELT_OK,
                                 self.message())
                self.assertEqual(self.lib.kelt_cmd_get_header_line(self.printer, line), KELT_OK, self.message())
                self.assertEqual(self.answer_text(1), text)

    def test_a_character_the_printer_lacks(self):
        # Replaced by default; refused, with nothing sent, when the text must be exact.
        self.assertEqual(self.lib.kelt_cmd_set_header_line(self.printer, 6, "Łódź €5".encode()), KELT_OK)
        self.assertEqual(self.lib.kelt_cmd_get_header_line(self.printer, 6), KELT_OK)
        self.assertEqual(self.answer_text(1), "Lódz EUR5")
        self.lib.kelt_set_option(self.printer, KELT_OPTION_STRICT_TEXT, 1)
        self.assertEqual(self.lib.kelt_cmd_set_header_line(self.printer, 6, "Łódź".encode()), KELT_E_UNPRINTABLE)
        self.assertIn("no puede imprimir", self.message())
        self.assertEqual(self.lib.kelt_cmd_get_header_line(self.printer, 6), KELT_OK)
        self.assertEqual(self.answer_text(1), "Lódz EUR5")

    def test_a_ticket(self):
        self.assertEqual(self.lib.kelt_cmd_tck_open(self.printer, 1, 1), KELT_OK, self.message())
        item = [b"", b"", b"", b"", "Café con leche".encode(), b"10000", b"150", b"0", b"", b""]
        self.assertEqual(self.lib.kelt_cmd_tck_item(self.printer, 0, 0, *item), KELT_OK, self.message())
        self.assertEqual(self.lib.kelt_cmd_tck_close(self.printer, 0, 0), KELT_OK, self.message())
        number = ctypes.c_int()
        self.assertEqual(self.lib.kelt_get_answer_int(self.printer, 1, ctypes.byref(number)), KELT_OK)
        self.assertGreater(number.value, 0)
        self.assertIn("Café con leche", self.sim.printed())

    def test_a_refusal_says_the_command_and_the_printers_text(self):
        item = [b"", b"", b"", b"", b"Sin tique", b"10000", b"100", b"0", b"", b""]
        self.assertEqual(self.lib.kelt_cmd_tck_item(self.printer, 0, 0, *item), KELT_REFUSED)
        words = [ctypes.c_int() for _ in range(3)]
        self.lib.kelt_get_status_words(self.printer, *[ctypes.byref(w) for w in words])
        self.assertNotEqual(words[2].value, 0)
        self.assertIn("La impresora rechazó «Item tique» (0x0A02)", self.message())

    def test_a_logo_with_progress_and_one_cancelled(self):
        steps = []

        @PROGRESS
        def progress(context, step, total):
            steps.append((step, total))
            return 0

        self.assertEqual(self.lib.kelt_upload_logo(self.printer, LOGO.encode(), 0, progress, None), KELT_OK,
                         self.message())
        self.assertEqual(steps, [(n, 12) for n in range(1, 13)])

        steps.clear()

        @PROGRESS
        def cancel_at_three(context, step, total):
            steps.append((step, total))
            return 1 if step == 3 else 0

        self.assertEqual(self.lib.kelt_upload_logo(self.printer, LOGO.encode(), 0, cancel_at_three, None),
                         KELT_E_CANCELLED, self.message())
        self.assertIn("canceló", self.message())
        self.assertLessEqual(len(steps), 4)
        # The printer dropped the upload: it takes commands again.
        self.assertEqual(self.lib.kelt_cmd_get_status(self.printer), KELT_OK, self.message())

    def test_a_cancel_from_another_thread_and_a_call_from_inside_a_callback(self):
        seen = {}

        @PROGRESS
        def progress(context, step, total):
            if step == 1:
                # Calls on the handle go one at a time, so a callback may only cancel.
                seen["inside"] = self.lib.kelt_cmd_get_status(self.printer)
                seen["thread"] = threading.current_thread() is threading.main_thread()
                canceller = threading.Thread(target=lambda: self.lib.kelt_cancel(self.printer))
                canceller.start()
                canceller.join()
            return 0

        self.assertEqual(self.lib.kelt_upload_logo(self.printer, LOGO.encode(), 0, progress, None),
                         KELT_E_CANCELLED, self.message())
        self.assertEqual(seen, {"inside": KELT_E_BUSY, "thread": True})
        self.assertEqual(self.lib.kelt_cmd_get_status(self.printer), KELT_OK, self.message())

    def test_traffic_log_and_callback(self):
        log = os.path.join(self.folder.name, "tráfico ñ.log")
        self.assertEqual(self.lib.kelt_set_log_file(self.printer, log.encode(), 0), KELT_OK, self.message())
        sent = []

        @TRAFFIC
        def traffic(context, direction, data, length):
            sent.append((direction, bytes(data[:length])))

        self.lib.kelt_set_traffic_callback(self.printer, traffic, None)
        self.assertEqual(self.lib.kelt_cmd_get_status(self.printer), KELT_OK)
        self.lib.kelt_set_log_file(self.printer, None, 0)
        self.assertTrue(any(d == KELT_TRAFFIC_SENT and b"\x00\x01" in frame for d, frame in sent), sent)
        with open(log, "rb") as f:
            self.assertGreater(len(f.read()), 0)

    def test_a_missing_logo_file_is_named(self):
        missing = os.path.join(self.folder.name, "logotipo_año.bmp")
        status = self.lib.kelt_upload_logo(self.printer, missing.encode(), 0, PROGRESS(0), None)
        self.assertEqual(status, KELT_E_OPEN_FILE)
        self.assertIn("logotipo_año.bmp", self.message())


class KeltWithoutAPrinter(unittest.TestCase):
    def test_a_missing_device_is_named_with_its_cause(self):
        lib = load(LIBRARY)
        printer = ctypes.c_void_p()
        missing = b"/dev/kelt-no-such-port"
        self.assertEqual(lib.kelt_open(ctypes.byref(printer), missing, 9600, 1), KELT_E_INVALID_COM)
        message = lib.kelt_errmsg(printer).decode()
        self.assertIn("El dispositivo /dev/kelt-no-such-port no existe", message)
        self.assertIn("revise su nombre", message)
        lib.kelt_close(printer)

    def test_an_unknown_port_and_speed(self):
        lib = load(LIBRARY)
        printer = ctypes.c_void_p()
        self.assertEqual(lib.kelt_open(ctypes.byref(printer), b"COMX", 9600, 1), KELT_E_MISUSE)
        self.assertIn("puerto desconocido", lib.kelt_errmsg(printer).decode())
        lib.kelt_close(printer)
        self.assertEqual(lib.kelt_open(ctypes.byref(printer), b"/dev/null", 14400, 1), KELT_E_MISUSE)
        self.assertIn("velocidad desconocida", lib.kelt_errmsg(printer).decode())
        lib.kelt_close(printer)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
