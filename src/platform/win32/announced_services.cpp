// Windows has no Avahi daemon to ask; its own DNS-SD service is not used yet.

#include "platform/announced_services.h"

namespace kelt {

TServiceBrowse BrowseAnnouncedServices(const std::string&, std::chrono::milliseconds, const std::function<bool()>&)
{
    TServiceBrowse result;
    result.error = "la búsqueda de servidores anunciados en la red no está disponible en Windows: "
                   "escriba la dirección del servidor (rfc2217://equipo:puerto)";
    return result;
}

} // namespace kelt
