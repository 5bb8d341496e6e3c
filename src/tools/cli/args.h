#pragma once
// Command-line arguments of one subcommand: positional words and --name value options.

#include <QHash>
#include <QString>
#include <QStringList>

namespace kavro::cli {

class Args {
public:
    // Throws std::runtime_error on an option not in `known` or an option without a value.
    Args(const QStringList& args, const QStringList& known);

    const QStringList& positional() const { return positional_; }
    bool has(const QString& name) const { return options_.contains(name); }
    // The option's value (the last one given).
    QString value(const QString& name, const QString& fallback = {}) const;
    // Every value of an option that may be repeated, in command-line order.
    QStringList values(const QString& name) const { return options_.value(name); }
    // The option's value; throws when it is absent.
    QString required(const QString& name) const;
    // Whole number, throws naming the option when malformed.
    qint64 integer(const QString& name, qint64 fallback) const;

private:
    QStringList positional_;
    QHash<QString, QStringList> options_;
};

} // namespace kavro::cli
