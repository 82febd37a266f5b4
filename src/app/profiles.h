#pragma once
// A profile bundles what a technician needs for one customer or job: folders,
// line configurations and the taxpayer's fiscal data. TKELTProfiles owns them.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "app/ht_config.h"

namespace kelt {

class TKELTProfile {
public:
    static constexpr int PaymentNameCount = 20;

    explicit TKELTProfile(const QString& name = QString());
    // Deep copy; the two derived report folders stay empty until the copy's
    // folders are ensured.
    TKELTProfile(const TKELTProfile& other);
    TKELTProfile& operator=(const TKELTProfile&) = delete;

    QString Name;
    // Folder paths end in '/' once set.
    QString BaseDir;
    QString DiagDir;
    QString LogosDir;
    QString AuditsDir;
    QString AuditsBinDir;   // not stored
    QString AuditsXmlDir;   // not stored
    TKELTHTConfigs HTs;
    std::array<QString, PaymentNameCount> PaymentNames;   // not stored

    QString FiscName;
    QString RUTNum;
    int32_t PVNum = 0;
    int32_t StdVatRate = 2100;          // hundredths of a percent; not stored
    int32_t RespIVA = 0;                // 0..4
    QString TFMaxAmount = QStringLiteral("2500000");   // hundredths
    QString AddressStreet;              // internal line markup
    QString AddressNumber;
    QString AddressFloor;
    QString AddressApt;
    QString AddressCity;                // internal line markup
    QString AddressPostalCode;
    int32_t AddressProv = 0;
};

// Ordered, owning list of profiles: deleting or clearing destroys them.
class TKELTProfiles {
public:
    TKELTProfiles() = default;
    TKELTProfiles(const TKELTProfiles&) = delete;
    TKELTProfiles& operator=(const TKELTProfiles&) = delete;

    int Count() const { return static_cast<int>(Items.size()); }
    bool IsEmpty() const { return Items.empty(); }
    bool ValidIndex(int index) const { return index >= 0 && index < Count(); }

    TKELTProfile& operator[](int index) { return *Items.at(static_cast<size_t>(index)); }
    const TKELTProfile& operator[](int index) const { return *Items.at(static_cast<size_t>(index)); }

    // Returns the index of the appended profile.
    int Add(std::unique_ptr<TKELTProfile> profile);
    void Delete(int index);
    void Clear() { Items.clear(); }

private:
    std::vector<std::unique_ptr<TKELTProfile>> Items;
};

} // namespace kelt
