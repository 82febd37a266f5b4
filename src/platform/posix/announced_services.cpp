// DNS-SD through the Avahi daemon: a browser for the service type, a resolver
// for each instance it reports, all on one poll loop of this call's own.

#include "platform/announced_services.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/simple-watch.h>
#include <net/if.h>

#include <algorithm>
#include <memory>

namespace kelt {

namespace {

// One turn of the poll loop: short, so that a stop request is seen at once.
constexpr int kTurnMs = 20;

// These deleters let unique_ptr free each Avahi object with its own free call on every return path
// of BrowseAnnouncedServices.
struct TPollDeleter {
    void operator()(AvahiSimplePoll* poll) const { avahi_simple_poll_free(poll); }
};
struct TClientDeleter {
    void operator()(AvahiClient* client) const { avahi_client_free(client); }
};
struct TBrowserDeleter {
    void operator()(AvahiServiceBrowser* browser) const { avahi_service_browser_free(browser); }
};

// AVAHI_ERR_NO_DAEMON gets a message telling the user what to start; any other code is passed on
// with Avahi's own text.
std::string ClientError(int error)
{
    if (error == AVAHI_ERR_NO_DAEMON)
        return "el servicio avahi-daemon no está en marcha en este equipo, y sin él no se pueden buscar "
               "impresoras anunciadas en la red; instálelo y arránquelo (avahi-daemon)";
    return std::string("no se pudo consultar al servicio avahi-daemon: ") + avahi_strerror(error);
}

// Shared by the browse and resolve callbacks through their userdata pointer; found and protocols
// are kept parallel, index for index.
struct TBrowseState {
    AvahiClient* client = nullptr;
    std::vector<TAnnouncedService> found;
    std::vector<AvahiProtocol> protocols;  // of each found service's address
    // Counts resolvers started but not yet reported back; the loop runs until this is zero after
    // ALL_FOR_NOW.
    int resolving = 0;
    bool allForNow = false;
    std::string error;
};

// Keeps one entry per service name. A later sighting replaces the kept one only when it brings
// IPv4 and the kept one does not: IPv6 then IPv4 ends with IPv4, while IPv4 then IPv6 keeps the
// first.
void AddResolved(TBrowseState& state, TAnnouncedService service, AvahiProtocol protocol)
{
    auto same = std::find_if(state.found.begin(), state.found.end(),
                             [&](const TAnnouncedService& s) { return s.name == service.name; });
    if (same == state.found.end()) {
        state.found.push_back(std::move(service));
        state.protocols.push_back(protocol);
        return;
    }
    // One service heard on several interfaces or over both IP versions: an
    // IPv4 address is the one any program on the bench can reach as it is.
    const size_t index = static_cast<size_t>(same - state.found.begin());
    if (state.protocols[index] != AVAHI_PROTO_INET && protocol == AVAHI_PROTO_INET) {
        *same = std::move(service);
        state.protocols[index] = protocol;
    }
}

// Frees its resolver and counts it down whatever the event, so a lookup that fails still lets the
// browse loop finish.
void Resolved(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
              AvahiResolverEvent event, const char* name, const char*, const char*, const char* hostName,
              const AvahiAddress* address, uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags,
              void* data)
{
    auto& state = *static_cast<TBrowseState*>(data);
    if (event == AVAHI_RESOLVER_FOUND && address) {
        TAnnouncedService service;
        service.name = name ? name : "";
        service.host = hostName ? hostName : "";
        char text[AVAHI_ADDRESS_STR_MAX];
        avahi_address_snprint(text, sizeof text, address);
        service.address = text;
        service.port = port;
        char interfaceName[IF_NAMESIZE] = {};
        // A negative index such as AVAHI_IF_UNSPEC, or one the system does not know, leaves the
        // interface name empty.
        if (interface >= 0 && if_indextoname(static_cast<unsigned>(interface), interfaceName))
            service.interfaceName = interfaceName;
        // TXT records come newest first; the announcement's own order is kept.
        for (AvahiStringList* item = txt; item; item = avahi_string_list_get_next(item)) {
            const std::string record(reinterpret_cast<const char*>(avahi_string_list_get_text(item)),
                                     avahi_string_list_get_size(item));
            // "a=1" splits to ("a", "1"); a record with no '=' keeps the whole text as the key and
            // gets an empty value.
            const size_t equals = record.find('=');
            service.txt.emplace_back(record.substr(0, equals),
                                     equals == std::string::npos ? std::string() : record.substr(equals + 1));
        }
        std::reverse(service.txt.begin(), service.txt.end());
        AddResolved(state, std::move(service), protocol);
    }
    // A service that vanished before it could be resolved is simply not there.
    avahi_service_resolver_free(resolver);
    --state.resolving;
}

// Resolves each new instance on the interface and protocol it was seen on, asking for an address
// of that same protocol. A resolver that cannot be created is not counted, so it cannot hold the
// loop open.
void Browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data)
{
    auto& state = *static_cast<TBrowseState*>(data);
    switch (event) {
    case AVAHI_BROWSER_NEW:
        if (avahi_service_resolver_new(state.client, interface, protocol, name, type, domain, protocol,
                                       static_cast<AvahiLookupFlags>(0), Resolved, &state))
            ++state.resolving;
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW:
        state.allForNow = true;
        break;
    // Any error ends the loop in BrowseAnnouncedServices, which then returns the error instead of
    // services.
    case AVAHI_BROWSER_FAILURE:
        state.error = std::string("la búsqueda en la red falló: ") +
                      avahi_strerror(avahi_client_errno(state.client));
        break;
    case AVAHI_BROWSER_REMOVE:
    // Removals are ignored: a service already resolved stays in the list for this call.
    case AVAHI_BROWSER_CACHE_EXHAUSTED:
        break;
    }
}

} // namespace

