#include "platform/ui/application.h"

#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <cstdlib>

namespace kavro::ui {
namespace {

// QApplication keeps references to argc/argv for its whole life.
int appArgc = 1;
char appName[] = "kavro_r213";
char* appArgv[] = {appName, nullptr};

QApplication* ownApp = nullptr;
QPointer<QWidget> hiddenWindow;

bool hasDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

QApplication* ensureApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    if (QCoreApplication::instance())
        return nullptr; // a non-GUI application object: widgets cannot live here
    if (!hasDisplay() && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ownApp = new QApplication(appArgc, appArgv);
    installFontSubstitutions();
    return ownApp;
}

bool ownsApplication()
{
    return ownApp != nullptr && QCoreApplication::instance() == ownApp;
}

void releaseApplication()
{
    releaseApplicationWindow();
    if (ownsApplication()) {
        delete ownApp;
    }
    ownApp = nullptr;
}

QWidget* applicationWindow()
{
    if (!hiddenWindow) {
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
