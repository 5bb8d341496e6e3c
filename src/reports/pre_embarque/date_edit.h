#pragma once

#include <QDate>
#include <QLineEdit>
#include <QVariant>

namespace kavro::pre_embarque {

// A date field typed through a mask in the module's short date format, without
// a time part. It may be left empty (a null edit value). A text that is not a
// date when the focus leaves goes back to the last date the field held.
class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // The date shown; an invalid QDate when the field is empty or not a date.
    QDate Date() const;
    // An invalid date empties the field.
    void SetDate(const QDate& date);
    // The date as the field's value: a QDate, or a null QVariant when empty.
    QVariant EditValue() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString format_;
    QDate date_;
};

} // namespace kavro::pre_embarque
