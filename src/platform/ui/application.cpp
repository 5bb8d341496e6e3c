/*
 * Gives the module a Qt application for its widgets: it reuses a host's QApplication, or creates
 * its own, switching to the offscreen platform when no display variable is set. The owned
 * application, the hidden owner window and the Portuguese translator live in this file's globals.
 * ensureApplication comes first. releaseApplication undoes it: the window first, then the
 * translator or the owned application.
 */
#include "platform/ui/application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include <cstdlib>

namespace kavro::ui {
namespace {

// QApplication keeps references to argc/argv for its whole life.
int appArgc = 1;
// Writable storage, because QApplication takes char** and keeps it for the object's whole life.
char appName[] = "kavro_r213";
char* appArgv[] = {appName, nullptr};

QApplication* ownApp = nullptr;
QPointer<QWidget> hiddenWindow;
QPointer<QTranslator> qtTranslator; // the module's, installed in whichever application runs it

// True when some translator already gives Qt's standard button texts another
// language.
bool qtTextsTranslated()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel");
}

bool hasDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

QApplication* ensureApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        installQtTranslations();
        return app;
    }
    if (QCoreApplication::instance())
        return nullptr; // a non-GUI application object: widgets cannot live here
    // Offscreen is forced only when no display and no platform were chosen, so an explicit
    // QT_QPA_PLATFORM always wins.
    if (!hasDisplay() && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ownApp = new QApplication(appArgc, appArgv);
    installFontSubstitutions();
    installQtTranslations();
    return ownApp;
}

bool installQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The module's translator already installed, or any other that already translates Qt's texts,
    // makes this a no-op that still reports success.
    if (qtTranslator || qtTextsTranslated())
        return true;
    // Parented to the application so it goes with it; deleted at once when the file cannot be
    // loaded.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    qtTranslator = translator;
    return true;
}

bool ownsApplication()
{
    return ownApp != nullptr && QCoreApplication::instance() == ownApp;
}

void releaseApplication()
{
    releaseApplicationWindow();
    // A host's application outlives the module: take the module's texts back.
    if (qtTranslator && !ownsApplication()) {
        QCoreApplication::removeTranslator(qtTranslator);
        delete qtTranslator.data();
    }
    if (ownsApplication()) {
        delete ownApp;
    }
    ownApp = nullptr;
}

QWidget* applicationWindow()
{
    if (!hiddenWindow) {
        // Top-level and never shown; QPointer nulls itself when the window is deleted, so a later
        // call builds a new one.
        hiddenWindow = new QWidget(nullptr, Qt::Window);
        hiddenWindow->setObjectName(QStringLiteral("Application"));
        hiddenWindow->setAttribute(Qt::WA_DontShowOnScreen, true);
    }
    return hiddenWindow;
}

void releaseApplicationWindow()
{
    delete hiddenWindow.data();
}

void installFontSubstitutions()
{
    static const bool installed = [] {
        const QString liberation = QStringLiteral("Liberation Sans");
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), liberation);
        QFont::insertSubstitution(QStringLiteral("Arial"), liberation);
        return true;
    }();
    (void)installed;
}

} // namespace kavro::ui
