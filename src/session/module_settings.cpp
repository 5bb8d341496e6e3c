/*
 * Resolves module settings from the environment first and from the INI settings file second,
 * through one lookup helper; the file's own path also comes from environment variables. An
 * environment variable set to an empty string counts as unset. With no configured path or no file,
 * the setting is empty.
 */
#include "session/module_settings.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include <stdexcept>

namespace kavro::session {
namespace {

QString setting(const char* envName, const QString& key)
{
    const QString fromEnv = qEnvironmentVariable(envName);
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString path = settingsFilePath();
    // With no path (none of KAVRO_SETTINGS, XDG_CONFIG_HOME or HOME set) or no file, an empty
    // string is returned without opening QSettings.
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    QSettings file(path, QSettings::IniFormat);
    const QVariant v = file.value(key);
    // An unquoted value holding commas reads back as a list; put the commas back.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

} // namespace

QString settingsFilePath()
{
    const QString explicitPath = qEnvironmentVariable("KAVRO_SETTINGS");
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return {};
        config = home + QStringLiteral("/.config");
    }
    return QDir(config).filePath(QStringLiteral("kavro/r213.ini"));
}

QString rolePassword()
{
    return setting("KAVRO_ROLE_PASSWORD", QStringLiteral("Database/RolePassword"));
}

QString pdvPassword()
{
    return setting("KAVRO_PDV_PASSWORD", QStringLiteral("Database/PdvPassword"));
}

bool archivalPdf()
{
    // Trimmed and lower-cased before matching, so " Sim " and "TRUE" both read true.
    const QString value = setting("KAVRO_ARCHIVAL_PDF", QStringLiteral("Report/ArchivalPdf")).trimmed().toLower();
    if (value.isEmpty())
        return false;
    for (const char* yes : {"true", "1", "yes", "on", "sim"})
        if (value == QLatin1String(yes))
            return true;
    // The negative words go through fromUtf8 so the accented word matches; a value in neither list
    // throws instead of defaulting.
    for (const char* no : {"false", "0", "no", "off", "não", "nao"})
        if (value == QString::fromUtf8(no))
            return false;
    throw std::runtime_error(QStringLiteral("Configuração Report/ArchivalPdf (KAVRO_ARCHIVAL_PDF) inválida: '%1' "
                                            "(use true ou false)")
                                 .arg(value)
                                 .toStdString());
}

} // namespace kavro::session
