// The order key of a NUMBER: bytes compared as an engine compares BLOBs
// (memcmp, then length) sort as the numbers do, to the last of their digits.

#include "oracle_test_support.h"

#include "platform/data/oracle/lib/number_key.h"

#include <QByteArray>

#include <vector>

using namespace kavro::oracle;
using namespace kavro::oracle::test;

namespace {

QByteArray key(const Number& n)
{
    unsigned char bytes[kMaxOrderKey];
    const std::size_t size = orderKey(n, bytes);
    if (size > kMaxOrderKey)
        qFatal("order key longer than kMaxOrderKey");
    return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
}

} // namespace

class TestOracleNumberKey : public QObject {
    Q_OBJECT
private slots:
    void keysSortAsTheNumbers();
};

void TestOracleNumberKey::keysSortAsTheNumbers()
{
    // Ascending; neighbours that a double cannot tell apart, a value and its
    // longer continuation on both sides of zero, the ends of the range.
    const std::vector<Number> ascending{
        num("-9.99e125"), num("-1e10"), num("-50"), num("-5"), num("-1"),
        -(Number(1) / Number(3) * Number(3)), -(Number(1) / Number(3)), num("-0.3333333333333333"),
        num("-0.3301"), num("-0.33"), num("-1e-130"), Number(), num("1e-130"), num("0.33"), num("0.3301"),
        num("0.3333333333333333"), Number(1) / Number(3), Number(1) / Number(3) * Number(3), num("1"),
        num("1.0000000000000000000000000000000000001"), num("5"), num("50"), num("1e10"), num("9.99e125")};
    for (size_t i = 0; i + 1 < ascending.size(); ++i) {
        QVERIFY2(ascending[i] < ascending[i + 1], qPrintable(text(ascending[i])));   // the list itself
        QVERIFY2(key(ascending[i]) < key(ascending[i + 1]),
                 qPrintable(QStringLiteral("%1 < %2").arg(text(ascending[i]), text(ascending[i + 1]))));
    }
    // Equal numbers, however computed, have one key.
    QCOMPARE(key(num("1.50")), key(Number::fromDecimal(15, 1)));
    QCOMPARE(key(Number(10) * num("0.1")), key(Number(1)));
    QCOMPARE(key(num("-0.0")), key(Number()));
}

QTEST_APPLESS_MAIN(TestOracleNumberKey)
#include "tst_oracle_number_key.moc"
