#pragma once
// Ordered name=value lines of a connection's parameters, read and written by
// name (names compared without regard to case).

#include <QString>
#include <QStringList>

namespace kavro::data {

class ParamList {
public:
    ParamList() = default;
    explicit ParamList(const QStringList& lines) : m_lines(lines) {}

    // Value after the first "=" of the first line whose name matches; empty when absent.
    QString value(const QString& name) const;
    // An empty value removes the entry; an existing entry keeps its position,
    // a new one is appended.
    void setValue(const QString& name, const QString& v);
    bool contains(const QString& name) const;
    void remove(const QString& name);
    void append(const QString& line) { m_lines.append(line); }
    void assign(const ParamList& other) { m_lines = other.m_lines; }
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList& lines) { m_lines = lines; }
    int count() const { return int(m_lines.size()); }
    void clear() { m_lines.clear(); }
    QString name(int i) const;

    bool operator==(const ParamList&) const = default;

private:
    int indexOf(const QString& name) const;
    QStringList m_lines;
};

} // namespace kavro::data
