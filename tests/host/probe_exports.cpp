// Extra entry points of the test build of the library (libkavro_r213_probe.so): they let
// the C host observe the session module's state, which the four exports do not show.
#include "integration/mapa_dados_para_json.h"
#include "platform/data/connection.h"
#include "session/global_library.h"

#include <QByteArray>

#include <cstdio>
#include <exception>

#define KAVRO_PROBE extern "C" __attribute__((visibility("default")))

using kavro::session::Global_Library;

KAVRO_PROBE int kavro_probe_empresa()
{
    try {
        return kavro::session::GetEmpresa().toInt();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "probe: %s\n", e.what());
        return -1;
    }
}

KAVRO_PROBE int kavro_probe_alive() { return Global_Library != nullptr; }

KAVRO_PROBE int kavro_probe_connected()
{
    return Global_Library && Global_Library->DBXConnection->connected();
}

KAVRO_PROBE int kavro_probe_fieldmap()
{
    int n = 0;
    for (auto* mapa : kavro::integration::TodosOsMapas())
        n += mapa ? mapa->Count() : 0;
    return n;
}

KAVRO_PROBE const char* kavro_probe_params()
{
    static QByteArray text;
    text = Global_Library ? Global_Library->DBXConnection->params().lines().join(u'\n').toUtf8() : QByteArray();
    return text.constData();
}

KAVRO_PROBE const char* kavro_probe_nls()
{
    static QByteArray text;
    text = Global_Library ? Global_Library->DBXConnection->session().dateFormat.toUtf8() : QByteArray();
    return text.constData();
}
