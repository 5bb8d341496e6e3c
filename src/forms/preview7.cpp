#include "forms/preview7.h"

#include "controls/num_edit.h"
#include "forms/glyphs.h"
#include "forms/tool_divider.h"
#include "platform/report/report.h"
#include "platform/report/report_viewer.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include <stdexcept>

namespace kavro::forms {

QPointer<TCF_Preview7> CF_Preview7;

namespace {

using kavro::report::ZoomSetting;

const QColor kNavy(0x00, 0x00, 0x80);

QFont sansSerif(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void setTextColour(QWidget* w, QPalette::ColorRole role, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}

TSpeedButton* toolbarButton(QWidget* parent, const QString& name, int left, const QString& caption,
                            const QString& hint, const QIcon& icon)
{
    auto* b = new TSpeedButton(parent);
    b->setObjectName(name);
    b->setGeometry(left, 0, 65, 50);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFont(sansSerif(11, true));
    b->setIcon(icon);
    setTextColour(b, QPalette::ButtonText, kNavy);
    return b;
}

TSpeedButton* navButton(QWidget* parent, const QString& name, int left, const QString& hint, const QIcon& icon)
{
    auto* b = new TSpeedButton(parent);
    b->setObjectName(name);
    b->setGeometry(left, 20, 25, 25);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 15));
    return b;
}

QFrame* groupPanel(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    return panel;
}

QLabel* caption(QWidget* parent, const QString& name, const QString& text, QPoint at, const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    setTextColour(label, QPalette::WindowText, colour);
    return label;
}

struct ZoomItem {
    const char16_t* text;
    ZoomSetting setting;
    int percent;
};

constexpr ZoomItem kZoomItems[] = {
    {u"Largura da Página", ZoomSetting::PageWidth, 0},
    {u"Página Inteira", ZoomSetting::WholePage, 0},
    {u"Tamanho Normal", ZoomSetting::Percentage, 100},
    {u"10%", ZoomSetting::Percentage, 10},
    {u"25%", ZoomSetting::Percentage, 25},
    {u"50%", ZoomSetting::Percentage, 50},
    {u"75%", ZoomSetting::Percentage, 75},
    {u"100%", ZoomSetting::Percentage, 100},
    {u"150%", ZoomSetting::Percentage, 150},
};

QAction* menuItem(QMenu* menu, const QString& name, const QString& text, const QKeySequence& shortcut)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    return a;
}

} // namespace

