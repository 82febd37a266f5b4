#pragma once
// Where a technician sets what the advice sends them to check, in the terms of
// the system the program runs on: the workbench's menus on Linux; on Windows,
// where only kelt-cli runs, its options, the registry and Windows' own tools.
// String literals, so that the advice's tables join them at compile time.

#ifdef _WIN32
#define KELT_PORT_SETTING "la opción --port, o el valor Com de HKEY_CURRENT_USER\\SOFTWARE\\ORVEXFP"
#define KELT_PROTOCOL_SETTING "la opción --protocol, o el valor Protocol de HKEY_CURRENT_USER\\SOFTWARE\\ORVEXFP"
#define KELT_PORT_SEARCH "kelt-cli autodetect busca puerto y velocidad"
#define KELT_ADAPTER_MAPPING \
    "un adaptador USB-serie es un puerto COM más: su número figura en el Administrador de dispositivos, " \
    "en «Puertos (COM y LPT)»"
#define KELT_NO_USB_DEVICE "ninguno (no hay una impresora conectada por USB)"
#else
#define KELT_PORT_SETTING "Herramientas > Configurar IF"
#define KELT_PROTOCOL_SETTING "Herramientas > Configurar IF"
#define KELT_PORT_SEARCH "Herramientas > Autoconfigurar IF busca puerto y velocidad"
#define KELT_ADAPTER_MAPPING "un adaptador USB-serie se asigna a un puerto en Herramientas > Configurar IF, página Puertos"
#define KELT_NO_USB_DEVICE "ninguno (no hay un /dev/ttyACM* conectado)"
#endif
