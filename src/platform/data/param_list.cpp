#include "platform/data/param_list.h"

namespace kavro::data {

namespace {

QStringView nameOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QStringView(line) : QStringView(line).left(eq);
}

} // namespace

int ParamList::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (nameOf(m_lines[i]).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString ParamList::name(int i) const
{
    return nameOf(m_lines.at(i)).toString();
}

QString ParamList::value(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        return {};
    const QString& line = m_lines[i];
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

bool ParamList::contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

void ParamList::remove(const QString& name)
{
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i)
        if (nameOf(m_lines[i]).compare(name, Qt::CaseInsensitive) == 0)
            m_lines.removeAt(i);
}

void ParamList::setValue(const QString& name, const QString& v)
{
    if (v.isEmpty()) {
        remove(name);
        return;
    }
    const int i = indexOf(name);
    if (i < 0) {
        m_lines.append(name + u'=' + v);
        return;
    }
    // The stored spelling of the name stays; only the value changes.
    m_lines[i] = nameOf(m_lines[i]).toString() + u'=' + v;
}

} // namespace kavro::data