TServiceBrowse BrowseAnnouncedServices(const std::string& type, std::chrono::milliseconds limit,
                                       const std::function<bool()>& stop)
{
    TServiceBrowse result;
    // The poll object is declared first, so it outlives the client and browser that run on it.
    std::unique_ptr<AvahiSimplePoll, TPollDeleter> poll(avahi_simple_poll_new());
    if (!poll) {
        result.error = "no se pudo preparar la búsqueda en la red (falta memoria)";
        return result;
    }
    TBrowseState state;
    int error = 0;
    // Without the daemon this fails at once instead of waiting for it.
    std::unique_ptr<AvahiClient, TClientDeleter> client(avahi_client_new(
        avahi_simple_poll_get(poll.get()), static_cast<AvahiClientFlags>(0), nullptr, nullptr, &error));
    if (!client) {
        result.error = ClientError(error);
        return result;
    }
    // Set before the browser is created, because Browsed uses it to start resolvers and to read
    // the error code.
    state.client = client.get();
    std::unique_ptr<AvahiServiceBrowser, TBrowserDeleter> browser(
        avahi_service_browser_new(client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.c_str(), nullptr,
                                  static_cast<AvahiLookupFlags>(0), Browsed, &state));
    if (!browser) {
        result.error = std::string("no se pudo buscar en la red: ") + avahi_strerror(avahi_client_errno(client.get()));
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Stops on an error, or once all-for-now has come and no resolver is outstanding. It also
    // stops on a stop request, at the time limit, or when a poll turn fails; each turn waits at
    // most kTurnMs.
    while (state.error.empty() && !(state.allForNow && state.resolving == 0)) {
        if (stop && stop())
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        if (avahi_simple_poll_iterate(poll.get(), kTurnMs) != 0)
            break;
    }
    // Resolvers still open go with the client.
    browser.reset();
    client.reset();
    if (!state.error.empty()) {
        result.error = state.error;
        return result;
    }
    // done is also set after a stop or a timeout, with whatever was resolved by then.
    result.done = true;
    // Sorting by name gives the same order whatever order the answers arrived in.
    std::sort(state.found.begin(), state.found.end(),
              [](const TAnnouncedService& a, const TAnnouncedService& b) { return a.name < b.name; });
    result.services = std::move(state.found);
    return result;
}

} // namespace kelt
