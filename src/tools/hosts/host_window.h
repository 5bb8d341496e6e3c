#pragma once

#include "host_params.h"

#include <QMainWindow>

class QLabel;
class R213Library;

// Main window of the stand-in host: connect, switch company, open R213 modally or not,
// exit (which calls LibExit).
class HostWindow : public QMainWindow {
    Q_OBJECT

public:
    HostWindow(R213Library& library, HostParams params, QWidget* parent = nullptr);

    void connectModule();
    void switchCompany();
    void openModal();
    void openModeless();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showState();

    R213Library& m_library;
    HostParams m_params;
    QLabel* m_state = nullptr;
};