TCF_Preview7::TCF_Preview7(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CF_Preview7"));
    kavro::ui::installFontSubstitutions();
    kavro::ui::installQtTranslations();
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(sansSerif(11, false));
    resize(941, 658);

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    {
        // The toolbar's border: its bottom edge only.
        auto* edge = new QFrame(ToolBar1);
        edge->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        auto* edgeLayout = new QVBoxLayout(ToolBar1);
        edgeLayout->setContentsMargins(0, 0, 0, 0);
        edgeLayout->addStretch(1);
        edgeLayout->addWidget(edge);
    }
    B_Sair = toolbarButton(ToolBar1, QStringLiteral("B_Sair"), 0, QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a janela"), DoorGlyph());
    B_Sair->setIconSize(QSize(14, 20));
    B_Imprime = toolbarButton(ToolBar1, QStringLiteral("B_Imprime"), 65, QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), PrinterGlyph());
    B_Imprime->setIconSize(QSize(16, 16));
    ToolButton7 = new TToolDivider(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setGeometry(130, 0, 8, 50);
    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(138, 0, 543, 50);

    Panel2 = groupPanel(Panel4, QStringLiteral("Panel2"), QRect(0, 0, 155, 49));
    Label2 = caption(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"), {53, 2}, kNavy);
    SpeedButton3 = navButton(Panel2, QStringLiteral("SpeedButton3"), 7, QStringLiteral("Primeira página"),
                             FirstPageGlyph());
    SpeedButton4 = navButton(Panel2, QStringLiteral("SpeedButton4"), 34, QStringLiteral("Página anterior"),
                             PriorPageGlyph());
    NumEdit1 = new kavro::controls::TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(61, 19, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->SetAlignment(kavro::controls::TAlignment::taCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetValue(1);
    NumEdit1->setFont(sansSerif(13, true));
    SpeedButton5 = navButton(Panel2, QStringLiteral("SpeedButton5"), 98, QStringLiteral("Próxima página"),
                             NextPageGlyph());
    SpeedButton6 = navButton(Panel2, QStringLiteral("SpeedButton6"), 125, QStringLiteral("Última página"),
                             LastPageGlyph());

    Panel3 = groupPanel(Panel4, QStringLiteral("Panel3"), QRect(158, 0, 138, 49));
    Label3 = caption(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"), {51, 3}, kNavy);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setGeometry(7, 21, 124, 22);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setEditable(false);
    for (const ZoomItem& item : kZoomItems)
        AdrockComboBox1->addItem(QString::fromUtf16(item.text));

    ppViewer1 = new kavro::report::ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setZoomSetting(ZoomSetting::PageWidth);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = caption(Panel1, QStringLiteral("L_Status"), QStringLiteral("..."), {11, 2}, Qt::black);
    L_Status->setFont(sansSerif(11, true));
    L_Status->adjustSize();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    setTabOrder(NumEdit1, AdrockComboBox1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = menuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    Irparapgina1 = menuItem(PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = menuItem(PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    Sair1 = menuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    // Attached to the window: the shortcuts act wherever the focus is inside it.
    addActions(PopupMenu1->actions());

    // Wiring of the design's events.
    using kavro::ui::guarded;
    B_Sair->OnClick = Bind(this, &TCF_Preview7::B_SairClick);
    B_Imprime->OnClick = Bind(this, &TCF_Preview7::B_ImprimeClick);
    SpeedButton3->OnClick = Bind(this, &TCF_Preview7::SpeedButton3Click);
    SpeedButton4->OnClick = Bind(this, &TCF_Preview7::SpeedButton4Click);
    SpeedButton5->OnClick = Bind(this, &TCF_Preview7::SpeedButton5Click);
    SpeedButton6->OnClick = Bind(this, &TCF_Preview7::SpeedButton6Click);
    NumEdit1->OnEnter = [this](kavro::controls::TNumEdit* s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](kavro::controls::TNumEdit* s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](kavro::controls::TNumEdit* s, int& key, Qt::KeyboardModifiers m) {
        NumEdit1KeyDown(s, key, m);
    };
    connect(ppViewer1, &kavro::report::ReportViewer::pageChanged, this,
            [this] { guarded(this, [this] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &kavro::report::ReportViewer::statusChanged, this,
            [this] { guarded(this, [this] { ppViewer1StatusChange(ppViewer1); }); });
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { guarded(this, [this] { AdrockComboBox1Change(AdrockComboBox1); }); });
    connect(Imprime1, &QAction::triggered, this, [this] { guarded(this, [this] { Imprime1Click(Imprime1); }); });
    connect(Irparapgina1, &QAction::triggered, this,
            [this] { guarded(this, [this] { Irparapgina1Click(Irparapgina1); }); });
    connect(Zoom1, &QAction::triggered, this, [this] { guarded(this, [this] { Zoom1Click(Zoom1); }); });
    connect(Sair1, &QAction::triggered, this, [this] { guarded(this, [this] { Sair1Click(Sair1); }); });

    // Printing waits for the whole report.
    connect(ppViewer1, &kavro::report::ReportViewer::generationStarted, this, [this] {
        B_Imprime->setEnabled(false);
        Imprime1->setEnabled(false);
    });
    connect(ppViewer1, &kavro::report::ReportViewer::generationFinished, this, [this] {
        B_Imprime->setEnabled(true);
        Imprime1->setEnabled(true);
    });
}

TCF_Preview7::~TCF_Preview7() = default;

void TCF_Preview7::Execute(kavro::report::Report& Report)
{
    ppViewer1->setReport(&Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    setModal(true);
    exec();
}

void TCF_Preview7::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
        kavro::ui::guarded(this, [this] { FormShow(this); });
        // The first tab stop takes the focus as the window opens.
        NumEdit1->setFocus(Qt::TabFocusReason);
    }
    QDialog::showEvent(event);
}

void TCF_Preview7::FormShow(QObject*)
{
    Executed = false;
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

void TCF_Preview7::NumEdit1Enter(QObject*)
{
    if (Executed || Generating())
        return;
    // Generating inside the focus change would keep the window from painting
    // until the last page: it starts once this event has been handled.
    generationQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { kavro::ui::guarded(this, [this] { GenerateReport(); }); }, Qt::QueuedConnection);
}

bool TCF_Preview7::Generating() const
{
    return generationQueued_ || ppViewer1->generating();
}

void TCF_Preview7::GenerateReport()
{
    generationQueued_ = false;
    if (Executed || !isVisible())
        return;
    kavro::report::Report* report = ppViewer1->report();
    if (!report) {
        Executed = true;
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    if (report->printToDevices())
        Executed = true;
}

void TCF_Preview7::closeEvent(QCloseEvent* event)
{
    ppViewer1->stopGeneration();
    QDialog::closeEvent(event);
}

void TCF_Preview7::NumEdit1Exit(QObject*)
{
    // The value goes through its shortest decimal text to an integer, so a
    // fraction or an oversized number (only reachable by pasting) is refused.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = locale.toString(NumEdit1->Value(), 'f', QLocale::FloatingPointShortest);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text).toStdString());
    ppViewer1->gotoPage(page);
}

void TCF_Preview7::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    kavro::report::ReportViewer& v = *ppViewer1;
    const int bottom = v.verticalRange() - v.clientHeight();
    const bool exactlyCtrl = (Shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
                             == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        if (v.verticalPosition() == 0) {
            v.priorPage();
            v.setVerticalPosition(v.verticalRange() - v.clientHeight());
        } else {
            v.setVerticalPosition(v.verticalPosition() - 10 * v.verticalIncrement());
        }
        break;
    case Qt::Key_PageDown:
        if (v.verticalPosition() == bottom) {
            v.nextPage();
            v.setVerticalPosition(0);
        } else {
            v.setVerticalPosition(v.verticalPosition() + 10 * v.verticalIncrement());
        }
        break;
    case Qt::Key_End:
        if (exactlyCtrl)
            v.lastPage();
        else
            v.setVerticalPosition(bottom);
        break;
    case Qt::Key_Home:
        if (exactlyCtrl)
            v.firstPage();
        else
            v.setVerticalPosition(0);
        break;
    case Qt::Key_Left: v.setHorizontalPosition(v.horizontalPosition() - v.horizontalIncrement()); break;
    case Qt::Key_Right: v.setHorizontalPosition(v.horizontalPosition() + v.horizontalIncrement()); break;
    case Qt::Key_Up: v.setVerticalPosition(v.verticalPosition() - v.verticalIncrement()); break;
    case Qt::Key_Down: v.setVerticalPosition(v.verticalPosition() + v.verticalIncrement()); break;
    default: break;
    }
}

void TCF_Preview7::ppViewer1PageChange(QObject*)
{
    NumEdit1->SetValue(ppViewer1->absolutePageNo());
}

void TCF_Preview7::ppViewer1StatusChange(QObject*)
{
    L_Status->setText(ppViewer1->status());
    L_Status->adjustSize();
}

void TCF_Preview7::AdrockComboBox1Change(QObject*)
{
    const QString text = AdrockComboBox1->currentText();
    for (const ZoomItem& item : kZoomItems) {
        if (text != QString::fromUtf16(item.text))
            continue;
        if (item.setting == ZoomSetting::Percentage)
            ppViewer1->setZoomPercentage(item.percent);
        else
            ppViewer1->setZoomSetting(item.setting);
        break;
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::SpeedButton3Click(QObject*) { ppViewer1->firstPage(); }
void TCF_Preview7::SpeedButton4Click(QObject*) { ppViewer1->priorPage(); }
void TCF_Preview7::SpeedButton5Click(QObject*) { ppViewer1->nextPage(); }
void TCF_Preview7::SpeedButton6Click(QObject*) { ppViewer1->lastPage(); }
void TCF_Preview7::B_ImprimeClick(QObject*) { ppViewer1->print(); }
void TCF_Preview7::B_SairClick(QObject*) { close(); }
void TCF_Preview7::Imprime1Click(QObject*) { B_Imprime->Click(); }
void TCF_Preview7::Irparapgina1Click(QObject*) { NumEdit1->setFocus(Qt::ShortcutFocusReason); }
void TCF_Preview7::Zoom1Click(QObject*) { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }
void TCF_Preview7::Sair1Click(QObject*) { B_Sair->Click(); }

void TCF_Preview7::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->exec(event->globalPos());
}

} // namespace kavro::forms
