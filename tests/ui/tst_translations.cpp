// Qt's own texts in the module's windows: Portuguese unless the host already
// translates them.
#include "platform/ui/application.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

namespace {

QStringList buttonTexts(const QWidget& w)
{
    QStringList out;
    for (const QPushButton* b : w.findChildren<QPushButton*>())
        out << b->text();
    return out;
}

// A host's own translation of Qt, into German.
class HostTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QLatin1String(context) == QLatin1String("QPlatformTheme") && QLatin1String(source) == QLatin1String("Cancel"))
            return QStringLiteral("Abbrechen");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // Runs first: the module's translation is installed only once per process.
    void hostTranslationOfQtIsKept()
    {
        HostTranslator host;
        QCoreApplication::installTranslator(&host);
        QVERIFY(kavro::ui::installQtTranslations());
        QMessageBox box(QMessageBox::Question, QStringLiteral("R213"), QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(buttonTexts(box).contains(QStringLiteral("Abbrechen")));
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
        QCoreApplication::removeTranslator(&host);
    }

    void printDialogAndButtonsReadInPortuguese()
    {
        QVERIFY(kavro::ui::installQtTranslations());
        QVERIFY(kavro::ui::installQtTranslations()); // a second call changes nothing

        // The print dialog's title and buttons (the dialog itself is not
        // built here: it would ask the print service for its printers).
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "&Print"), QStringLiteral("&Imprimir"));
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "&Options >>"), QStringLiteral("&Opções >>"));

        QMessageBox box(QMessageBox::Question, QStringLiteral("R213"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        const QStringList boxButtons = buttonTexts(box);
        for (const char* text : {"&Sim", "&Não", "Cancelar"})
            QVERIFY2(boxButtons.contains(QString::fromUtf8(text)), qPrintable(boxButtons.join(u'|')));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
