#pragma once

#include <QList>
#include <QString>


class QWidget;

namespace kavro::ui {

// The modal message boxes of the module. Dialogs call messageBoxes(); tests
// install a replacement so no modal loop blocks them.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // A single OK button each; an empty title uses the application's title.
    virtual void information(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    virtual void warning(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    virtual void error(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    // Yes/No; true for Yes.
    virtual bool question(QWidget* parent, const QString& text, const QString& title = {}) = 0;
};

// QMessageBox, modal to the parent (or to the application when parent is null).
class QtMessageBoxes final : public MessageBoxes {
public:
    void information(QWidget* parent, const QString& text, const QString& title = {}) override;
    void warning(QWidget* parent, const QString& text, const QString& title = {}) override;
    void error(QWidget* parent, const QString& text, const QString& title = {}) override;
    bool question(QWidget* parent, const QString& text, const QString& title = {}) override;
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

    bool questionAnswer = true;
    QList<ShownMessage> shown;

private:
    MessageBoxes* previous_;
};

} // namespace kavro::ui
