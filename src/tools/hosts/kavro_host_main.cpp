// kavro-host: a stand-in for the suite's desktop host. Loads libkavro_r213.so with
// QLibrary, hands it the connection parameters and drives it from a main window.
#include "host_params.h"
#include "host_window.h"
#include "r213_library.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HostParams params;
    QString libraryPath;
    QString error;
    if (!parseHostParams(QApplication::arguments(), params, libraryPath, error)) {
        std::fprintf(stderr, "kavro-host: %s\n", qPrintable(error));
        return 64;
    }
    if (libraryPath.isEmpty())
        libraryPath = R213Library::defaultPath();

    R213Library library;
    if (!library.load(libraryPath)) {
        std::fprintf(stderr, "kavro-host: %s\n", qPrintable(library.errorString()));
        return 2;
    }
    int rc = 0;
    {
        HostWindow window(library, params);
        window.show();
        window.connectModule();
        rc = QApplication::exec();
    }
    library.unload();
    return rc;
}
