/*
 * Implements the module's modal boxes twice: with QMessageBox, and as a recorder for tests.
 * messageBoxes() returns the replacement held in a file-level pointer, or else a static
 * QtMessageBoxes. RecordingMessageBoxes installs itself on construction and puts the previous
 * pointer back on destruction. The Qt boxes load Qt's Portuguese texts before each box and use
 * moduleTitle() for an empty title.
 */
#include "platform/ui/message_boxes.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kavro::ui {
namespace {

MessageBoxes* installed = nullptr;

QString titleOr(const QString& title)
{
    return title.isEmpty() ? moduleTitle() : title;
}

QMessageBox::StandardButton show(QMessageBox::Icon icon, QWidget* parent, const QString& text,
                                 const QString& title, QMessageBox::StandardButtons buttons)
{
    installQtTranslations(); // the standard buttons read in Portuguese
    QMessageBox box(icon, titleOr(title), text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QString moduleTitle()
{
    return QStringLiteral("KAVRO R213");
}

void QtMessageBoxes::information(QWidget* parent, const QString& text, const QString& title)
{
    show(QMessageBox::Information, parent, text, title, QMessageBox::Ok);
}

void QtMessageBoxes::warning(QWidget* parent, const QString& text, const QString& title)
{
    show(QMessageBox::Warning, parent, text, title, QMessageBox::Ok);
}

void QtMessageBoxes::error(QWidget* parent, const QString& text, const QString& title)
{
    show(QMessageBox::Critical, parent, text, title, QMessageBox::Ok);
}

bool QtMessageBoxes::question(QWidget* parent, const QString& text, const QString& title)
{
    return show(QMessageBox::Question, parent, text, title, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

int QtMessageBoxes::ask(QWidget* parent, const MessageRequest& request)
{
    // Indexed by MessageRequest::Kind, whose four values come in the same order.
    static constexpr QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                                  QMessageBox::Critical, QMessageBox::Question};
    installQtTranslations();
    QMessageBox box(icons[request.kind], titleOr(request.title), request.text, QMessageBox::NoButton, parent);
    const QStringList captions = request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
    QList<QPushButton*> buttons;
    // Every caption gets AcceptRole: the caller reads the answer as the button's index, not its
    // role.
    for (const QString& caption : captions)
        buttons.append(box.addButton(caption, QMessageBox::AcceptRole));
    // QList::value returns the fallback for an index out of range, so a bad default index becomes
    // the first button; there is always at least one.
    box.setDefaultButton(buttons.value(request.defaultButton, buttons.first()));
    // An escape index of -1 means the last button; e.g. with three captions it becomes 2.
    box.setEscapeButton(buttons.value(request.escapeButton < 0 ? buttons.size() - 1 : request.escapeButton,
                                      buttons.last()));
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    box.exec();
    // When no listed button was clicked, indexOf yields -1 and the last button's index is
    // returned.
    const auto pressed = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return pressed < 0 ? int(buttons.size()) - 1 : int(pressed);
}

MessageBoxes& messageBoxes()
{
    static QtMessageBoxes real;
    return installed ? *installed : real;
}

void setMessageBoxes(MessageBoxes* boxes)
{
    installed = boxes;
}

RecordingMessageBoxes::RecordingMessageBoxes() : previous_(installed)
{
    installed = this;
}

RecordingMessageBoxes::~RecordingMessageBoxes()
{
    // Restores only while still installed, so a replacement set in the meantime is not
    // overwritten.
    if (installed == this)
        installed = previous_;
}

void RecordingMessageBoxes::information(QWidget*, const QString& text, const QString& title)
{
    shown.append({ShownMessage::Information, text, title, {}, {}});
}

void RecordingMessageBoxes::warning(QWidget*, const QString& text, const QString& title)
{
    shown.append({ShownMessage::Warning, text, title, {}, {}});
}

void RecordingMessageBoxes::error(QWidget*, const QString& text, const QString& title)
{
    shown.append({ShownMessage::Error, text, title, {}, {}});
}

bool RecordingMessageBoxes::question(QWidget*, const QString& text, const QString& title)
{
    shown.append({ShownMessage::Question, text, title, {}, {}});
    return questionAnswer;
}

int RecordingMessageBoxes::ask(QWidget*, const MessageRequest& request)
{
    shown.append({ShownMessage::Kind(request.kind), request.text, request.title, request.details, request.buttons});
    // Answers are used up in order; e.g. answers {2} gives 2 for the first ask and the default
    // button for every later one.
    return answers.isEmpty() ? request.defaultButton : answers.takeFirst();
}

} // namespace kavro::ui
