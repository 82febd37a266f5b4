/*
 * Finds the printer's USB interface by asking SetupAPI for present devices of one device-interface
 * class and reading each one's device path. Each success overwrites the previous result, so the
 * interface enumerated last wins.
 */
#include "platform/win32/usb_interface.h"

#include <windows.h>
#include <setupapi.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace kelt {

namespace {

// The device-interface class the printer's USB driver registers.
constexpr GUID kPrinterUsbInterface = {0x6f3c2b8e, 0x41d7, 0x4a5c, {0x9e, 0x21, 0x5b, 0x70, 0xc4, 0x1d, 0x8a, 0x33}};

} // namespace

std::string PrinterUsbInterfacePath()
{
    HDEVINFO devices = ::SetupDiGetClassDevsW(&kPrinterUsbInterface, nullptr, nullptr,
                                              DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (devices == INVALID_HANDLE_VALUE)
        return {};
    std::string path;
    SP_DEVICE_INTERFACE_DATA item{};
    item.cbSize = sizeof item;
    for (DWORD index = 0; ::SetupDiEnumDeviceInterfaces(devices, nullptr, &kPrinterUsbInterface, index, &item);
         ++index) {
        DWORD size = 0;
        ::SetupDiGetDeviceInterfaceDetailW(devices, &item, nullptr, 0, &size, nullptr);
        // The first call passes no buffer and only reports the size it needs; a size smaller than
        // the fixed structure leaves no detail to read, so that interface is skipped.
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<unsigned char> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        // Must be the size of the fixed structure, not of the whole buffer that holds the
        // variable-length path.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (::SetupDiGetDeviceInterfaceDetailW(devices, &item, detail, size, nullptr, nullptr))
            path = Narrow(detail->DevicePath) + "\\QZ";
    }
    ::SetupDiDestroyDeviceInfoList(devices);
    return path;
}

} // namespace kelt
