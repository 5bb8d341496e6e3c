#include "platform/ui/message_boxes.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QMessageBox>

namespace kavro::ui {
namespace {

MessageBoxes* installed = nullptr;

QString titleOr(const QString& title)
{
    if (!title.isEmpty())
        return title;
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("KAVRO") : name;
}

QMessageBox::StandardButton show(QMessageBox::Icon icon, QWidget* parent, const QString& text,
                                 const QString& title, QMessageBox::StandardButtons buttons)
{
    installQtTranslations(); // the standard buttons read in Portuguese
    QMessageBox box(icon, titleOr(title), text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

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
    if (installed == this)
        installed = previous_;
}

void RecordingMessageBoxes::information(QWidget*, const QString& text, const QString& title)
{
    shown.append({ShownMessage::Information, text, title});
}

void RecordingMessageBoxes::warning(QWidget*, const QString& text, const QString& title)
{
    shown.append({ShownMessage::Warning, text, title});
}

void RecordingMessageBoxes::error(QWidget*, const QString& text, const QString& title)
{
    shown.append({ShownMessage::Error, text, title});
}

bool RecordingMessageBoxes::question(QWidget*, const QString& text, const QString& title)
{
    shown.append({ShownMessage::Question, text, title});
    return questionAnswer;
}

} // namespace kavro::ui
