#pragma once
// One named set of the thirty printable lines (header, trailer, establishment).

#include <array>
#include <memory>
#include <vector>

#include <QString>

namespace kelt {

class TKELTHTConfig {
public:
    static constexpr int LineCount = 30;

    explicit TKELTHTConfig(const QString& name = QString());
    TKELTHTConfig(const TKELTHTConfig& other) = default;
    TKELTHTConfig& operator=(const TKELTHTConfig& other) = default;

    QString Name;

    // Indexes outside 0..29 are ignored by the setters and read as empty.
    void SetLine(int index, const QString& text);
    QString GetLine(int index) const;
    // The form written to and read from Settings.xml.
    void SetStoredLine(int index, const QString& text);
    QString GetStoredLine(int index) const;

    static bool ValidIndex(int index) { return index >= 0 && index < LineCount; }

private:
    std::array<QString, LineCount> Lines;
};

// The owning, ordered list of a profile's configurations.
using TKELTHTConfigs = std::vector<std::unique_ptr<TKELTHTConfig>>;

} // namespace kelt
