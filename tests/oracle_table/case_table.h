#pragma once
// The case table of Oracle's documented results (cases.txt) and how one
// case's expectation is checked against what `kavro-r213 query` prints.
//
// A case is one line (lines indented below it continue it):
//
//   [{name=kind:value; ...}] LEFT => EXPECTED
//
// LEFT is a statement (SELECT/WITH), an expression (run as SELECT expr FROM
// dual) or "? condition" (run as CASE WHEN c THEN 'T' WHEN NOT (c) THEN 'F'
// END, so an unknown condition gives null). EXPECTED is one of
//   number 1.5 | text "a" | date 2020-02-29T00:00:00 | TYPE null | null
//   T | F                                     for a condition
//   TYPES ROWS, e.g.  n,t,d [[1,"a","2020-01-01T00:00:00"]]   for a statement
//   !ORA-01722 | !some text                   an error whose message holds it
// Lines starting with "## " name the section of the documentation; other
// lines starting with "#" are comments.

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace oracletest {

struct Case {
    int line = 0;
    QString section;
    QStringList params;   // NAME=KIND:VALUE
    QString source;       // LEFT as written
    QString key;          // {parameters} LEFT on one line: what differs.txt names
    QString sql;          // what runs
    bool error = false;
    QString errorNeedle;
    QStringList types;    // "number", "text", "date"; empty = not checked
    QJsonArray rows;
};

// Throws std::runtime_error naming the line of a malformed case.
std::vector<Case> readCases(const QString& path);

// The cases an engine does not give Oracle's result on yet (differs.txt):
// lines "file KEY", "server KEY" or "both KEY" under a "# reason" line.
// A key that names no case of `cases`, or a malformed line, throws.
struct Differs {
    struct Entry {
        QString file, server;   // why, for each engine that differs; empty when it does not
    };
    std::map<QString, Entry> byKey;
    const Entry* find(const Case& c) const
    {
        const auto it = byKey.find(c.key);
        return it == byKey.end() ? nullptr : &it->second;
    }
};
Differs readDiffers(const QString& path, const std::vector<Case>& cases);

// Whether `json` (the query's output) or `error` (its error message; empty
// when it ran) is what the case expects. `why` says what differs.
bool matches(const Case& c, const QString& json, const QString& error, QString& why);

} // namespace oracletest
