#pragma once
// How the settings report trouble: reading throws (the start-up cannot go on
// without its settings), writing returns a result (the workbench keeps running).

#include <stdexcept>

#include <QString>

namespace kelt {

class ESettingsError : public std::runtime_error {
public:
    explicit ESettingsError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString Text() const { return QString::fromUtf8(what()); }
};

struct SettingsResult {
    bool Ok = true;
    QString ErrorText;

    static SettingsResult Failure(const QString& text) { return {false, text}; }
    explicit operator bool() const { return Ok; }
};

} // namespace kelt
