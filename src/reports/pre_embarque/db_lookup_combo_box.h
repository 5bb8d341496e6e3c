#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QVariant>

namespace kavro::data {
class DataSource;
}

namespace kavro::pre_embarque {

// A drop-down list over a data source: shows the list field of each cached row
// and gives back the key field of the chosen one. It starts with no row chosen
// (a null key) and, like the platform's lookup box, offers no way back to that
// state once a row is chosen.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    void SetListSource(data::DataSource* source, const QString& keyField, const QString& listField);
    data::DataSource* ListSource() const { return source_; }
    QString KeyField() const { return keyField_; }
    QString ListField() const { return listField_; }

    // The key of the chosen row; a null QVariant when none is chosen.
    QVariant KeyValue() const;
    // Chooses the first row holding key; a key the list does not hold (or a
    // null one) leaves the box empty.
    void SetKeyValue(const QVariant& key);

protected:
    // Typed letters choose the first row whose list text starts with them
    // (letters typed in quick succession add up), also while no row is chosen.
    void keyPressEvent(QKeyEvent* event) override;
    // The focused box shows its chosen text highlighted inside a focus
    // rectangle, as the platform's drop-down list does, also when the focus
    // came with the window and not from the keyboard.
    void paintEvent(QPaintEvent* event) override;

private:
    void listReset();

    QString search_;
    QElapsedTimer searchTyped_;

    QPointer<data::DataSource> source_;
    QString keyField_;
    QString listField_;
    QVariant key_;
};

} // namespace kavro::pre_embarque
