#pragma once
// The profile a fresh installation starts with, and the three built-in line
// configurations every new profile receives.

#include <memory>

#include <QString>

#include "app/ht_config.h"

namespace kelt {

class TKELTProfile;

// Appends "Vacio", "Lleno" and "Fantasia", in this order.
void AddDefaultHTConfigs(TKELTHTConfigs& list);
// A profile with the standard folders for its name and the built-in
// configurations; nothing is created on disk.
std::unique_ptr<TKELTProfile> CreateStandardProfile(const QString& name);
// The profile "Default", whose folders exist on disk once it is returned.
std::unique_ptr<TKELTProfile> CreateDefaultProfile();

} // namespace kelt
