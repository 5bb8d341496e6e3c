#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kavro::ui {

// The title of the module's boxes and windows when they name no other: the
// module's own name, not the host program's.
QString moduleTitle();

// A box with buttons of its own and an optional details part (words of
// another program, such as the print service's, kept out of the message).
struct MessageRequest {
    enum Kind { Information, Warning, Error, Question };
    Kind kind = Information;
    QString text;
    QString details;     // shown folded; empty: none
    QStringList buttons; // captions, left to right; empty: a single OK
    int defaultButton = 0;
    int escapeButton = -1; // the answer of Esc or the close box; -1: the last button
    QString title;       // empty: moduleTitle()
};

// The modal message boxes of the module. Dialogs call messageBoxes(); tests
// install a replacement so no modal loop blocks them.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // A single OK button each; an empty title uses moduleTitle().
    virtual void information(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    virtual void warning(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    virtual void error(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    // Yes/No; true for Yes.
    virtual bool question(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    // The index of the button pressed.
    virtual int ask(QWidget* parent, const MessageRequest& request) = 0;
};

// QMessageBox, modal to the parent (or to the application when parent is null).
class QtMessageBoxes final : public MessageBoxes {
public:
    void information(QWidget* parent, const QString& text, const QString& title = {}) override;
    void warning(QWidget* parent, const QString& text, const QString& title = {}) override;
    void error(QWidget* parent, const QString& text, const QString& title = {}) override;
    bool question(QWidget* parent, const QString& text, const QString& title = {}) override;
    int ask(QWidget* parent, const MessageRequest& request) override;
};

// The boxes in force: the installed replacement, or the QMessageBox one.
MessageBoxes& messageBoxes();

// Installs a replacement (not owned); nullptr restores the real boxes.
void setMessageBoxes(MessageBoxes* boxes);

// What a test box saw: one entry per box shown.
struct ShownMessage {
    enum Kind { Information, Warning, Error, Question };
    Kind kind;
    QString text;
    QString title;
    QString details;
    QStringList buttons;
};

// Test replacement that records every box and answers questions with a preset
// answer. Installs itself for its lifetime and restores the previous boxes.
class RecordingMessageBoxes final : public MessageBoxes {
public:
    RecordingMessageBoxes();
    ~RecordingMessageBoxes() override;
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    void information(QWidget* parent, const QString& text, const QString& title = {}) override;
    void warning(QWidget* parent, const QString& text, const QString& title = {}) override;
    void error(QWidget* parent, const QString& text, const QString& title = {}) override;
    bool question(QWidget* parent, const QString& text, const QString& title = {}) override;
    // Answers with the next of `answers`, or with the default button once they are used up.
    int ask(QWidget* parent, const MessageRequest& request) override;

    bool questionAnswer = true;
    QList<int> answers;
    QList<ShownMessage> shown;

private:
    MessageBoxes* previous_;
};

} // namespace kavro::ui
