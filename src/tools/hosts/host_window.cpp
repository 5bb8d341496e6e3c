#include "host_window.h"

#include "r213_library.h"

#include <QCloseEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

HostWindow::HostWindow(R213Library& library, HostParams params, QWidget* parent)
    : QMainWindow(parent), m_library(library), m_params(std::move(params))
{
    setWindowTitle(QStringLiteral("KAVRO — host"));
    resize(640, 360);

    QMenu* modulo = menuBar()->addMenu(QStringLiteral("&Módulo"));
    QToolBar* bar = addToolBar(QStringLiteral("Módulo"));
    // The lambda captures modulo and bar by reference, which holds only because it runs inside
    // this constructor. It gives each action its shortcut, puts the same QAction on the toolbar
    // and connects it to a member slot.
    auto add = [&](const QString& text, const QKeySequence& key, void (HostWindow::*slot)()) {
        QAction* a = modulo->addAction(text);
        a->setShortcut(key);
        bar->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("&Conectar"), QKeySequence(Qt::CTRL | Qt::Key_K), &HostWindow::connectModule);
    add(QStringLiteral("Trocar &empresa..."), QKeySequence(Qt::CTRL | Qt::Key_E), &HostWindow::switchCompany);
    add(QStringLiteral("R213 &modal"), QKeySequence(Qt::CTRL | Qt::Key_M), &HostWindow::openModal);
    add(QStringLiteral("R213 &não modal"), QKeySequence(Qt::CTRL | Qt::Key_N), &HostWindow::openModeless);
    modulo->addSeparator();
    // Sair is menu-only. It closes the window, so it runs through closeEvent and LibExit.
    QAction* sair = modulo->addAction(QStringLiteral("&Sair"));
    connect(sair, &QAction::triggered, this, &QWidget::close);

    m_state = new QLabel(this);
    m_state->setAlignment(Qt::AlignCenter);
    setCentralWidget(m_state);
    showState();
}

void HostWindow::connectModule()
{
    // The status bar message says only that the call was made, because the library reports
    // failures on its own error output and not through a return value.
    m_library.DBSyncXE(m_params.block);
    statusBar()->showMessage(QStringLiteral("DBSyncXE chamado (erros, se houver, na saída de erro)"), 5000);
    showState();
}

void HostWindow::switchCompany()
{
    bool ok = false;
    // Prefills the current company truncated to int and accepts 0..999999 in steps of 1. If the
    // dialog is cancelled, ok stays false and nothing changes.
    const int empresa = QInputDialog::getInt(this, QStringLiteral("Empresa"), QStringLiteral("Código da empresa:"),
                                             static_cast<int>(m_params.empresa), 0, 999999, 1, &ok);
    if (!ok)
        return;
    // The stored company is updated before SetEmpresa so that showState, called next, displays the
    // new code.
    m_params.empresa = empresa;
    m_library.SetEmpresa(empresa);
    showState();
}

void HostWindow::openModal() { m_library.Ex_F_RControlePreEmbarqueV2(true); }

void HostWindow::openModeless() { m_library.Ex_F_RControlePreEmbarqueV2(false); }

void HostWindow::closeEvent(QCloseEvent* event)
{
    // LibExit runs before the window is accepted. R213Library ignores repeat calls, so a later
    // unload does not call it again.
    m_library.LibExit();
    event->accept();
}

void HostWindow::showState()
{
    m_state->setText(QStringLiteral("Biblioteca: %1\nEmpresa: %2")
                         .arg(m_library.fileName())
                         .arg(m_params.empresa));
}
