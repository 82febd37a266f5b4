#!/usr/bin/env python3
"""The stage on real drivers: kelt-cli and the component on Linux's own 8250
UART and FTDI USB-serial drivers, in a QEMU guest (TCG), against kelt-sim on
the host, with the USB adapter pulled out and plugged back through QEMU's
monitor (QMP).

The wiring, one emulator per line:

  ttyS1, adapter KELT1200     QEMU pty backend served by kelt-sim --device at
  ttyS2, adapter KELT115200   1200 and 115200 bit/s: modem lines on (DSR
                              live), the speed not carried to the emulator
  ttyS3, adapter KELTSPEED    QEMU serial backend on kelt-sim's own pty at
                              9600: the speed the guest sets reaches the
                              emulator; a pty has no modem lines, so DSR is off

One boot runs every case (tests/guest/guest_driver.cpp says which); each is
printed as it ends, and the stage's time at the end.

  run_stage.py BUILD_DIR                      (scripts/drivers)
  run_stage.py BUILD_DIR --bench EXCHANGE_BENCH   the exchange benchmark on
      each driver instead of the cases, against emulators at 9600 and 115200
      (scripts/drivers --bench)
"""

import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The longest the guest may stay silent, and the whole run's limit.
SILENCE_LIMIT_S = 240
RUN_LIMIT_S = 600

LIVE_LINES = {  # chardev id: emulator speed
    "uart1200": 1200,
    "uart115200": 115200,
    "usb1200": 1200,
    "usb115200": 115200,
}
SPEED_LINES = {"uartspeed": 9600, "usbspeed": 9600}
# The benchmark's lines: the same wiring at the speeds it measures.
BENCH_LINES = {"uart1200": 9600, "uart115200": 115200, "usb1200": 9600, "usb115200": 115200}
USB_SERIALS = {"usb1200": "KELT1200", "usb115200": "KELT115200", "usbspeed": "KELTSPEED"}
BENCH_SERIALS = {"usb1200": "KELT9600", "usb115200": "KELT115200", "usbspeed": "KELTSPEED"}


def say(text):
    print(text, flush=True)


