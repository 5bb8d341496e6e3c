/*
 * Binds a QComboBox to a data source that is also its model, and remembers the chosen row as a key
 * in key_. The activated handler and SetKeyValue set key_. On each model reset, listReset shows
 * the list field's column and selects the row holding key_ again. KeyValue reads the current row's
 * key instead. Key presses run a prefix search on the list column, and paintEvent highlights the
 * focused box while it is closed.
 */
#include "reports/pre_embarque/db_lookup_combo_box.h"

#include "platform/data/data_source.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace kavro::pre_embarque {

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // The chosen row is remembered by key, so a reloaded list keeps the choice.
    connect(this, &QComboBox::activated, this, [this](int row) {
        key_ = source_ ? source_->keyAt(row, keyField_) : QVariant();
    });
}

void TDBLookupComboBox::SetListSource(data::DataSource* source, const QString& keyField, const QString& listField)
{
    // Every signal from the old source to this box is cut, so a reset of the old list no longer
    // calls listReset.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    keyField_ = keyField;
    listField_ = listField;
    if (source) {
        setModel(source);
        connect(source, &QAbstractItemModel::modelReset, this, &TDBLookupComboBox::listReset);
    }
    listReset();
}

QVariant TDBLookupComboBox::KeyValue() const
{
    if (!source_ || currentIndex() < 0)
        return {};
    return source_->keyAt(currentIndex(), keyField_);
}

void TDBLookupComboBox::SetKeyValue(const QVariant& key)
{
    key_ = key;
    setCurrentIndex(source_ && !key.isNull() ? source_->rowOfKey(keyField_, key) : -1);
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (!source_ || typed.isEmpty() || !typed.at(0).isPrint()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // QComboBox searches from column 0 while no row is chosen, which is not
    // the list column here.
    if (searchTyped_.isValid() && searchTyped_.elapsed() < QApplication::keyboardInputInterval())
        search_ += typed;
    else
        search_ = typed;
    // The timer restarts on each key, so the interval counts from the last keystroke: 'a' then 'b'
    // within it searches "ab", but after a pause only "b".
    searchTyped_.start();
    const QModelIndexList hits = source_->match(source_->index(0, modelColumn()), Qt::DisplayRole, search_, 1,
                                                Qt::MatchStartsWith | Qt::MatchWrap);
    // With no match the key is swallowed and the current row stays.
    if (hits.isEmpty())
        return;
    const int row = hits.first().row();
    if (row != currentIndex()) {
        setCurrentIndex(row);
        // setCurrentIndex does not emit activated, so it is emitted here and the constructor's
        // handler stores the new key.
        emit activated(row);
    }
}

void TDBLookupComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    // While the popup is open the list's own selection is the only highlight.
    const bool marked = hasFocus() && !view()->isVisible();
    if (marked) {
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this)
                                .adjusted(1, 1, -1, -1);
        painter.fillRect(field, palette().brush(QPalette::Highlight));
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = field;
        focus.backgroundColor = palette().color(QPalette::Highlight);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        // The label is drawn after these changes, so its text takes the highlighted text colour in
        // whichever role the style uses.
        opt.palette.setBrush(QPalette::ButtonText, palette().brush(QPalette::HighlightedText));
        opt.palette.setBrush(QPalette::Text, palette().brush(QPalette::HighlightedText));
        opt.palette.setBrush(QPalette::WindowText, palette().brush(QPalette::HighlightedText));
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void TDBLookupComboBox::listReset()
{
    if (!source_)
        return;
    const int column = source_->columnOf(listField_);
    if (column >= 0)
        setModelColumn(column);
    // If the reloaded list lacks key_, the box is left empty, but key_ is kept for a later reset.
    setCurrentIndex(key_.isNull() ? -1 : source_->rowOfKey(keyField_, key_));
}

} // namespace kavro::pre_embarque
