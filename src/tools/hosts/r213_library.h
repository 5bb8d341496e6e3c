#pragma once

#include "host/exports.h"

#include <QLibrary>
#include <QString>

// libkavro_r213.so loaded with QLibrary and its four exports resolved, as the suite's
// desktop host holds it.
class R213Library {
public:
    // Default location: $KAVRO_R213_LIBRARY, else libkavro_r213.so beside this tool, else
    // the library built with it, else the installed module
    // (/usr/lib/<multiarch>/kavro/modules/libkavro_r213.so).
    static QString defaultPath();

    // Loads the library and resolves the exports; false with errorString() otherwise.
    bool load(const QString& path);
    // LibExit (once) and unload.
    void unload();
    bool loaded() const { return m_lib.isLoaded() && m_LibExit; }
    QString errorString() const { return m_error; }
    QString fileName() const { return m_lib.fileName(); }

    void DBSyncXE(const QByteArray& latin1Block);
    void SetEmpresa(double empresa);
    void Ex_F_RControlePreEmbarqueV2(bool modal);
    void LibExit();

private:
    QLibrary m_lib;
    QString m_error;
    bool m_exited = false;
    kavro_DBSyncXE_fn m_DBSyncXE = nullptr;
    kavro_SetEmpresa_fn m_SetEmpresa = nullptr;
    kavro_Ex_F_RControlePreEmbarqueV2_fn m_Ex_F = nullptr;
    kavro_LibExit_fn m_LibExit = nullptr;
};
