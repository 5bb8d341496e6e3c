#include "platform/data/oracle/names.h"

#include "platform/data/oracle/lexer.h"

#include <QStringList>

namespace kavro::data::oracle {

QString expressionName(QStringView text)
{
    QString out;
    for (const Token& t : tokenize(text)) {
        switch (t.kind) {
        case TokenKind::Space:
        case TokenKind::Comment:
            break;
        case TokenKind::String:
        case TokenKind::QuotedName:
            out += t.text;
            break;
        default:
            out += t.text.toUpper();
        }
    }
    return out;
}

QString quotedForMessage(const QStringList& path)
{
    QStringList parts;
    for (const QString& p : path)
        parts << u'"' + p + u'"';
    return parts.join(u'.');
}

} // namespace kavro::data::oracle
