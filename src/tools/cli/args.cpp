/*
 * Splits one subcommand's arguments into positional words and --name options, keeping each
 * option's values in command-line order. The lookups then read the last value or all of them, and
 * every error is a std::runtime_error naming the option.
 */
#include "tools/cli/args.h"

#include <stdexcept>

namespace kavro::cli {

Args::Args(const QStringList& args, const QStringList& known)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            positional_ << a;
            continue;
        }
        QString name = a.mid(2);
        QString value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        } else if (i + 1 < args.size()) {
            // Without "=", the next argument is taken as the value even if it starts with "--", so
            // "--user --scale" sets user to "--scale".
            value = args[++i];
        } else {
            throw std::runtime_error("option --" + name.toStdString() + " needs a value");
        }
        // This is checked only after the value is taken, so a trailing unknown option reports its
        // missing value instead.
        if (!known.contains(name))
            throw std::runtime_error("unknown option --" + name.toStdString());
        options_[name].append(value);
    }
}

QString Args::value(const QString& name, const QString& fallback) const
{
    const auto it = options_.constFind(name);
    return it == options_.constEnd() ? fallback : it->last();
}

QString Args::required(const QString& name) const
{
    const QString v = value(name);
    // An empty value, as from "--db=", counts as missing too.
    if (v.isEmpty())
        throw std::runtime_error("missing option --" + name.toStdString());
    return v;
}

qint64 Args::integer(const QString& name, qint64 fallback) const
{
    if (!options_.contains(name))
        return fallback;
    bool ok = false;
    const qint64 v = value(name).trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("--" + name.toStdString() + ": not a whole number: " + value(name).toStdString());
    return v;
}

} // namespace kavro::cli