class Stage:
    def __init__(self, build, bench=None):
        self.build = os.path.abspath(build)
        self.bench = os.path.abspath(bench) if bench else None
        self.live = BENCH_LINES if bench else LIVE_LINES
        self.serials = BENCH_SERIALS if bench else USB_SERIALS
        self.work = os.path.join(self.build, "guest")
        self.run_dir = os.path.join(self.work, "run")
        self.sims = {}  # line: (process, paper path, pty path)
        self.qemu = None
        self.qmp = None
        self.qmp_buffer = b""
        self.failures = []
        self.passed = 0
        self.pending = []  # (when, action, argument)
        self.deleted = set()  # devices QEMU has told gone (DEVICE_DELETED)

    # ---- what the guest is made of ----

    def kernel(self):
        """Debian's kernel package, downloaded and unpacked here, never installed."""
        depends = subprocess.run(["apt-cache", "depends", "linux-image-amd64"], capture_output=True,
                                 text=True, check=True).stdout
        match = re.search(r"Depends: (linux-image-[0-9][^\s]*-amd64)", depends)
        if not match:
            raise RuntimeError("apt-cache does not name the kernel linux-image-amd64 depends on")
        package = match.group(1)
        root = os.path.join(self.work, package)
        vmlinuz = None
        if os.path.isdir(os.path.join(root, "boot")):
            vmlinuz = next((os.path.join(root, "boot", f) for f in os.listdir(os.path.join(root, "boot"))
                            if f.startswith("vmlinuz-")), None)
        if vmlinuz is None:
            say(f"-- descargando {package} (se desempaqueta en {root}, no se instala)")
            os.makedirs(self.work, exist_ok=True)
            for old in os.listdir(self.work):
                if old.endswith(".deb"):
                    os.remove(os.path.join(self.work, old))
            subprocess.run(["apt-get", "download", "-qq", package], cwd=self.work, check=True)
            deb = next(os.path.join(self.work, f) for f in os.listdir(self.work) if f.endswith(".deb"))
            shutil.rmtree(root, ignore_errors=True)
            os.makedirs(root)
            # Only the kernel and the USB modules: the rest of the package is 400 MB.
            tar = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE)
            subprocess.run(["tar", "-x", "-C", root, "--wildcards", "./boot/vmlinuz-*",
                            "./lib/modules/*/kernel/drivers/usb/*"], stdin=tar.stdout, check=True)
            tar.stdout.close()
            if tar.wait() != 0:
                raise RuntimeError(f"dpkg-deb could not read {deb}")
            os.remove(deb)
            vmlinuz = next(os.path.join(root, "boot", f) for f in os.listdir(os.path.join(root, "boot"))
                           if f.startswith("vmlinuz-"))
        return vmlinuz, os.path.join(root, "lib", "modules")

    def initramfs(self, modules):
        output = os.path.join(self.work, "initramfs.cpio")
        subprocess.run([os.path.join(HERE, "make_initramfs.sh"), modules,
                        os.path.join(self.build, "src", "cli", "kelt-cli"),
                        os.path.join(self.build, "tests", "guest", "kelt_guest_driver"), output] +
                       ([self.bench] if self.bench else []), check=True)
        return output

    # ---- the emulators ----

    def start_sim(self, line, baud, device=None):
        paper = os.path.join(self.run_dir, f"paper-{line}.txt")
        args = [os.path.join(self.build, "src", "sim", "kelt-sim"), "--baud", str(baud), "--paper", paper]
        if device:
            args += ["--device", device]
        process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=open(
            os.path.join(self.run_dir, f"sim-{line}.err"), "w"), text=True)
        path = process.stdout.readline().strip()
        if not path:
            raise RuntimeError(f"kelt-sim for {line} did not start: " +
                               open(os.path.join(self.run_dir, f"sim-{line}.err")).read())
        self.sims[line] = (process, paper, path)
        return path

    def stop_sims(self):
        for line, (process, _, _) in self.sims.items():
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
                    self.fail(f"sim-{line}-stops", "kelt-sim did not end at SIGTERM")
            elif process.returncode != 0:
                self.fail(f"sim-{line}-stops", f"kelt-sim ended with {process.returncode}")

    # ---- QEMU and its monitor ----

    def qmp_read(self, timeout):
        end = time.monotonic() + timeout
        while b"\n" not in self.qmp_buffer:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.qmp], [], [], left)[0]:
                raise RuntimeError("QEMU's monitor did not answer")
            data = self.qmp.recv(65536)
            if not data:
                raise RuntimeError("QEMU's monitor closed")
            self.qmp_buffer += data
        line, self.qmp_buffer = self.qmp_buffer.split(b"\n", 1)
        message = json.loads(line)
        if message.get("event") == "DEVICE_DELETED":
            self.deleted.add(message.get("data", {}).get("device"))
        return message

    def qmp_command(self, name, **arguments):
        request = {"execute": name}
        if arguments:
            request["arguments"] = arguments
        self.qmp.sendall(json.dumps(request).encode() + b"\n")
        while True:
            answer = self.qmp_read(30)
            if "return" in answer:
                return answer["return"]
            if "error" in answer:
                raise RuntimeError(f"QMP {name}: {answer['error'].get('desc')}")

    def start_qemu(self, vmlinuz, initramfs):
        speed_paths = {line: self.start_sim(line, baud) for line, baud in SPEED_LINES.items()}
        monitor = os.path.join(self.run_dir, "qmp.sock")
        args = ["qemu-system-x86_64", "-accel", "tcg", "-m", "512", "-smp", "1", "-nodefaults",
                "-display", "none", "-no-reboot", "-S", "-qmp", f"unix:{monitor},server=on,wait=off",
                "-kernel", vmlinuz, "-initrd", initramfs,
                "-append", "console=ttyS0 quiet loglevel=1 panic=-1 8250.nr_uarts=4" + (" kelt.bench" if self.bench else ""),
                "-chardev", "stdio,id=console,signal=off",
                # The speeds the emulated chips were set to, as the drivers set them.
                "-trace", "serial_update_parameters", "-trace", "usb_serial_set_baud",
                "-D", os.path.join(self.run_dir, "qemu-trace.log")]
        for line in self.live:
            args += ["-chardev", f"pty,id={line}"]
        for line, path in speed_paths.items():
            args += ["-chardev", f"serial,id={line},path={path}"]
        args += ["-serial", "chardev:console", "-serial", "chardev:uart1200", "-serial", "chardev:uart115200",
                 "-serial", "chardev:uartspeed", "-device", "qemu-xhci,id=xhci"]
        for line in ("usb1200", "usb115200", "usbspeed"):
            args += ["-device", self.usb_device(line)]
        self.qemu = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=open(os.path.join(self.run_dir, "qemu.err"), "w"))
        for _ in range(100):
            if os.path.exists(monitor):
                break
            time.sleep(0.05)
        self.qmp = socket.socket(socket.AF_UNIX)
        self.qmp.connect(monitor)
        self.qmp_read(30)  # the greeting
        self.qmp_command("qmp_capabilities")
        # Each live line's pseudo-terminal, served by an emulator before the guest runs.
        for chardev in self.qmp_command("query-chardev"):
            if chardev["label"] in self.live and chardev["filename"].startswith("pty:"):
                self.start_sim(chardev["label"], self.live[chardev["label"]], chardev["filename"][4:])
        missing = [line for line in self.live if line not in self.sims]
        if missing:
            raise RuntimeError(f"QEMU made no pseudo-terminal for {missing}")
        self.qmp_command("cont")

    def usb_device(self, line):
        return f"usb-serial,id={line},chardev={line},serial={self.serials[line]},always-plugged=on,bus=xhci.0"

    # ---- what the guest asks for ----

    def host_request(self, words):
        if words[0] == "unplug":
            self.pending.append((time.monotonic() + int(words[2]) / 1000, "unplug", words[1]))
        elif words[0] == "plug":
            device = words[1]
            # Asked back before it was pulled: it never went.
            waiting = [p for p in self.pending if p[2] == device]
            if waiting:
                for item in waiting:
                    self.pending.remove(item)
                return
            # device_del ends when QEMU says the device is gone; only then is its backend free.
            end = time.monotonic() + 10
            while device not in self.deleted and time.monotonic() < end:
                try:
                    self.qmp_read(max(end - time.monotonic(), 0.01))
                except RuntimeError:
                    break
            self.deleted.discard(device)
            options = dict(item.split("=", 1) for item in self.usb_device(device).split(",")[1:])
            self.qmp_command("device_add", driver="usb-serial", **options)
        elif words[0] == "speed":
            self.check_speed(words[1], int(words[2]))
        elif words[0] == "paper":
            self.check_paper(words[1], " ".join(words[2:]))

    def check_speed(self, line, baud):
        path = self.sims[line][2]
        fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            speed = termios.tcgetattr(fd)[5]
        finally:
            os.close(fd)
        expected = getattr(termios, f"B{baud}")
        name = f"{line}-emulator-line-speed"
        if speed == expected:
            self.ok(name, f"{baud} bit/s on the emulator's line")
        else:
            self.fail(name, f"the emulator's line runs at code {speed}, not {expected} ({baud} bit/s)")

    def check_paper(self, line, wanted):
        lines = open(self.sims[line][1], encoding="utf-8", errors="replace").read().splitlines()
        wrong = []
        for item in wanted.split("|"):
            text, count = item.rsplit("=", 1)
            seen = sum(text in printed for printed in lines)
            if seen != int(count):
                wrong.append(f"'{text}' on {seen} lines, not {count}")
        if wrong:
            self.fail(f"{line}-paper", "; ".join(wrong))
        else:
            self.ok(f"{line}-paper", "each document printed once")

    def ok(self, name, detail=""):
        self.passed += 1
        say(f"  ok    {name:40} {detail}")

    def fail(self, name, why):
        self.failures.append(name)
        say(f"  FALLA {name:40} {why}")

    def console_line(self, text):
        if text.startswith("KELT-CASE "):
            parts = text.split(" ", 4)
            name, result, ms = parts[1], parts[2], parts[3]
            detail = parts[4] if len(parts) > 4 else ""
            if result == "ok":
                self.ok(name, f"{ms} ms {detail}".strip())
            else:
                self.fail(name, f"({ms} ms) {detail}")
        elif text.startswith("KELT-HOST "):
            try:
                self.host_request(text.split()[1:])
            except (RuntimeError, OSError) as e:
                self.fail("host-" + text.split()[1], str(e))
        elif text.startswith("KELT-END") or text.startswith("KELT-EXIT"):
            pass
        elif text.startswith("KELT-BENCH "):
            say("-- " + text[len("KELT-BENCH "):] + " bit/s")
        elif self.bench and text.startswith(("--", "   ")):
            say(text)
        elif text.strip():
            with open(os.path.join(self.run_dir, "console.log"), "a") as log:
                log.write(text + "\n")

    def follow(self):
        started = time.monotonic()
        heard = started
        buffer = b""
        ended = False
        out = self.qemu.stdout
        while not ended:
            now = time.monotonic()
            for item in [p for p in self.pending if p[0] <= now]:
                self.pending.remove(item)
                try:
                    self.qmp_command("device_del", id=item[2])
                except RuntimeError as e:
                    self.fail("host-unplug", str(e))
            if now - heard > SILENCE_LIMIT_S or now - started > RUN_LIMIT_S:
                self.fail("guest-time", f"the guest said nothing for {int(now - heard)} s: stopped")
                break
            wait = min([p[0] - now for p in self.pending] + [1.0])
            if select.select([out], [], [], max(wait, 0))[0]:
                data = os.read(out.fileno(), 65536)
                if not data:
                    break
                heard = time.monotonic()
                buffer += data
                while b"\n" in buffer:
                    raw, buffer = buffer.split(b"\n", 1)
                    text = raw.decode("utf-8", "replace").replace("\r", "")
                    self.console_line(text)
                    ended = ended or text.startswith("KELT-EXIT")
        if not ended:
            self.fail("guest-end", "the guest did not finish its cases")

    def stop_qemu(self):
        if self.qemu and self.qemu.poll() is None:
            try:
                self.qemu.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.qemu.kill()
                self.qemu.wait()
        if self.qmp:
            self.qmp.close()

    def trace_speeds(self):
        """The speeds the emulated chips ran at, as the kernel's drivers set their divisors."""
        path = os.path.join(self.run_dir, "qemu-trace.log")
        if not os.path.exists(path):
            return
        text = open(path, errors="replace").read()
        uart = sorted({int(b) for b in re.findall(r"serial_update_parameters baudrate=(\d+)", text)})
        usb = sorted({int(b) for b in re.findall(r"usb_serial_set_baud .*baud rate (\d+)", text)})
        say(f"-- velocidades de los chips emulados: UART {uart}, FTDI {usb}")

    def run(self):
        started = time.monotonic()
        shutil.rmtree(self.run_dir, ignore_errors=True)
        os.makedirs(self.run_dir)
        vmlinuz, modules = self.kernel()
        initramfs = self.initramfs(modules)
        say(f"-- el invitado: {os.path.basename(vmlinuz)}, initramfs de "
            f"{os.path.getsize(initramfs) // (1024 * 1024)} MB; lo preparado en {time.monotonic() - started:.0f} s")
        booted = time.monotonic()
        try:
            self.start_qemu(vmlinuz, initramfs)
            self.follow()
        finally:
            self.stop_qemu()
            self.stop_sims()
        self.trace_speeds()
        say(f"-- etapa de controladores reales: {self.passed} casos bien, {len(self.failures)} fallas; "
            f"invitado {time.monotonic() - booted:.0f} s, etapa {time.monotonic() - started:.0f} s")
        if self.failures:
            say("   fallaron: " + ", ".join(self.failures) + f" (registros en {self.run_dir})")
        return 0 if not self.failures else 1


if __name__ == "__main__":
    if len(sys.argv) == 2:
        sys.exit(Stage(sys.argv[1]).run())
    if len(sys.argv) == 4 and sys.argv[2] == "--bench":
        sys.exit(Stage(sys.argv[1], sys.argv[3]).run())
    sys.exit(__doc__)
