/*
 * Builds DataError's what() text, putting the failed statement on a second line when there is one,
 * and masks IDENTIFIED BY secrets taken from SQL wherever they appear in a text.
 */
#include "platform/data/data_error.h"

#include <QRegularExpression>

namespace kavro::data {

namespace {

std::string composeWhat(const QString& message, const QString& statement)
{
    if (statement.isEmpty())
        return message.toStdString();
    // For example, message "X" with statement "S" gives "X\nStatement: S".
    return QStringLiteral("%1\nStatement: %2").arg(message, statement).toStdString();
}

} // namespace

DataError::DataError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

DataError::DataError(const QString& message, const QString& statement)
    : std::runtime_error(composeWhat(message, statement)), m_message(message), m_statement(statement)
{
}

QString redactSecrets(const QString& text, const QString& sql)
{
    static const QRegularExpression identifiedBy(
        QStringLiteral(R"(\bIDENTIFIED\s+BY\s+("[^"]*"|'[^']*'|[^\s;]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    auto it = identifiedBy.globalMatch(sql);
    while (it.hasNext()) {
        QString secret = it.next().captured(1);
        // For IDENTIFIED BY 'pw', the quoted form "'pw'" is replaced first and then the bare "pw".
        // An unquoted secret is replaced once as it is. Replacement is case-sensitive.
        if (secret.size() >= 2 && (secret.front() == u'"' || secret.front() == u'\''))
            out.replace(secret, QStringLiteral("***"));
        secret.remove(u'"').remove(u'\'');
        if (!secret.isEmpty())
            out.replace(secret, QStringLiteral("***"));
    }
    return out;
}

DataError dateParameterOutOfRange()
{
    return DataError(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0 "
                                    "(a date parameter outside Oracle's range)"));
}

} // namespace kavro::data
