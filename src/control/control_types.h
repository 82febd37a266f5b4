#pragma once
// Enumerations the component decodes from the printer's status words; their
// ordinals follow the printer's bit patterns and the families' tables.

#include <cstdint>

namespace kelt {

enum TFiscalMode : uint8_t { fmBlockade, fmManufacture, fmTrainning, fmFiscal };

enum TFiscalMemoryStatus : uint8_t { fmsOK, fmsAlmostFull, fmsFull, fmsFailure };

enum TDocument : uint8_t {
    dctNothing, dctTicket, dctTckInv, dctCredNote, dctAudit, dctNFH, dctNFRoll, dctNFSlip,
    dctReserved, dctPay, dctPayAcnt, dctMoneyRcpt, dctInternal, dctDebitNote, dctCredDebit,
    dctRetCredDebit, dctGenReport, dctDNF, dctCheck, dctMoneyOut, dctTckFinalCons,
    dctTckCrdFisc, dctCrdNtFinalCons, dctCrdNtCrdFisc
};

enum TFiscalSubStates : uint8_t {
    fsNothing, fsAuditPortSel, fsScannerConfig, fsLogoConfig, fsAuditInProg, fsReserved,
    fsNoSubstates, fsEJAuditInProg
};

enum TSlipState : uint8_t { slpNormal, slpLoadWait, slpRemoveWait, slpReserved };

enum TRollState : uint8_t { rllNormal, rllNearEnd, rllNoPaper, rllReserved };

enum TStation : uint8_t { stRoll, stSlip, stValid, stRollSizeInSlip, stMICR };

} // namespace kelt
