#pragma once
// The one error type of the data-access layer: a database failure, an unknown
// parameter or field, or a connection that cannot be made.

#include <QString>
#include <stdexcept>

namespace kavro::data {

class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message);
    DataError(const QString& message, const QString& statement);

    QString message() const { return m_message; }
    // The statement that failed (first line, secrets removed); empty when none.
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};

// A date parameter Oracle's calendar does not have (outside DATE's years, or
// 5 to 14 October 1582), as every engine reports it.
DataError dateParameterOutOfRange();

// Replaces the secret of a "... IDENTIFIED BY secret" clause in text (and every
// other occurrence of that secret) by "***", taking the secret from sql.
QString redactSecrets(const QString& text, const QString& sql);

} // namespace kavro::data
