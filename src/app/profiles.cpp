/*
 * Copies profiles and keeps the owning list of them. The copy constructor copies the stored fields
 * and clones every line configuration, so the copy owns its own. Add and Delete move the list's
 * unique pointers in and out.
 */
#include "app/profiles.h"

namespace kelt {

TKELTProfile::TKELTProfile(const QString& name) : Name(name) {}

TKELTProfile::TKELTProfile(const TKELTProfile& other)
    : Name(other.Name),
      BaseDir(other.BaseDir),
      DiagDir(other.DiagDir),
      LogosDir(other.LogosDir),
      AuditsDir(other.AuditsDir),
      PaymentNames(other.PaymentNames),
      FiscName(other.FiscName),
      RUTNum(other.RUTNum),
      PVNum(other.PVNum),
      StdVatRate(other.StdVatRate),
      RespIVA(other.RespIVA),
      TFMaxAmount(other.TFMaxAmount),
      AddressStreet(other.AddressStreet),
      AddressNumber(other.AddressNumber),
      AddressFloor(other.AddressFloor),
      AddressApt(other.AddressApt),
      AddressCity(other.AddressCity),
      AddressPostalCode(other.AddressPostalCode),
      AddressProv(other.AddressProv)
{
    // Each entry is dereferenced, so HTs must hold no null configuration.
    HTs.reserve(other.HTs.size());
    for (const auto& config : other.HTs)
        HTs.push_back(std::make_unique<TKELTHTConfig>(*config));
}

int TKELTProfiles::Add(std::unique_ptr<TKELTProfile> profile)
{
    Items.push_back(std::move(profile));
    // The index of the new last item, so the first profile added to an empty list gets 0.
    return Count() - 1;
}

void TKELTProfiles::Delete(int index)
{
    // An out-of-range index is ignored. Erasing destroys the profile and shifts every later index
    // down by one.
    if (ValidIndex(index))
        Items.erase(Items.begin() + index);
}

} // namespace kelt
