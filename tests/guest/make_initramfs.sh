#!/usr/bin/env bash
# Makes the test guest's initramfs: busybox, the USB and FTDI modules of the
# unpacked kernel, the host's udevd with its default and serial rules, the
# build's kelt-cli and the in-guest driver, each program with the shared
# libraries ldd names. Uncompressed: the guest unpacks it faster than it
# would inflate it.
#
#   make_initramfs.sh MODULES_DIR KELT_CLI GUEST_DRIVER OUTPUT [PROGRAM...]
# Each further PROGRAM goes to /bin as well (the exchange benchmark).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
modules="$1" cli="$2" driver="$3" output="$4"
shift 4
extra=("$@")
root="$output.root"
rm -rf "$root"
mkdir -p "$root"/{bin,sbin,dev,proc,sys,run,tmp,etc,lib/modules,lib/systemd,lib/udev/rules.d}

cp /bin/busybox "$root/bin/busybox"
for applet in $(/bin/busybox --list); do
  [ "$applet" = busybox ] || ln -s busybox "$root/bin/$applet"
done

for module in usb-common usbcore xhci-hcd xhci-pci usbserial ftdi_sio; do
  found="$(find "$modules" -name "$module.ko" -o -name "$module.ko.xz" | head -n 1)"
  [ -n "$found" ] || { echo "make_initramfs: no $module module under $modules" >&2; exit 1; }
  case "$found" in
    *.xz) xz -dc "$found" > "$root/lib/modules/$module.ko" ;;
    *) cp "$found" "$root/lib/modules/$module.ko" ;;
  esac
done

cp /lib/systemd/systemd-udevd "$root/lib/systemd/"
cp "$(command -v udevadm)" "$root/bin/udevadm"
cp /lib/udev/rules.d/50-udev-default.rules /lib/udev/rules.d/60-serial.rules "$root/lib/udev/rules.d/"
printf 'root:x:0:0:root:/:/bin/sh\n' > "$root/etc/passwd"
printf 'root:x:0:\ndialout:x:20:\ntty:x:5:\n' > "$root/etc/group"

cp "$cli" "$root/bin/kelt-cli"
cp "$driver" "$root/bin/kelt_guest_driver"
programs=()
for program in "${extra[@]}"; do
  cp "$program" "$root/bin/"
  programs+=("$root/bin/$(basename "$program")")
done

# Each program's libraries, where the host keeps them, and the loader.
for program in "$root/lib/systemd/systemd-udevd" "$root/bin/udevadm" "$root/bin/kelt-cli" "$root/bin/kelt_guest_driver" \
               "${programs[@]}"; do
  ldd "$program" | awk '/=> \// { print $3 } /^\t\/[^ ]*ld-linux/ { print $1 }' | while read -r library; do
    mkdir -p "$root$(dirname "$library")"
    [ -e "$root$library" ] || cp -L "$library" "$root$library"
  done
done
# The /lib64 loader path the programs name.
[ -e "$root/lib64" ] || { mkdir -p "$root/lib64"; cp -L /lib64/ld-linux-x86-64.so.2 "$root/lib64/"; }

cp "$here/init" "$root/init"
(cd "$root" && find . | /bin/busybox cpio -o -H newc 2>/dev/null) > "$output"
rm -rf "$root"
