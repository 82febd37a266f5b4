// Serialization, fiscalization, fiscal data, lines, date and time, signature
// keys.

#include <algorithm>
#include <ctime>

#include "mirra_command_set.h"
#include "mirra_printing.h"
#include "mirra_return_codes.h"
#include "paper.h"

namespace kelt {

namespace {

// Counted in printed characters, after PrintedLength strips attribute markup.
constexpr size_t kMaxBusinessName = 40;
// Changes of the fiscal data and of the VAT situation a fiscalized printer
// accepts in its lifetime.
constexpr uint32_t kMaxFiscalChanges = 10;

// ASCII letters and digits only; empty text passes, so callers test emptiness themselves.
bool Alphanumeric(const std::string& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// Length as printed, with attribute markup removed, so markup doesn't count against field limits.
size_t PrintedLength(const std::string& printerText)
{
    return StripAttributes(printerText).size();
}

// ---- serialization and fiscalization ----

uint16_t TechTicket(TMirraContext& ctx)
{
    const TPrinterData& d = ctx.d;
    TPaperDocument paper;
    paper.Centered("TIQUE TECNICO");
    DateLine(paper, d);
    paper.LeftRight("Nro. de serie:", d.serial.empty() ? "(sin serializar)" : d.serial);
    // Indexed by the numeric value of d.mode, so this order has to follow TSimMode's values 0 to
    // 3.
    static const char* const kModes[] = {"BLOQUEADO", "FABRICACION", "ENTRENAMIENTO", "FISCAL"};
    paper.LeftRight("Modo:", kModes[static_cast<int>(d.mode)]);
    paper.LeftRight("Modo tecnico:", d.techMode ? "SI" : "NO");
    paper.LeftRight("Ultimo cierre Z:", Padded(d.counters.zReports, 4));
    paper.LeftRight("Jornada fiscal:", d.day.open ? "ABIERTA" : "CERRADA");
    paper.LeftRight("Fiscalizaciones:", std::to_string(d.counters.fiscalizations));
    PrintDocument(ctx.d, paper, true);
    return kReturnOk;
}

uint16_t Serialize(TMirraContext& ctx)
{
    // Only an unfiscalized printer takes a serial; it must be 1 to 10 letters or digits, while the
    // second field is stored as given.
    if (ctx.d.mode != TSimMode::Manufacture)
        return kReturnInvalidForState;
    const std::string& serial = ctx.Field(0);
    if (serial.empty() || serial.size() > 10 || !Alphanumeric(serial))
        return kReturnInvalidSerial;
    ctx.d.serial = serial;
    ctx.d.serialExtra = ctx.Field(1);
    return kReturnOk;
}

uint16_t GetSerializeData(TMirraContext& ctx)
{
    // Bit 0x0001 also prints the data, and only then is the mechanism checked; the answer is sent
    // either way.
    if (ctx.Bit(0x0001)) {
        if (uint16_t code = MechanismReady(ctx.printerStatus))
            return code;
        TPaperDocument paper;
        paper.Centered("DATOS DE SERIALIZACION");
        paper.LeftRight("Nro. de serie:", ctx.d.serial);
        PrintDocument(ctx.d, paper, true);
    }
    ctx.Answer(ctx.d.serial);
    ctx.Answer(ctx.d.serialExtra);
    return kReturnOk;
}

uint16_t Fiscalize(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    // Tested before the mode check so a printer already fiscalized gets this specific refusal
    // instead of kReturnInvalidForState.
    if (d.mode == TSimMode::Fiscal && d.counters.fiscalizations > 0)
        return kReturnTooManyFiscalizations;
    if (d.mode != TSimMode::Manufacture)
        return kReturnInvalidForState;
    if (d.serial.empty())
        return kReturnInvalidSerial;
    if (d.businessName.empty() || d.cuit.empty() || d.pointOfSale == 0)
        return kReturnFiscalDataNeeded;
    // A zero vatResp and a negative rate or maximum mark unset values, which GetFiscalizeData
    // answers as empty or zero.
    if (d.vatResp == 0)
        return kReturnNoVatResp;
    if (d.standardVatRate < 0)
        return kReturnNoStandardRate;
    if (d.tckInvMax < 0)
        return kReturnNoTckInvMax;
    if (!d.address.set)
        return kReturnNoFiscalData;
    // The mode changes before printing so ModeLines puts the fiscal footer on this same ticket.
    d.mode = TSimMode::Fiscal;
    d.fiscalizedOn = DateField(d.Now());
    ++d.counters.fiscalizations;

    TPaperDocument paper;
    IssuerLines(paper, d);
    paper.Line(VatRespText(d.vatResp));
    DateLine(paper, d);
    paper.Centered("FISCALIZACION");
    paper.LeftRight("Nro. de serie:", d.serial);
    paper.LeftRight("P.V. Nro.:", Padded(static_cast<uint64_t>(d.pointOfSale), 4));
    ModeLines(paper, d);
    PrintDocument(d, paper, true);
    return kReturnOk;
}

uint16_t Block(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    if (d.mode == TSimMode::Blockade)
        return kReturnInvalidForState;
    // The previous mode is kept for Unblock; a second Block is refused, so it is not overwritten
    // with Blockade here.
    d.modeBeforeBlock = d.mode;
    d.mode = TSimMode::Blockade;
    ++d.day.countBlocks;
    return kReturnOk;
}

uint16_t Unblock(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    if (d.mode != TSimMode::Blockade)
        return kReturnInvalidForState;
    // Falls back to fiscal mode when the kept mode is itself Blockade.
    d.mode = d.modeBeforeBlock == TSimMode::Blockade ? TSimMode::Fiscal : d.modeBeforeBlock;
    return kReturnOk;
}

// ---- fiscal data ----

uint16_t SetFiscalizeData(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    const std::string& name = ctx.Field(0);
    const std::string& cuit = ctx.Field(1);
    if (name.empty())
        return kReturnFieldNotOptional;
    if (PrintedLength(name) > kMaxBusinessName)
        return kReturnInvalidFieldLength;
    if (!ValidCuit(cuit))
        return kReturnInvalidCuit;
    auto pos = Number(ctx.Field(2));
    if (!pos)
        return kReturnInvalidNumeric;
    // This range fits the int16_t stored below.
    if (*pos < 1 || *pos > 9999)
        return kReturnInvalidPointOfSale;
    // In fiscal mode each accepted call counts as a change even with the same values; the count is
    // tested only after every field check, so a refused call uses none of the ten.
    if (d.mode == TSimMode::Fiscal) {
        if (d.counters.fiscalDataChanges >= kMaxFiscalChanges)
            return kReturnTooManyDataChanges;
        ++d.counters.fiscalDataChanges;
    }
    d.businessName = name;
    d.cuit = cuit;
    d.pointOfSale = static_cast<int16_t>(*pos);
    return kReturnOk;
}

uint16_t SetVatResp(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    const std::string& letter = ctx.Field(0);
    // The issuer takes only these five letters; VatRespText also names buyer-only letters.
    if (letter.size() != 1 || std::string("INMET").find(letter[0]) == std::string::npos)
        return kReturnInvalidVatResp;
    // Setting the same letter again is not counted as a change.
    if (d.mode == TSimMode::Fiscal && d.vatResp != letter[0]) {
        if (d.counters.vatChanges >= kMaxFiscalChanges)
            return kReturnTooManyVatChanges;
        ++d.counters.vatChanges;
    }
    d.vatResp = letter[0];
    return kReturnOk;
}

uint16_t SetStandardVatRate(TMirraContext& ctx)
{
    auto rate = Number(ctx.Field(0));
    if (!rate)
        return kReturnInvalidNumeric;
    // The rate is in hundredths, as GetFiscalizeData prints it through Money: 2100 shows as 21,00
    // %.
    if (*rate <= 0 || *rate > 10000)
        return kReturnInvalidVatRate;
    ctx.d.standardVatRate = static_cast<int32_t>(*rate);
    return kReturnOk;
}

uint16_t GetFiscalizeData(TMirraContext& ctx)
{
    const TPrinterData& d = ctx.d;
    if (ctx.Bit(0x0001)) {
        if (uint16_t code = MechanismReady(ctx.printerStatus))
            return code;
        TPaperDocument paper;
        paper.Centered("DATOS DE FISCALIZACION");
        IssuerLines(paper, d);
        paper.Line(VatRespText(d.vatResp));
        paper.LeftRight("P.V. Nro.:", Padded(static_cast<uint64_t>(d.pointOfSale), 4));
        paper.Line(d.address.street + " " + d.address.number + " " + d.address.floor + " " + d.address.apartment);
        paper.Line(d.address.city + " (" + d.address.postalCode + ")");
        paper.LeftRight("Tasa de IVA:", Money(d.standardVatRate) + " %");
        paper.LeftRight("Maximo tique-factura:", d.tckInvMax < 0 ? "-" : Money(d.tckInvMax));
        paper.LeftRight("Fecha de fiscalizacion:", d.fiscalizedOn);
        DateLine(paper, d);
        PrintDocument(ctx.d, paper, true);
    }
    ctx.Answer(d.businessName);
    ctx.Answer(d.cuit);
    ctx.AnswerNumber(d.pointOfSale);
    ctx.Answer(d.vatResp ? std::string(1, d.vatResp) : std::string());
    ctx.Answer(d.address.street);
    ctx.Answer(d.address.number);
    ctx.Answer(d.address.floor);
    ctx.Answer(d.address.apartment);
    ctx.Answer(d.address.city);
    ctx.Answer(d.address.postalCode);
    ctx.AnswerNumber(d.address.province);
    // Unset rate and maximum are negative and are answered as 0.
    ctx.AnswerNumber(std::max(d.standardVatRate, 0));
    ctx.AnswerNumber(std::max<int64_t>(d.tckInvMax, 0));
    // The fiscalization date is answered only once the printer has been fiscalized.
    ctx.Answer(d.mode == TSimMode::Fiscal || d.counters.fiscalizations > 0 ? d.fiscalizedOn : std::string());
    return kReturnOk;
}

uint16_t SetTckInvMax(TMirraContext& ctx)
{
    auto amount = Number(ctx.Field(0));
    if (!amount)
        return kReturnInvalidNumeric;
    if (*amount <= 0)
        return kReturnInvalidTckInvMax;
    ctx.d.tckInvMax = *amount;
    return kReturnOk;
}

uint16_t SetAddressData(TMirraContext& ctx)
{
    const std::string& street = ctx.Field(0);
    const std::string& number = ctx.Field(1);
    const std::string& floor = ctx.Field(2);
    const std::string& apartment = ctx.Field(3);
    const std::string& city = ctx.Field(4);
    const std::string& postal = ctx.Field(5);
    // Limits in printed characters: street up to 40, city up to 30, floor 2, apartment 6; the
    // number must be 1 to 5 letters or digits.
    if (street.empty() || PrintedLength(street) > 40 || city.empty() || PrintedLength(city) > 30 ||
        number.empty() || number.size() > 5 || !Alphanumeric(number) || PrintedLength(floor) > 2 ||
        PrintedLength(apartment) > 6)
        return kReturnInvalidAddressLine;
    if (postal.size() != 8 || !Alphanumeric(postal))
        return kReturnInvalidPostalCode;
    auto province = Number(ctx.Field(6));
    if (!province)
        return kReturnInvalidNumeric;
    if (*province > 24 || *province == 15)
        return kReturnInvalidProvince;
    // Marking the address as set is what Fiscalize requires before it accepts.
    ctx.d.address = {street, number, floor, apartment, city, postal, static_cast<int16_t>(*province), true};
    return kReturnOk;
}

uint16_t MakeSignKeys(TMirraContext& ctx)
{
    auto algorithm = Number(ctx.Field(0));
    auto size = Number(ctx.Field(1));
    if (!algorithm || !size)
        return kReturnInvalidNumeric;
    // Algorithm up to 1 and size 0, 1 or 3; GetPublicKey turns the size into 64, 128 or 256 key
    // bytes.
    if (*algorithm > 1 || (*size != 0 && *size != 1 && *size != 3))
        return kReturnInvalidSignKeys;
    ctx.d.signKeys = true;
    ctx.d.signAlgorithm = static_cast<int16_t>(*algorithm);
    ctx.d.signSize = static_cast<int16_t>(*size);
    return kReturnOk;
}

uint16_t GetPublicKey(TMirraContext& ctx)
{
    // Refused until MakeSignKeys has run.
    if (!ctx.d.signKeys)
        return kReturnNoSignKeys;
    // A key of the chosen size, made of the serial so it stays the same.
    const size_t bytes = ctx.d.signSize == 3 ? 256 : ctx.d.signSize == 1 ? 128 : 64;
    std::string key;
    for (size_t i = 0; i < bytes; ++i)
        key += static_cast<char>((i * 37 + ctx.d.serial.size() * 11) & 0xFF);
    ctx.Answer(key);
    return kReturnOk;
}

// ---- header, trailer and establishment lines ----

// The header (0x0508, 0x0509) or trailer (0x050A, 0x050B) line the first
// field numbers from 1 to 10; null when the number is out of range.
std::string* HeaderOrTrailerLine(TMirraContext& ctx)
{
    auto line = Number(ctx.Field(0));
    if (!line || *line < 1 || *line > 10)
        return nullptr;
    // Codes 0x0508 and 0x0509 pick the header, 0x050A and 0x050B the trailer; only these four
    // commands call this, as registered below.
    auto& lines = ctx.command.code <= 0x0509 ? ctx.d.header : ctx.d.trailer;
    return &lines[static_cast<size_t>(*line - 1)];
}

uint16_t SetHeaderOrTrailerLine(TMirraContext& ctx)
{
    std::string* line = HeaderOrTrailerLine(ctx);
    if (!line)
        return kReturnInvalidLineNumber;
    *line = ctx.Field(1);
    return kReturnOk;
}

uint16_t GetHeaderOrTrailerLine(TMirraContext& ctx)
{
    const std::string* line = HeaderOrTrailerLine(ctx);
    if (!line)
        return kReturnInvalidLineNumber;
    ctx.Answer(*line);
    return kReturnOk;
}

uint16_t SetShopInfoLine(TMirraContext& ctx)
{
    // The extension, not a data field, chooses which of the ten establishment lines is set;
    // ShopLines prints them in its own group order.
    if (ctx.Extension() > 9)
        return kReturnInvalidAddressLine;
    ctx.d.shopInfo[ctx.Extension()] = ctx.Field(0);
    return kReturnOk;
}

uint16_t GetShopInfoLine(TMirraContext& ctx)
{
    if (ctx.Extension() > 9)
        return kReturnInvalidAddressLine;
    ctx.Answer(ctx.d.shopInfo[ctx.Extension()]);
    return kReturnOk;
}

// ---- date and time ----

TSimTimePoint FromFields(const std::string& date, const std::string& time)
{
    std::tm tm{};
    // Expects ddmmyy and hhmmss already checked by ValidDate and ValidTime; tm_year counts from
    // 1900, so adding 100 puts two-digit years from 2000 on, and timegm reads the fields as UTC.
    tm.tm_mday = std::stoi(date.substr(0, 2));
    tm.tm_mon = std::stoi(date.substr(2, 2)) - 1;
    tm.tm_year = 100 + std::stoi(date.substr(4, 2));
    tm.tm_hour = std::stoi(time.substr(0, 2));
    tm.tm_min = std::stoi(time.substr(2, 2));
    tm.tm_sec = std::stoi(time.substr(4, 2));
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

// ddmmyy as a number that orders dates.
int DateOrder(const std::string& ddmmyy)
{
    // Puts the digits in year, month, day order so a later year outweighs month and day, which
    // ddmmyy compared directly would not.
    return std::stoi(ddmmyy.substr(4, 2)) * 10000 + std::stoi(ddmmyy.substr(2, 2)) * 100 +
           std::stoi(ddmmyy.substr(0, 2));
}

uint16_t SetDateTime(TMirraContext& ctx)
{
    const std::string& date = ctx.Field(0);
    const std::string& time = ctx.Field(1);
    if (!ValidDate(date))
        return kReturnInvalidDate;
    if (!ValidTime(time))
        return kReturnInvalidTime;
    // The fiscal memory's closings never go back in time.
    if (!ctx.d.zClosings.empty() && DateOrder(date) < DateOrder(ctx.d.zClosings.back().date))
        return kReturnDateOutOfRange;
    TPrinterData& d = ctx.d;
    // Only the difference from the clock source is stored, in whole seconds; d.clock replaces the
    // system clock when set.
    const TSimTimePoint source = d.clock ? d.clock() : std::chrono::system_clock::now();
    d.offset = std::chrono::duration_cast<std::chrono::seconds>(FromFields(date, time) - source);
    return kReturnOk;
}

uint16_t GetDateTime(TMirraContext& ctx)
{
    const TSimTimePoint now = ctx.d.Now();
    ctx.Answer(DateField(now));
    ctx.Answer(TimeField(now));
    return kReturnOk;
}

} // namespace

std::vector<TMirraCommandDef> MirraSetupCommands()
{
    // Each entry gives the code, its two data-field counts (equal everywhere here), its flags and
    // the handler.
    constexpr uint8_t kSetup = kNoBlockade | kNoDocument;
    constexpr uint8_t kFiscalData = kNoBlockade | kNoDocument | kOutsideDay;
    return {
        {0x0210, 0, 0, kNoDocument | kPrints, TechTicket},
        {0x0420, 2, 2, kNoDocument, Serialize},
        {0x0402, 0, 0, 0, GetSerializeData},
        {0x0403, 0, 0, kNoDocument | kOutsideDay | kPrints, Fiscalize},
        {0x0404, 0, 0, kNoDocument, Block},
        {0x0405, 0, 0, 0, Unblock},
        {0x0503, 3, 3, kFiscalData, SetFiscalizeData},
        {0x0504, 1, 1, kFiscalData, SetVatResp},
        {0x0505, 1, 1, kFiscalData, SetStandardVatRate},
        {0x0507, 0, 0, 0, GetFiscalizeData},
        {0x0540, 1, 1, kFiscalData, SetTckInvMax},
        {0x0541, 7, 7, kFiscalData, SetAddressData},
        {0x0521, 2, 2, kSetup, MakeSignKeys},
        {0x0522, 0, 0, 0, GetPublicKey},
        {0x0508, 2, 2, kSetup, SetHeaderOrTrailerLine},
        {0x0509, 1, 1, 0, GetHeaderOrTrailerLine},
        {0x050A, 2, 2, kSetup, SetHeaderOrTrailerLine},
        {0x050B, 1, 1, 0, GetHeaderOrTrailerLine},
        {0x050E, 1, 1, kSetup, SetShopInfoLine},
        {0x050F, 0, 0, 0, GetShopInfoLine},
        {0x0501, 2, 2, kNoDocument | kOutsideDay, SetDateTime},
        {0x0502, 0, 0, 0, GetDateTime},
    };
}

} // namespace kelt
