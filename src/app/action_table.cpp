/*
 * Holds the main window's action definitions as one constexpr array and hands it out read-only.
 * Each row gives a name, a category, a caption and a hint. Captions and some categories mark their
 * accelerator letter with "&", as Qt menus expect. The action manager splits each hint into a tool
 * tip and a status-bar text: "Salir|Cerrar la aplicación" gives "Salir" and "Cerrar la
 * aplicación", and a hint without a bar is used whole for both. The comment lines inside the array
 * only group the rows; they carry no data.
 */
#include "app/action_table.h"

namespace kelt {

namespace {

// Rows are grouped under category strings that must match exactly to land together: "&Archivo"
// keeps its ampersand while "Ayuda" has none. Two rows, actGetFPData and actHelpAbout, have empty
// hints and so get empty tips. Several captions and hints repeat across rows: "Ver detalle" is the
// caption of both actDocNowShowTaxDet and actDocNowShowPayDet, and "Avanzar papel" is the hint of
// three paper-feed actions. Those rows differ only by name, the one stable key for looking an
// action up.
constexpr TActionDef kActions[] = {
    // Shell
    {"actSelectProfile", "&Archivo", "Seleccionar &Perfil", "Seleccionar perfil"},
    {"FileExit1", "&Archivo", "&Salir", "Salir|Cerrar la aplicación"},
    {"actViewFPForm", "&Ver", "&Impresora fiscal", "Ver impresora fiscal"},
    {"actViewBench", "&Ver", "&Banco de impresoras",
     "Banco de impresoras|Ver de un vistazo el estado de muchas impresoras y hacer el mismo trabajo en todas"},
    {"actFPGetSts", "Impresora fiscal", "Consultar estado", "Obtener estado de la IF"},
    {"actFPSync", "Impresora fiscal", "Sincronizar IF", "Cancelar cualquier proceso/documento en progreso"},
    {"actGetFPData", "Impresora fiscal", "Obtener datos de la IF", ""},
    {"actFPAutoconfig", "Herramien&tas", "Autoconfigurar IF", "Autoconfigurar puerto y velocidad del puerto serie"},
    {"actFPConfig", "Herramien&tas", "Configurar &IF", "Configurar impresora fiscal"},
    {"actFPClose", "Herramien&tas", "&Cerrar puerto IF", "Cerrar puerto impresora fiscal"},
    {"actOptions", "Herramien&tas", "&Opciones", "Opciones|Configurar opciones"},
    {"actHelpAbout", "Ayuda", "Acerca de...", ""},
    // Diagnóstico
    {"actDiagFullTest", "&Diagnostico", "TESTEO COMPLETO", "Testeo de diagnostico completo"},
    {"actDiagGetErrors", "&Diagnostico", "Errores", "Obtener errores de inicio y proceso"},
    {"actDiagPrtMech", "&Diagnostico", "Diag. Mecanismo", "Diagnóstico del mecanismo impresor"},
    {"actDiagRippleTest", "&Diagnostico", "Ripple Test", "Ripple Test"},
    {"actDiagGetFiscChars", "&Diagnostico", "Carac. fiscales", "Obtener caracteristicas fiscales"},
    {"actDiagGetDebugInfo", "&Diagnostico", "Info. de debug", "Obtener información de debug"},
    {"actDiagGetBlockInfo", "&Diagnostico", "Info. de bloqueo", "Obtener información de bloqueos"},
    {"actDiagGetEvents", "&Diagnostico", "Eventos", "Obtener eventos del sistema"},
    // Documentos
    {"actDocsSmpTck", "Documentos Ejemplo", "Tique", "Imprimir tique"},
    {"actDocsTF", "Documentos Ejemplo", "Tique-Factura", "Imprimir Tique-Factura"},
    {"actDocsDbtNote", "Documentos Ejemplo", "Tique-Nota de débito", "Imprimir Tique-Nota de débito"},
    {"actDocsCrdNote", "Documentos Ejemplo", "Tique-Nota de crédito", "Imprimir Tique-Nota de Crédito"},
    {"actDocsZClose", "Documentos Ejemplo", "Cierre Z", "Imprimir cierre Z"},
    {"actDocsXReport", "Documentos Ejemplo", "Informe X", "Imprimir informe X"},
    {"actDocsDNF", "Documentos Ejemplo", "Documento no fiscal", "Imprimir documento no fiscal"},
    {"actDocsJournalInfo", "Documentos Ejemplo", "Informe de Jornada", "Imprimir informe de jornada"},
    {"actDocsDNFH", "Documentos Ejemplo", "Imprimir", "Imprimir documento no fiscal homologado"},
    {"actDocsAuditResum", "Documentos Ejemplo", "Resumida", "Imprimir auditoria resumida"},
    {"actDocsAuditDetail", "Documentos Ejemplo", "Detallada", "Imprimir auditoria detallada"},
    // Documento en progreso
    {"actDocNowSync", "Documentos en progreso", "Cerrar documento actual", "Cerrar el documento en progreso"},
    {"actDocNowRefreshSts", "Documentos en progreso", "Refrescar estado", "Refrescar estado del documento"},
    {"actDocNowGetPayments", "Documentos en progreso", "Recibir pagos", "Recibir pagos disponibles en la IF"},
    {"actDocNowShowTaxDet", "Documentos en progreso", "Ver detalle", "Ver detalle de impuestos"},
    {"actDocNowShowPayDet", "Documentos en progreso", "Ver detalle", "Ver detalle de pagos"},
    // Logos del usuario
    {"actLogosSendLogos", "Logos", "Enviar", "Enviar logos a la IF"},
    {"actLogosTestSel", "Logos", "Probar", "Imprimir documento de prueba con el logo enviado"},
    {"actLogosTestAll", "Logos", "Eliminar", "Eliminar logo de la impresora fiscal"},
    // Encabezados y colas
    {"actHTSendAll", "Encabezados", "Enviar configuración", "Enviar configuración"},
    {"actHTGetAll", "Encabezados", "Recibir configuración", "Recibir configuración"},
    // Fiscalización
    {"actFiscSendData", "Fiscalización", "Enviar datos", "Enviar datos de fiscalización"},
    {"actFiscGetData", "Fiscalización", "Recibir datos", "Recibir datos de fiscalización"},
    {"actFiscFiscalize", "Fiscalización", "FISCALIZAR", "Pasar la I.F. a modo fiscalizado"},
    {"actFiscPrtReport", "Fiscalización", "Imprimir reporte", "Imprimir reporte de fiscalización"},
    {"actFiscBlock", "Fiscalización", "BLOQUEAR", "Pasar la I.F. a modo bloqueado"},
    // Impresora
    {"actPrtRollLF", "Impresora", "Avanzar papel rollito", "Avanzar papel"},
    {"actPrtCutPaper", "Impresora", "Cortar papel", "Cortar papel"},
    {"actPrtLoadSlip", "Impresora", "Cargar papel slip", "Cargar papel"},
    {"actPrtCancelWaitSlip", "Impresora", "Cancelar espera slip", "Cancelar espera"},
    {"actPrtEjectNormSlip", "Impresora", "Expulsión normal slip", "Expulsión normal"},
    {"actPrtEjectRevSlip", "Impresora", "Expulsión reversa slip", "Expulsión reversa"},
    {"actPrtSlipLF", "Impresora", "Avanzar papel slip", "Avanzar papel"},
    {"actPrtLoadValid", "Impresora", "Cargar papel valid", "Cargar papel"},
    {"actPrtCancelWaitValid", "Impresora", "Cancelar espera valid", "Cancelar espera"},
    {"actPrtEjectNormValid", "Impresora", "Expulsión normal valid", "Expulsión normal"},
    {"actPrtEjectRevValid", "Impresora", "Expulsión reversa valid", "Expulsión reversa"},
    {"actPrtValidLF", "Impresora", "Avanzar papel valid", "Avanzar papel"},
    {"actPrtOpenCshDrw1", "Impresora", "Abrir cajón de dinero 1", "Abrir cajón de dinero 1"},
    {"actPrtOpenCshDrw2", "Impresora", "Abrir cajón de dinero 2", "Abrir cajón de dinero 2"},
    // Configuración
    {"actCfgSyncDateTime", "Configuración", "Sincronizar Hora y Fecha", "Sincronizar hora y fecha de la I.F. con la PC"},
    {"actCfgSendDateTime", "Configuración", "Enviar Hora y Fecha", "Enviar configuración de hora y fecha"},
    {"actCfgGetDateTime", "Configuración", "Obtener Hora y Fecha", "Obtener configuración de hora y fecha"},
    {"actCfgCheckDipSw", "Configuración", "Verificar Dip-Sw",
     "Verificar que la configuración de los dip-switches permite modificar la velocidad de comunicación"},
    {"actCfg115200", "Configuración", "115200", "Configurar velocidad de comunicación a 115200"},
    {"actCfg57600", "Configuración", "57600", "Configurar velocidad de comunicación a 57600"},
    {"actCfg38400", "Configuración", "38400", "Configurar velocidad de comunicación a 38400"},
    {"actCfg19200", "Configuración", "19200", "Configurar velocidad de comunicación a 19200"},
    {"actCfg9600", "Configuración", "9600", "Configurar velocidad de comunicación a 9600"},
    // Preferencias
    {"actPrefSend", "Preferencias", "Enviar preferencias", "Enviar preferencias"},
    {"actPrefGet", "Preferencias", "Recibir preferencias", "Recibir preferencias"},
};

} // namespace

// The span points into static storage, valid for the whole run of the program. Its length is fixed
// at compile time by the number of initializers in the array.
std::span<const TActionDef> MainActionTable()
{
    // The array converts implicitly to a span of const elements, with its extent deduced from the
    // array; the rows themselves are not copied.
    return kActions;
}

} // namespace kelt
