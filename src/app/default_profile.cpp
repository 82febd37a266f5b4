/*
 * Builds the line configurations and profiles a new installation starts with. AddDefaultHTConfigs
 * appends three configurations: one with no lines set, one with every line labelled by its role
 * and number from kFullLines, and one with a fixed set of sample lines from kFancyLines.
 * CreateStandardProfile adds the standard folders and these configurations. CreateDefaultProfile
 * also makes the profile's folders exist on disk.
 */
#include "app/default_profile.h"

#include "app/profile_folders.h"
#include "app/profiles.h"

namespace kelt {

namespace {

// The "Lleno" configuration labels every line with what it is.
struct NumberedLines {
    int first;
    int count;
    const char* prefix;
};

constexpr NumberedLines kFullLines[] = {
    {0, 10, "Linea de encabezado #"},
    {10, 10, "Linea de cola #"},
    {20, 3, "Domicilio Comercial #"},
    {23, 3, "Domicilio Fiscal #"},
    {26, 3, "Linea de Ingresos Brutos #"},
};

struct FixedLine {
    int index;
    const char* text;
};

// Lines not listed stay unset; a line of two spaces is set, not left empty.
constexpr FixedLine kFancyLines[] = {
    {0, "Controladores Fiscales Orvex"},
    {1, "           para su necesidad"},
    {2, "  "},
    {3, "www.orvex.com.ar"},
    {10, "Verifique su vuelto"},
    {11, "  "},
    {12, "Gracias por comprar"},
    {13, "Vuelva pronto"},
    {20, "Av. Rivadavia 1234"},
    {21, "Capital Federal"},
};

} // namespace

void AddDefaultHTConfigs(TKELTHTConfigs& list)
{
    list.push_back(std::make_unique<TKELTHTConfig>(QStringLiteral("Vacio")));

    auto full = std::make_unique<TKELTHTConfig>(QStringLiteral("Lleno"));
    for (const auto& row : kFullLines)
        for (int i = 0; i < row.count; ++i)
            full->SetLine(row.first + i, QString::fromUtf8(row.prefix) + QString::number(i + 1));
    full->SetLine(29, QStringLiteral("Linea de Inicio de Actividades"));
    list.push_back(std::move(full));

    auto fancy = std::make_unique<TKELTHTConfig>(QStringLiteral("Fantasia"));
    for (const auto& line : kFancyLines)
        fancy->SetLine(line.index, QString::fromUtf8(line.text));
    list.push_back(std::move(fancy));
}

std::unique_ptr<TKELTProfile> CreateStandardProfile(const QString& name)
{
    auto profile = std::make_unique<TKELTProfile>(name);
    SetStandardFolders(*profile);
    AddDefaultHTConfigs(profile->HTs);
    return profile;
}

std::unique_ptr<TKELTProfile> CreateDefaultProfile()
{
    auto profile = CreateStandardProfile(QStringLiteral("Default"));
    // Only this profile gets its folders made on disk; CreateStandardProfile alone creates
    // nothing.
    EnsureProfileFolders(*profile);
    return profile;
}

} // namespace kelt
