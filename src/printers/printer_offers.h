#pragma once
// What the bench offers for adding: every serial device this machine has, as
// the "Puertos" page lists it, and every network serial server port
// announced on the local network (DNS-SD, type _iostream._tcp, announced by
// ser2net), each turned into a printer entry with the speed and protocol
// given and a name the technician may change.

#include <string>
#include <vector>

#include "platform/announced_services.h"
#include "platform/serial_devices.h"
#include "printers/printer_list.h"

namespace kelt {

// The DNS-SD service type of network serial server ports.
constexpr const char* kSerialServerServiceType = "_iostream._tcp";

struct TPrinterOffer {
    TPrinterEntry printer;
    // What it is, in Spanish: "FTDI FT232R (0403:6001), número de serie
    // A10K1234" or "ser2net en caja1.local, RFC 2217".
    std::string description;
    bool network = false;
    // Why it cannot be used as it is announced (empty: it can).
    std::string problem;
};

// A serial device described as the "Puertos" page describes it.
std::string DescribeSerialDevice(const TSerialDeviceInfo& device);

std::vector<TPrinterOffer> SerialDeviceOffers(const std::vector<TSerialDeviceInfo>& devices, TBaudRate baud,
                                              TProtocolType protocol);

// A service announced by ser2net as one of its ports: the address to open it
// by follows from the layers it announces (gensiostack: raw TCP, telnet with
// RFC 2217, TLS); its USB adapter's serial number, when announced
// (mdns-sysattrs), goes into the description. Services of another provider
// are left out; a stack KELT does not speak is offered with its problem.
std::vector<TPrinterOffer> AnnouncedServerOffers(const std::vector<TAnnouncedService>& services, TBaudRate baud,
                                                 TProtocolType protocol);

// The address a ser2net port announced with this gensiostack is opened by;
// empty, with the reason in why, for a stack that is not one of KELT's.
std::string Ser2netPortAddress(const std::string& stack, const std::string& host, uint16_t port, std::string& why);

// Names made unique against the list and each other: "Caja 1", "Caja 1 (2)".
// Offers whose port the list already has are marked with that problem.
void SettleOffers(std::vector<TPrinterOffer>& offers, const std::vector<TPrinterEntry>& list);

} // namespace kelt
