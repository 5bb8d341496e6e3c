#pragma once

class QPrinter;
class QWidget;

namespace kavro::ui {

// The printer-selection dialog behind a replaceable interface, so a test can
// answer it without a modal loop.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // Shows the dialog for printer; true when the user confirmed.
    virtual bool execute(QWidget* parent, QPrinter& printer) = 0;
};

// QPrintDialog.
class QtPrintDialog final : public PrintDialog {
public:
    bool execute(QWidget* parent, QPrinter& printer) override;
};

// Test stand-in: answers with `accept` and counts the calls.
class ScriptedPrintDialog final : public PrintDialog {
public:
    explicit ScriptedPrintDialog(bool acceptAnswer = true) : accept(acceptAnswer) {}
    bool execute(QWidget*, QPrinter&) override { ++calls; return accept; }
    bool accept;
    int calls = 0;
};

} // namespace kavro::ui
