/*
 * Declares the two-byte refusal codes the emulated commands answer; the high byte groups them by
 * area and the low byte picks the case. The command handlers return one of these or kReturnOk,
 * stopping at the first refusal they meet.
 */
#pragma once
// The Mirra family's return codes that the emulated printer gives.

#include <cstdint>

namespace kelt {

// Group 0x01: the command is not allowed in the printer's mode or current document; Serialize,
// Fiscalize, Block and Unblock give kReturnInvalidForState.
constexpr uint16_t kReturnInvalidForState = 0x0101;
constexpr uint16_t kReturnInvalidForDocument = 0x0102;
constexpr uint16_t kReturnTechModeOnly = 0x0103;
// Group 0x02: field count and field format refusals, such as kReturnInvalidNumeric when Number
// cannot parse a field.
constexpr uint16_t kReturnExcessFields = 0x0203;
constexpr uint16_t kReturnMissingFields = 0x0204;
constexpr uint16_t kReturnFieldNotOptional = 0x0205;
constexpr uint16_t kReturnInvalidAlphanumeric = 0x0206;
constexpr uint16_t kReturnInvalidNumeric = 0x0208;
constexpr uint16_t kReturnInvalidPrintable = 0x020A;
constexpr uint16_t kReturnInvalidDate = 0x020C;
constexpr uint16_t kReturnInvalidTime = 0x020D;
constexpr uint16_t kReturnInvalidBool = 0x020F;
constexpr uint16_t kReturnInvalidFieldLength = 0x0210;
// Group 0x03: mechanism and paper; ServiceStation gives kReturnPaperLoadError when the station
// doesn't match, and kReturnUnsupported refuses option combinations a document has no print for.
constexpr uint16_t kReturnHardwareError = 0x0301;
constexpr uint16_t kReturnOffline = 0x0302;
constexpr uint16_t kReturnPrintError = 0x0303;
constexpr uint16_t kReturnNoPaper = 0x0304;
constexpr uint16_t kReturnPaperLoadError = 0x0306;
constexpr uint16_t kReturnUnsupported = 0x0307;
constexpr uint16_t kReturnScanSequence = 0x0309;
constexpr uint16_t kReturnCropArea = 0x030A;
constexpr uint16_t kReturnScannerNotReady = 0x030B;
// Group 0x04 is the serial; 0x05 covers fiscal data, dates, lines and keys, checked in the setup
// commands before anything is stored.
constexpr uint16_t kReturnInvalidSerial = 0x0401;
constexpr uint16_t kReturnFiscalDataNeeded = 0x0402;
constexpr uint16_t kReturnDateOutOfRange = 0x0503;
constexpr uint16_t kReturnInvalidPointOfSale = 0x0505;
constexpr uint16_t kReturnInvalidCuit = 0x0506;
constexpr uint16_t kReturnInvalidVatResp = 0x0507;
constexpr uint16_t kReturnInvalidLineNumber = 0x0508;
constexpr uint16_t kReturnTooManyFiscalizations = 0x0509;
constexpr uint16_t kReturnTooManyVatChanges = 0x050A;
constexpr uint16_t kReturnTooManyDataChanges = 0x050B;
constexpr uint16_t kReturnInvalidSignKeys = 0x0511;
constexpr uint16_t kReturnNoSignKeys = 0x0512;
constexpr uint16_t kReturnInvalidDisplaySetup = 0x0515;
constexpr uint16_t kReturnInvalidMicrFont = 0x0516;
constexpr uint16_t kReturnInvalidAddressLine = 0x0517;
constexpr uint16_t kReturnNoFiscalData = 0x0519;
constexpr uint16_t kReturnNoVatResp = 0x0520;
constexpr uint16_t kReturnNoStandardRate = 0x0521;
constexpr uint16_t kReturnNoTckInvMax = 0x0522;
constexpr uint16_t kReturnInvalidTckInvMax = 0x0524;
constexpr uint16_t kReturnInvalidProvince = 0x0528;
constexpr uint16_t kReturnInvalidPostalCode = 0x0529;
// Group 0x08: the fiscal day; the journal information commands refuse with kReturnOutsideDay when
// no day is open.
constexpr uint16_t kReturnOutsideDay = 0x0801;
constexpr uint16_t kReturnInsideDay = 0x0802;
constexpr uint16_t kReturnMemoryFull = 0x0803;
constexpr uint16_t kReturnDayExpired = 0x0804;
// Group 0x09: amount limits, counts and rates; kReturnInvalidVatRate refuses a standard rate
// outside 1 to 10000 hundredths.
constexpr uint16_t kReturnOverflow = 0x0901;
constexpr uint16_t kReturnUnderflow = 0x0902;
constexpr uint16_t kReturnTooManyItems = 0x0903;
constexpr uint16_t kReturnTooManyRates = 0x0904;
constexpr uint16_t kReturnTooManyAdjustments = 0x0905;
constexpr uint16_t kReturnTooManyPayments = 0x0906;
constexpr uint16_t kReturnPaymentNotFound = 0x0908;
constexpr uint16_t kReturnTotalNotPositive = 0x0909;
constexpr uint16_t kReturnInvalidVatRate = 0x0910;
// Group 0x0A: item, adjustment and payment checks within a document.
constexpr uint16_t kReturnAfterAdjustments = 0x0A01;
constexpr uint16_t kReturnAfterPayment = 0x0A02;
constexpr uint16_t kReturnInvalidItemType = 0x0A03;
constexpr uint16_t kReturnBlankDescription = 0x0A04;
constexpr uint16_t kReturnNegativeQuantity = 0x0A05;
constexpr uint16_t kReturnQuantityTooBig = 0x0A06;
constexpr uint16_t kReturnItemTooBig = 0x0A07;
constexpr uint16_t kReturnPaymentDone = 0x0A0A;
constexpr uint16_t kReturnBadPaymentAmount = 0x0A0B;
constexpr uint16_t kReturnBadAdjustmentAmount = 0x0A0C;
constexpr uint16_t kReturnBeforeItem = 0x0A0F;
// Group 0x0B: buyer data and perceptions; kReturnBuyerDocType refuses a buyer document letter
// outside DLTCPVE.
constexpr uint16_t kReturnBuyerDocType = 0x0B01;
constexpr uint16_t kReturnMaximumExceeded = 0x0B02;
constexpr uint16_t kReturnBuyerCuit = 0x0B03;
constexpr uint16_t kReturnPerceptionType = 0x0B04;
constexpr uint16_t kReturnSignatureLines = 0x0B05;
constexpr uint16_t kReturnZeroPerception = 0x0B06;
constexpr uint16_t kReturnTooManyPerceptions = 0x0B07;
constexpr uint16_t kReturnPerceptionNotFound = 0x0B08;
constexpr uint16_t kReturnAfterPerceptions = 0x0B09;
constexpr uint16_t kReturnInvalidDocNumber = 0x0B0D;

} // namespace kelt
