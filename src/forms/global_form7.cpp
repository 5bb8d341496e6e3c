/*
 * Builds the suite's base dialog: a white toolbar strip with a lowered line beneath it, laid out
 * again on every resize, in a fixed-size window centred on the screen the first time it is shown.
 * The constructor installs the dialog as an application-wide event filter, so an Enter typed in
 * any focused widget of this window reaches FormKeyPress first. FormKeyPress moves focus to the
 * next child, or moves a table view to its next column. Enter and Escape that reach the window
 * itself are ignored. SetFlagField and SetFlagKey rewrite the provider flags of a ClientDataSet's
 * field definitions.
 */
#include "forms/global_form7.h"

#include "platform/ui/application.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTableView>

namespace kavro::forms {
namespace {

// Pixel layout: the toolbar panel is 37 high and its bevel fills the last 3 rows (34 to 36); the
// toolbar starts 5 below the panel's top and is 30 high, so it ends at row 34.
constexpr int kClientWidth = 615;
constexpr int kClientHeight = 335;
constexpr int kToolBarPanelHeight = 37;
constexpr int kBevelHeight = 3;
constexpr int kTopSpacerHeight = 5;
constexpr int kToolBarTop = 5;
constexpr int kToolBarHeight = 30;

// The separator line under the toolbar strip: a lowered line on the bottom edge.
class BottomLineBevel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The dark line goes on the second-to-last row and the light line on the last row, which
        // gives the lowered look; in the 3-pixel bevel these are rows 1 and 2.
        const int y = height() - 2;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, y, width() - 1, y);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, y + 1, width() - 1, y + 1);
    }
};

// Setting both Window and Button to white, with autofill on, makes the panel paint its own white
// background instead of the dialog's colour.
QWidget* whitePanel(QWidget* parent, const QString& name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Button, Qt::white);
    panel->setPalette(pal);
    return panel;
}

} // namespace

TCF_Global_Form7::TCF_Global_Form7(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CF_Global_Form7"));
    kavro::ui::installFontSubstitutions();
    kavro::ui::installQtTranslations();
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    // Only the separators get a geometry here; resizeEvent sizes the other panels to the window
    // width.
    Panel_ToolBar = whitePanel(this, QStringLiteral("Panel_ToolBar"));
    Bevel_Panel = new BottomLineBevel(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Panel_TopToolBar = whitePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    ToolBar1 = whitePanel(Panel_ToolBar, QStringLiteral("ToolBar1"));
    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setGeometry(0, 0, 4, 26);
    Panel_Separator_1 = whitePanel(ToolBar1, QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setGeometry(4, 0, 1, 26);

    // resizeEvent dereferences the panel pointers, so every panel must exist before any resize
    // event arrives.
    SetClientSize(kClientWidth, kClientHeight);
    // Key preview: the dialog sees each typed character before the focused control.
    qApp->installEventFilter(this);
}

TCF_Global_Form7::~TCF_Global_Form7() = default;

void TCF_Global_Form7::DoCreate()
{
    if (created_)
        return;
    // The flag is set before FormCreate runs, so a create event that calls DoCreate again does not
    // run twice.
    created_ = true;
    FormCreate(this);
}

void TCF_Global_Form7::FormCreate(QObject*) {}

void TCF_Global_Form7::SetClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TCF_Global_Form7::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    Panel_ToolBar->setGeometry(0, 0, w, kToolBarPanelHeight);
    Bevel_Panel->setGeometry(0, kToolBarPanelHeight - kBevelHeight, w, kBevelHeight);
    Panel_TopToolBar->setGeometry(0, 0, w, kTopSpacerHeight);
    ToolBar1->setGeometry(0, kToolBarTop, w, kToolBarHeight);
}

void TCF_Global_Form7::showEvent(QShowEvent* event)
{
    // Centring happens only on the first show; later shows keep whatever position the window has
    // by then.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            QRect frame = frameGeometry();
            frame.moveCenter(area.center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

bool TCF_Global_Form7::eventFilter(QObject* watched, QEvent* event)
{
    // A key event that nobody takes is sent on to each parent, and the application filter sees
    // every one of those sends. Checking for the focus widget handles each press once, and the
    // window check keeps out other windows.
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
        return QDialog::eventFilter(watched, event);
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != this)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only Enter is looked at; Ctrl+Enter types a line feed, not Enter.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QDialog::eventFilter(watched, event);
    // The handler may clear the character. The event is swallowed only when it does, as
    // FormKeyPress does after moving focus; otherwise the Enter goes on to the focused control.
    QChar ch(u'\r');
    kavro::ui::guarded(this, [&] { FormKeyPress(this, ch); });
    return ch.isNull();
}

void TCF_Global_Form7::FormKeyPress(QObject*, QChar& Key)
{
    if (Key != u'\r')
        return;
    QWidget* active = QApplication::focusWidget();
    if (auto* grid = qobject_cast<QTableView*>(active)) {
        const QAbstractItemModel* model = grid->model();
        if (!model)
            return;
        const QModelIndex current = grid->currentIndex();
        const int column = current.isValid() ? current.column() : 0;
        // The column wraps and the row stays the same: with 5 columns, column 2 goes to 3 and
        // column 4 goes to 0. With no current cell, row 0 and column 1 are chosen.
        const int next = column < model->columnCount() - 1 ? column + 1 : 0;
        grid->setCurrentIndex(model->index(current.isValid() ? current.row() : 0, next));
        return; // the Enter still reaches the grid
    }
    // Clearing the key makes eventFilter swallow the Enter, so the control that just lost focus
    // does not also act on it.
    Key = QChar();
    focusNextChild();
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent* event)
{
    // A dialog of the suite has no default or cancel button: Enter and Escape
    // that reach the window do nothing (QDialog would accept or reject).
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TCF_Global_Form7::SetFlagField(kavro::data::ClientDataSet& DataSet, const QStringList& Field,
                                    kavro::data::ProviderFlags Flags)
{
    for (const QString& name : Field) {
        kavro::data::FieldDef& def = DataSet.existingFieldDef(name);
        // The flags are assigned, not combined, so any flag a field had before is dropped.
        def.providerFlags = Flags;
        def.required = false;
    }
}

void TCF_Global_Form7::SetFlagKey(kavro::data::ClientDataSet& DataSet, const QStringList& Keys)
{
    using namespace kavro::data;
    // Returning early keeps an empty list from stripping pfInWhere from every field.
    if (Keys.isEmpty())
        return;
    for (const QString& name : DataSet.fieldNames()) {
        FieldDef& def = DataSet.fieldDef(name);
        // Names are matched exactly, case included; a listed field gets exactly the three key
        // flags, while any other field loses only pfInWhere and keeps its other flags.
        if (Keys.contains(def.name, Qt::CaseSensitive))
            def.providerFlags = ProviderFlags(pfInUpdate) | pfInWhere | pfInKey;
        else
            def.providerFlags &= ~ProviderFlags(pfInWhere);
    }
}

} // namespace kavro::forms
