/*
 * Implements a modal report preview window: a toolbar with exit, print, page navigation, zoom,
 * text search and extra buttons, an index tree beside a ReportViewer, and a status line. Execute
 * hands a report to the viewer and runs the dialog. Generation is queued once the page field is
 * entered, print and save stay disabled until it finishes, and a close during generation is held
 * back until the viewer stops. Search hits and index items are cached per viewer document and page
 * count, and are extended as pages are added or the shown page changes. Toolbar buttons after the
 * search are placed by LayoutToolbar on each toolbar resize, and those that do not fit are offered
 * through the "»" menu.
 */
#include "forms/preview7.h"

#include "controls/num_edit.h"
#include "forms/glyphs.h"
#include "forms/tool_divider.h"
#include "platform/report/document.h"
#include "platform/report/file_name.h"
#include "platform/report/pdf_device.h"
#include "platform/report/report.h"
#include "platform/report_ui/report_viewer.h"
#include "platform/report/text_search.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <stdexcept>

namespace kavro::forms {

// Global guarded pointer to the form; QPointer becomes null once the form object is destroyed, so
// holders must test it before use.
QPointer<TCF_Preview7> CF_Preview7;

namespace {

using kavro::report::ZoomSetting;

// Caption colour of the toolbar buttons and of the group labels.
const QColor kNavy(0x00, 0x00, 0x80);

// The size is given in pixels, so the text keeps to the fixed pixel geometries used for every
// toolbar child below.
QFont sansSerif(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Copies the widget's palette, changes the one role and writes it back, so the other roles keep
// what the widget already had.
void setTextColour(QWidget* w, QPalette::ColorRole role, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}

// A 65 x 50 captioned button along the toolbar's top edge at the given x; callers set the icon
// size themselves because the glyphs differ in size.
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

// Icon-only 25 x 25 button at y = 20, below the group caption placed near y = 2.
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

// Sunken one-pixel frame that holds one captioned group of toolbar controls.
QFrame* groupPanel(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    return panel;
}

// Only a position is given; adjustSize makes the label as large as its text.
QLabel* caption(QWidget* parent, const QString& name, const QString& text, QPoint at, const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    setTextColour(label, QPalette::WindowText, colour);
    return label;
}

// One zoom choice; percent is read only when setting is Percentage. AdrockComboBox1Change finds
// the choice by comparing the combo's text with the item's text.
struct ZoomItem {
    const char16_t* text;
    ZoomSetting setting;
    int percent;
};

// The order here is the combo's order. Index 0 (page width) is what FormShow selects and matches
// the viewer's starting setting. "Tamanho Normal" and "100%" both give 100 percent.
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

// Appends the action at the end of the menu.
QAction* menuItem(QMenu* menu, const QString& name, const QString& text, const QKeySequence& shortcut)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    return a;
}

// An item placed before another one of the menu.
QAction* menuItemBefore(QMenu* menu, QAction* before, const QString& name, const QString& text,
                        const QKeySequence& shortcut)
{
    auto* a = new QAction(text, menu);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    // Inserting before an existing separator lets later items join a group that was built earlier.
    menu->insertAction(before, a);
    return a;
}

} // namespace

// The toolbar's children get fixed pixel geometries. Only the toolbar, the splitter and the status
// strip sit in the dialog's vertical layout. Event wiring comes after every widget exists.
TCF_Preview7::TCF_Preview7(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CF_Preview7"));
    kavro::ui::installFontSubstitutions();
    kavro::ui::installQtTranslations();
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(sansSerif(11, false));
    // Size used only when the window is not maximized; showEvent centres this frame on the screen.
    resize(941, 658);

    // Fixed 55 px height: the 50 px buttons fit above the sunken line drawn at the bottom.
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    {
        // The toolbar's border: its bottom edge only.
        auto* edge = new QFrame(ToolBar1);
        edge->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        // This layout holds only the edge line, pushed to the bottom by the stretch; the buttons
        // and panels are placed by geometry and are not in it.
        auto* edgeLayout = new QVBoxLayout(ToolBar1);
        edgeLayout->setContentsMargins(0, 0, 0, 0);
        edgeLayout->addStretch(1);
        edgeLayout->addWidget(edge);
    }
    B_Sair = toolbarButton(ToolBar1, QStringLiteral("B_Sair"), 0, QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a janela"), DoorGlyph());
    // Matches the door glyph's 14 x 20 size.
    B_Sair->setIconSize(QSize(14, 20));
    B_Imprime = toolbarButton(ToolBar1, QStringLiteral("B_Imprime"), 65, QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), PrinterGlyph());
    B_Imprime->setIconSize(QSize(16, 16));
    // Eight-pixel divider at x = 130, right after the two 65 px buttons.
    ToolButton7 = new TToolDivider(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setGeometry(130, 0, 8, 50);
    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // The design leaves Panel4 wider than its two groups; the search follows
    // them without a gap.
    Panel4->setGeometry(138, 0, 296, 50);

    // Panel4 runs from x = 138 to 434, where ToolButton8 starts; Panel5 then starts at 442 = 434 +
    // 8.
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
    // Zero decimals and a start value of 1: the field shows the 1-based page number.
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
    // Filled in table order, so each combo index equals its kZoomItems index.
    for (const ZoomItem& item : kZoomItems)
        AdrockComboBox1->addItem(QString::fromUtf16(item.text));

    // Search: a group of its own after zoom, with its field, previous and
    // next, and where it stands ("n de m").
    ToolButton8 = new TToolDivider(ToolBar1);
    ToolButton8->setObjectName(QStringLiteral("ToolButton8"));
    ToolButton8->setGeometry(434, 0, 8, 50);
    Panel5 = groupPanel(ToolBar1, QStringLiteral("Panel5"), QRect(442, 0, 270, 49));
    Label4 = caption(Panel5, QStringLiteral("Label4"), QStringLiteral("Pesquisa"), {110, 2}, kNavy);
    E_Pesquisa = new QLineEdit(Panel5);
    E_Pesquisa->setObjectName(QStringLiteral("E_Pesquisa"));
    // The filter takes Esc in this field before the window's Esc shortcut can act; see
    // eventFilter.
    E_Pesquisa->installEventFilter(this);
    E_Pesquisa->setGeometry(7, 21, 118, 22);
    E_Pesquisa->setToolTip(QStringLiteral("Texto a pesquisar nas páginas (Ctrl+F); Enter ou F3: próxima página com o texto"));
    SpeedButton7 = navButton(Panel5, QStringLiteral("SpeedButton7"), 128,
                             QStringLiteral("Página anterior com o texto (Shift+F3)"), PriorPageGlyph());
    SpeedButton8 = navButton(Panel5, QStringLiteral("SpeedButton8"), 155,
                             QStringLiteral("Próxima página com o texto (F3)"), NextPageGlyph());
    L_Pesquisa = new QLabel(Panel5);
    L_Pesquisa->setObjectName(QStringLiteral("L_Pesquisa"));
    // Shows the search position as "n de m", or "Não encontrado".
    L_Pesquisa->setGeometry(184, 25, 82, 16);

    // The buttons after the search flow left to right from its end; those
    // the window is too narrow for are reached through "»" at the right.
    B_Mais = new QToolButton(ToolBar1);
    B_Mais->setObjectName(QStringLiteral("B_Mais"));
    B_Mais->setText(QStringLiteral("»"));
    B_Mais->setToolTip(QStringLiteral("Mais botões"));
    B_Mais->setFont(sansSerif(16, true));
    B_Mais->setAutoRaise(true);
    B_Mais->setPopupMode(QToolButton::InstantPopup);
    B_Mais->setFocusPolicy(Qt::NoFocus);
    M_Mais = new QMenu(B_Mais);
    M_Mais->setObjectName(QStringLiteral("M_Mais"));
    B_Mais->setMenu(M_Mais);
    // The menu is rebuilt on each opening, so its items reflect which buttons are hidden and their
    // enabled and checked states at that moment.
    connect(M_Mais, &QMenu::aboutToShow, this, [this] { FillOverflowMenu(); });
    B_Mais->hide();
    // Resize events of the toolbar reach eventFilter, which lays the trailing buttons out again.
    ToolBar1->installEventFilter(this);

    // Trailing buttons are created through NewToolbarButton, which records them in toolbarButtons_
    // so LayoutToolbar positions them.
    B_SalvaPDF = NewToolbarButton(QStringLiteral("B_SalvaPDF"), QStringLiteral("Salva &PDF"),
                                  QStringLiteral("Salvar o relatório em PDF"), PdfGlyph());
    B_Indice = NewToolbarButton(QStringLiteral("B_Indice"), QStringLiteral("Í&ndice"),
                                QStringLiteral("Mostrar ou ocultar o índice do relatório"), IndexGlyph());
    // Its checked state is kept equal to the index's visibility by SetIndiceVisible.
    B_Indice->setCheckable(true);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // Two columns: the title column stretches, and the page column is fixed to the width of its
    // header text plus 16 px.
    TV_Indice = new QTreeWidget(Splitter1);
    TV_Indice->setObjectName(QStringLiteral("TV_Indice"));
    TV_Indice->setColumnCount(2);
    TV_Indice->setHeaderLabels({QStringLiteral("Índice"), QStringLiteral("Página")});
    TV_Indice->setRootIsDecorated(false);
    TV_Indice->setUniformRowHeights(true);
    TV_Indice->setAllColumnsShowFocus(true);
    TV_Indice->header()->setStretchLastSection(false);
    TV_Indice->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    TV_Indice->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    TV_Indice->header()->resizeSection(1, TV_Indice->fontMetrics().horizontalAdvance(QStringLiteral("Página")) + 16);
    // Hidden until SyncIndice finds more than one top-level entry or the user toggles it.
    TV_Indice->hide();

    ppViewer1 = new kavro::report::ReportViewer(Splitter1);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // The viewer takes no focus: keys stay in NumEdit1, whose KeyDown handler scrolls and pages
    // the viewer.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setDeadSpace(30);
    // Same as combo index 0, which FormShow selects without emitting signals.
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
    Splitter1->addWidget(TV_Indice);
    Splitter1->addWidget(ppViewer1);
    // Extra width goes to the viewer; the index keeps its width. 300 / 900 is only the starting
    // split.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({300, 900});
    layout->addWidget(Splitter1, 1);
    layout->addWidget(Panel1);

    // Tab moves page field → zoom → search → index.
    setTabOrder(NumEdit1, AdrockComboBox1);
    setTabOrder(AdrockComboBox1, E_Pesquisa);
    setTabOrder(E_Pesquisa, TV_Indice);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = menuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    // N1 and N3 are kept as anchors for the items inserted before them further down.
    N1 = PopupMenu1->addSeparator();
    Irparapgina1 = menuItem(PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = menuItem(PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    // Esc closes the window except in the search field, where eventFilter takes it first.
    Sair1 = menuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    // Before N1, so "Salva PDF" follows "Imprime". The final order is Imprime, Salva PDF,
    // separator, Ir para página, Zoom, Pesquisa, Próxima, Anterior, Índice, separator, Sair.
    SalvaPDF1 = menuItemBefore(PopupMenu1, N1, QStringLiteral("SalvaPDF1"), QStringLiteral("Salva PDF ..."),
                               QKeySequence(Qt::CTRL | Qt::Key_S));
    Pesquisa1 = menuItemBefore(PopupMenu1, N3, QStringLiteral("Pesquisa1"), QStringLiteral("Pesquisa ..."),
                               QKeySequence(Qt::CTRL | Qt::Key_F));
    ProximaOcorrencia1 = menuItemBefore(PopupMenu1, N3, QStringLiteral("ProximaOcorrencia1"),
                                        QStringLiteral("Próxima página com o texto"), QKeySequence(Qt::Key_F3));
    OcorrenciaAnterior1 = menuItemBefore(PopupMenu1, N3, QStringLiteral("OcorrenciaAnterior1"),
                                         QStringLiteral("Página anterior com o texto"),
                                         QKeySequence(Qt::SHIFT | Qt::Key_F3));
    Indice1 = menuItemBefore(PopupMenu1, N3, QStringLiteral("Indice1"), QStringLiteral("Índice"),
                             QKeySequence(Qt::CTRL | Qt::Key_I));
    Indice1->setCheckable(true);
    // Attached to the window: the shortcuts act wherever the focus is inside it.
    addActions(PopupMenu1->actions());

    // Wiring of the design's events.
    using kavro::ui::guarded;
    // guarded wraps the signal handlers so an exception they throw ends up in the error box, as
    // the comment on generationFailed below says.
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
    // pageChanged is also connected further down for the index. Qt calls slots in connection
    // order, so the page field is updated first.
    connect(ppViewer1, &kavro::report::ReportViewer::pageChanged, this,
            [this] { guarded(this, [this] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &kavro::report::ReportViewer::statusChanged, this,
            [this] { guarded(this, [this] { ppViewer1StatusChange(ppViewer1); }); });
    // activated fires only on a user's choice, not on setCurrentIndex; FormShow also blocks the
    // combo's signals while it resets the zoom.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { guarded(this, [this] { AdrockComboBox1Change(AdrockComboBox1); }); });
    connect(Imprime1, &QAction::triggered, this, [this] { guarded(this, [this] { Imprime1Click(Imprime1); }); });
    connect(Irparapgina1, &QAction::triggered, this,
            [this] { guarded(this, [this] { Irparapgina1Click(Irparapgina1); }); });
    connect(Zoom1, &QAction::triggered, this, [this] { guarded(this, [this] { Zoom1Click(Zoom1); }); });
    connect(Sair1, &QAction::triggered, this, [this] { guarded(this, [this] { Sair1Click(Sair1); }); });

    // Printing and saving wait for the whole report.
    connect(ppViewer1, &kavro::report::ReportViewer::generationStarted, this, [this] { SetOutputEnabled(false); });
    // complete is false when generation was stopped; GenerationEnded keeps that in Executed.
    connect(ppViewer1, &kavro::report::ReportViewer::generationFinished, this,
            [this](bool complete) { GenerationEnded(complete); });
    // An error of the layout (a query's, a band handler's) is shown as any
    // error of an action is: its message in the error box.
    connect(ppViewer1, &kavro::report::ReportViewer::generationFailed, this,
            [this](const std::exception_ptr& error) { guarded(this, [&error] { std::rethrow_exception(error); }); });

    B_SalvaPDF->OnClick = Bind(this, &TCF_Preview7::B_SalvaPDFClick);
    B_Indice->OnClick = Bind(this, &TCF_Preview7::B_IndiceClick);
    SpeedButton7->OnClick = Bind(this, &TCF_Preview7::SpeedButton7Click);
    SpeedButton8->OnClick = Bind(this, &TCF_Preview7::SpeedButton8Click);
    connect(E_Pesquisa, &QLineEdit::returnPressed, this,
            [this] { guarded(this, [this] { E_PesquisaEnter(E_Pesquisa); }); });
    // Only an emptied field resets the search state and marks; other edits wait for Enter or F3.
    // Clearing searchedText_ makes the next search count as a new text.
    connect(E_Pesquisa, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.trimmed().isEmpty()) {
            searchedText_.clear();
            ppViewer1->setHighlightText({});
            L_Pesquisa->clear();
        }
    });
    // Moving the current item, by keys or by a click, opens its page.
    connect(TV_Indice, &QTreeWidget::currentItemChanged, this,
            [this] { guarded(this, [this] { TV_IndiceClick(TV_Indice); }); });
    // Clicking the item that is already current changes nothing, so currentItemChanged does not
    // fire; itemClicked lets that click jump back to the entry's page.
    connect(TV_Indice, &QTreeWidget::itemClicked, this,
            [this] { guarded(this, [this] { TV_IndiceClick(TV_Indice); }); });
    connect(SalvaPDF1, &QAction::triggered, this, [this] { guarded(this, [this] { SalvaPDF1Click(SalvaPDF1); }); });
    connect(Pesquisa1, &QAction::triggered, this, [this] { guarded(this, [this] { Pesquisa1Click(Pesquisa1); }); });
    connect(ProximaOcorrencia1, &QAction::triggered, this,
            [this] { guarded(this, [this] { ProximaOcorrencia1Click(ProximaOcorrencia1); }); });
    connect(OcorrenciaAnterior1, &QAction::triggered, this,
            [this] { guarded(this, [this] { OcorrenciaAnterior1Click(OcorrenciaAnterior1); }); });
    connect(Indice1, &QAction::triggered, this, [this] { guarded(this, [this] { Indice1Click(Indice1); }); });
    // The index grows with the pages and follows the page shown.
    connect(ppViewer1, &kavro::report::ReportViewer::pagesAdded, this,
            [this] { guarded(this, [this] { SyncIndice(); }); });
    // Runs after the page-number update connected above; SyncIndice adds any entries of newly
    // shown pages before FollowPage picks the current entry.
    connect(ppViewer1, &kavro::report::ReportViewer::pageChanged, this, [this] {
        guarded(this, [this] {
            SyncIndice();
            FollowPage();
        });
    });
    // B_SalvaPDFClick asks for the PDF file name through this object.
    SaveDialogs = std::make_shared<StandardSavePdfDialog>();
}

TCF_Preview7::~TCF_Preview7() = default;

// The viewer is given the report's address; the report must stay alive while exec runs. Generation
// does not start here but after the window is shown and the page field is entered.
void TCF_Preview7::Execute(kavro::report::Report& Report)
{
    ppViewer1->setReport(&Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    setModal(true);
    exec();
}

void TCF_Preview7::showEvent(QShowEvent* event)
{
    // Only shows the program asked for. A window-system show, such as a restore from minimized,
    // skips the centring, the reset and the refocus.
    if (!event->spontaneous()) {
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
        // The frame is centred first so the reset runs on a placed window; focusing NumEdit1 right
        // after fires its OnEnter, which queues generation.
        kavro::ui::guarded(this, [this] { FormShow(this); });
        // The first tab stop takes the focus as the window opens.
        NumEdit1->setFocus(Qt::TabFocusReason);
    }
    QDialog::showEvent(event);
}

void TCF_Preview7::FormShow(QObject*)
{
    // Cleared on each show, so a window shown again generates its report once more.
    Executed = false;
    // Blocks the combo's signals so the reset does not reach AdrockComboBox1Change and move the
    // focus.
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

void TCF_Preview7::NumEdit1Enter(QObject*)
{
    // Each later entry into the page field does nothing once a report is complete or while one is
    // queued or generating.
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
    // Includes the queued flag, so entries into the field before the queued call runs do not queue
    // a second generation.
    return generationQueued_ || ppViewer1->generating();
}

void TCF_Preview7::GenerateReport()
{
    // Cleared first, so every return below leaves the form able to queue again.
    generationQueued_ = false;
    // The window may have closed before the queued call ran.
    if (Executed || !isVisible())
        return;
    // With no report, Executed is set so later entries into the field do not retry.
    if (!ppViewer1->report()) {
        Executed = true;
        return;
    }
    // When generate refuses, no wait cursor is set, so GenerationEnded has nothing to restore.
    if (!ppViewer1->generate())
        return;
    // waitCursor_ pairs this override with the one restore in GenerationEnded.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
}

void TCF_Preview7::GenerationEnded(bool complete)
{
    if (waitCursor_) {
        QGuiApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
    // A stopped run leaves Executed false, so the next entry into the page field starts a fresh
    // generation.
    Executed = complete;
    SetOutputEnabled(true);
    // Set by done during generation: the close it asked for is finished here with the result it
    // carried.
    if (closeAfterStop_) {
        const int result = *closeAfterStop_;
        closeAfterStop_.reset();
        QDialog::done(result);
        return;
    }
    kavro::ui::guarded(this, [this] { SyncIndice(); });
}

void TCF_Preview7::done(int result)
{
    // A close during generation is deferred: the result is stored and generation stopped, and
    // GenerationEnded calls QDialog::done with it.
    if (ppViewer1->generating()) {
        closeAfterStop_ = result;
        ppViewer1->stopGeneration();
        return;
    }
    QDialog::done(result);
}

void TCF_Preview7::closeEvent(QCloseEvent* event)
{
    // Stops generation before the base handler runs, so the close does not wait on the viewer.
    ppViewer1->stopGeneration();
    if (sheetJob_)
        sheetJob_->stop(); // a sheet not finished is not left behind
    QDialog::closeEvent(event);
}

void TCF_Preview7::NumEdit1Exit(QObject*)
{
    // The value goes through its shortest decimal text to an integer, so a
    // fraction or an oversized number (only reachable by pasting) is refused.
    QLocale locale;
    // Without group separators, 1234 gives "1234" instead of a grouped text that toInt would
    // refuse.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Examples: 12 gives "12" and page 12; 12.5 gives a fractional text that fails; 3000000000
    // gives a text that overflows int and fails.
    const QString text = locale.toString(NumEdit1->Value(), 'f', QLocale::FloatingPointShortest);
    bool ok = false;
    // QString::toInt reads C-locale digits with no separators, so any fraction or group mark makes
    // ok false.
    const int page = text.toInt(&ok);
    if (!ok) {
        // The message names the page field: the clerk goes on there.
        NumEdit1->setFocus(Qt::OtherFocusReason);
        throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text).toStdString());
    }
    // gotoPage takes the 1-based number shown in the field.
    ppViewer1->gotoPage(page);
}

void TCF_Preview7::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    kavro::report::ReportViewer& v = *ppViewer1;
    // Scroll position at the bottom of the page; with a range of 1200 and a client height of 800
    // it is 400.
    const int bottom = v.verticalRange() - v.clientHeight();
    // Ctrl alone, with Shift and Alt both absent; other modifier bits are masked out and do not
    // matter.
    const bool exactlyCtrl = (Shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
                             == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        // Page Up at the top goes to the previous page's bottom; elsewhere it scrolls ten
        // increments up.
        if (v.verticalPosition() == 0) {
            v.priorPage();
            // The range is read again after priorPage: bottom was computed for the page that was
            // shown before.
            v.setVerticalPosition(v.verticalRange() - v.clientHeight());
        } else {
            v.setVerticalPosition(v.verticalPosition() - 10 * v.verticalIncrement());
        }
        break;
    case Qt::Key_PageDown:
        // Page Down at the bottom goes to the top of the next page; elsewhere it scrolls ten
        // increments down.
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
    // Keeps the field on the viewer's 1-based page number.
    NumEdit1->SetValue(ppViewer1->absolutePageNo());
}

void TCF_Preview7::ppViewer1StatusChange(QObject*)
{
    L_Status->setText(ppViewer1->status());
    L_Status->adjustSize();
}

void TCF_Preview7::AdrockComboBox1Change(QObject*)
{
    // The choice is found by its text; the first match wins, so "Tamanho Normal" and "100%" both
    // set 100 percent.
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
    // Focus goes back to the page field, so the arrow and page keys scroll the viewer again.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::SpeedButton3Click(QObject*) { ppViewer1->firstPage(); }
void TCF_Preview7::SpeedButton4Click(QObject*) { ppViewer1->priorPage(); }
void TCF_Preview7::SpeedButton5Click(QObject*) { ppViewer1->nextPage(); }
void TCF_Preview7::SpeedButton6Click(QObject*) { ppViewer1->lastPage(); }
void TCF_Preview7::B_ImprimeClick(QObject*) { ppViewer1->print(); }
void TCF_Preview7::B_SairClick(QObject*) { close(); }
// The menu items go through the buttons' Click, so menu and button share one handler.
void TCF_Preview7::Imprime1Click(QObject*) { B_Imprime->Click(); }
void TCF_Preview7::Irparapgina1Click(QObject*) { NumEdit1->setFocus(Qt::ShortcutFocusReason); }
void TCF_Preview7::Zoom1Click(QObject*) { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }
void TCF_Preview7::Sair1Click(QObject*) { B_Sair->Click(); }

void TCF_Preview7::SetOutputEnabled(bool enabled)
{
    // Print and PDF, as buttons and as menu items, change together.
    B_Imprime->setEnabled(enabled);
    Imprime1->setEnabled(enabled);
    B_SalvaPDF->setEnabled(enabled);
    SalvaPDF1->setEnabled(enabled);
    // The sheet button is used only when it exists, and stays disabled while a sheet is still
    // being saved.
    if (B_SalvaPlanilha) {
        B_SalvaPlanilha->setEnabled(enabled && !SavingSheet());
        SalvaPlanilha1->setEnabled(enabled && !SavingSheet());
    }
}

void TCF_Preview7::B_SalvaPDFClick(QObject*)
{
    const std::shared_ptr<kavro::report::Document> doc = ppViewer1->document();
    // Saves only a finished document with pages, and not while the viewer is generating.
    if (!doc || doc->pageCount() == 0 || !doc->finished() || ppViewer1->generating())
        return;
    const QString suggested = kavro::report::suggestedPdfPath(doc->documentName());
    const QString path = withPdfSuffix(SaveDialogs->askFileName(this, suggested));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The scope guard restores the cursor on every way out, a thrown exception included.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The same pages the screen shows, written as the export writes them.
    QElapsedTimer shown;
    shown.start();
    kavro::report::writePdf(*doc, path, [this, &shown](int done, int total) {
        // The status is updated at most every 100 ms. repaint draws at once because the write does
        // not return to the event loop until it ends.
        if (shown.elapsed() >= 100) {
            L_Status->setText(QStringLiteral("Gravando o PDF: página %1 de %2 ...").arg(done).arg(total));
            L_Status->adjustSize();
            L_Status->repaint();
            shown.restart();
        }
        return true;
    });
    L_Status->setText(QStringLiteral("Relatório salvo em %1").arg(QDir::toNativeSeparators(path)));
    L_Status->adjustSize();
}

void TCF_Preview7::SalvaPDF1Click(QObject*) { B_SalvaPDF->Click(); }

void TCF_Preview7::Pesquisa1Click(QObject*)
{
    // selectAll lets typing replace the previous search text.
    E_Pesquisa->setFocus(Qt::ShortcutFocusReason);
    E_Pesquisa->selectAll();
}

void TCF_Preview7::E_PesquisaEnter(QObject*) { Search(true); }
void TCF_Preview7::SpeedButton7Click(QObject*) { Search(false); }
void TCF_Preview7::SpeedButton8Click(QObject*) { Search(true); }
void TCF_Preview7::ProximaOcorrencia1Click(QObject*) { Search(true); }
void TCF_Preview7::OcorrenciaAnterior1Click(QObject*) { Search(false); }

void TCF_Preview7::Search(bool forward)
{
    // Blank text or no document only moves the focus to the search field.
    const QString text = E_Pesquisa->text().trimmed();
    const std::shared_ptr<kavro::report::Document> doc = ppViewer1->document();
    if (text.isEmpty() || !doc) {
        Pesquisa1Click(E_Pesquisa);
        return;
    }
    // The searcher is rebuilt for a new document, and clearing searchedText_ makes the text count
    // as new.
    if (!search_ || search_->document() != doc) {
        search_ = std::make_unique<kavro::report::TextSearch>(doc);
        searchedText_.clear();
    }
    // A new text starts at the page shown; the same text goes on from it.
    const bool newText = text != searchedText_;
    // Hits are recomputed when the text changes or the viewer has more pages. They are zero-based
    // page indices kept in ascending order, which the bound searches require, and they are cut at
    // the page count.
    const int pages = ppViewer1->pageCount();
    if (newText || pages != searchedPages_) {
        hitPages_ = search_->pagesContaining(text);
        // Pages still being laid out are not shown yet.
        hitPages_.erase(std::lower_bound(hitPages_.begin(), hitPages_.end(), pages), hitPages_.end());
        searchedText_ = text;
        searchedPages_ = pages;
    }
    // Highlighted even when no page has the text.
    ppViewer1->setHighlightText(text);
    if (hitPages_.empty()) {
        L_Pesquisa->setText(QStringLiteral("Não encontrado"));
        return;
    }
    // Example with hits {2, 5, 9} and page 6 shown (index 5): a new text forward finds index 5
    // itself, "2 de 3"; the same text forward finds 9, "3 de 3"; forward again wraps to 2.
    // Backward from index 5 gives 2; backward from index 2 wraps to 9.
    const int current = ppViewer1->absolutePageNo() - 1;
    std::vector<int>::const_iterator hit;
    if (forward) {
        // A new text may stop on the page shown; a repeated one must move past it.
        hit = newText ? std::lower_bound(hitPages_.cbegin(), hitPages_.cend(), current)
                      : std::upper_bound(hitPages_.cbegin(), hitPages_.cend(), current);
        if (hit == hitPages_.cend())
            hit = hitPages_.cbegin(); // from the last page on to the first
    } else {
        hit = std::lower_bound(hitPages_.cbegin(), hitPages_.cend(), current);
        // Stepping back from the first hit wraps to the last.
        hit = hit == hitPages_.cbegin() ? hitPages_.cend() - 1 : hit - 1;
    }
    ppViewer1->gotoPage(*hit + 1);
    L_Pesquisa->setText(QStringLiteral("%1 de %2").arg(hit - hitPages_.cbegin() + 1).arg(hitPages_.size()));
}

void TCF_Preview7::SyncIndice()
{
    const std::shared_ptr<kavro::report::Document> doc = ppViewer1->document();
    // A new document drops every item and cached list; signals are blocked so the clear does not
    // reach TV_IndiceClick.
    if (doc.get() != indiceDocument_) {
        const QSignalBlocker quiet(TV_Indice);
        TV_Indice->clear();
        indiceItems_.clear();
        indiceParents_.clear();
        indicePages_.clear();
        indiceDocument_ = doc.get();
    }
    if (doc) {
        // Entries arrive in page order; only those of pages already shown.
        const auto& outline = doc->outline();
        // The outline is taken in page order: the loop resumes after the last item already built
        // and stops at the first entry whose page is not shown yet.
        const int pages = ppViewer1->pageCount();
        QList<QTreeWidgetItem*> topLevel;
        for (std::size_t i = indiceItems_.size(); i < outline.size() && outline[i].page < pages; ++i) {
            const kavro::report::OutlineEntry& e = outline[i];
            // The level is clamped to between 0 and one below the deepest open parent. Levels 0
            // then 2 put the second entry one level down, as a child of the first.
            const auto level = std::min(static_cast<std::size_t>(std::max(0, e.level)), indiceParents_.size());
            // Drops parents deeper than this level; the chain is kept across calls, so a later
            // batch can add children to earlier items.
            indiceParents_.resize(level);
            // Children attach at once through the constructor; top-level items are gathered and
            // added in one batch below.
            auto* item = level == 0 ? new QTreeWidgetItem : new QTreeWidgetItem(indiceParents_.back());
            // Branch marks are turned on only once some entry has a parent.
            if (level == 0)
                topLevel.append(item);
            else
                TV_Indice->setRootIsDecorated(true);
            item->setText(0, e.title);
            item->setToolTip(0, e.title);
            item->setText(1, QString::number(e.page + 1));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setData(0, Qt::UserRole, e.page);
            indiceParents_.push_back(item);
            indiceItems_.push_back(item);
            indicePages_.push_back(e.page);
        }
        // Added with signals blocked, so the new items cause no navigation.
        if (!topLevel.isEmpty()) {
            const QSignalBlocker quiet(TV_Indice);
            TV_Indice->addTopLevelItems(topLevel);
        }
    }
    // Shown by itself once the report has more than one group.
    if (!indiceChosen_)
        SetIndiceVisible(TV_Indice->topLevelItemCount() > 1);
    // Re-selects the entry for the page shown, since new entries may cover it.
    FollowPage();
}

void TCF_Preview7::FollowPage()
{
    // Picks the last entry whose page is at most the shown one. With entry pages {0, 0, 3, 7} and
    // index 5 shown, upper_bound stops at 7, so the entry at page 3 is chosen. Before the first
    // entry's page, no item is current.
    const int page = ppViewer1->absolutePageNo() - 1;
    const auto after = std::upper_bound(indicePages_.cbegin(), indicePages_.cend(), page);
    QTreeWidgetItem* item = after == indicePages_.cbegin() ? nullptr
                                                           : indiceItems_[std::size_t(after - indicePages_.cbegin() - 1)];
    // When the item is already current, there is nothing to move.
    if (item == TV_Indice->currentItem())
        return;
    // While set, the currentItemChanged caused by setCurrentItem is ignored by TV_IndiceClick, so
    // following a page never triggers a jump.
    following_ = true;
    const auto done = qScopeGuard([this] { following_ = false; });
    if (item) {
        TV_Indice->setCurrentItem(item);
        TV_Indice->scrollToItem(item);
    } else {
        TV_Indice->setCurrentItem(nullptr);
    }
}

void TCF_Preview7::TV_IndiceClick(QObject*)
{
    const QTreeWidgetItem* item = TV_Indice->currentItem();
    if (following_ || !item)
        return;
    // The item stores a zero-based page; gotoPage takes it 1-based.
    ppViewer1->gotoPage(item->data(0, Qt::UserRole).toInt() + 1);
}

void TCF_Preview7::SetIndiceVisible(bool visible)
{
    // The button and the menu item are checked together with the tree's visibility.
    TV_Indice->setVisible(visible);
    B_Indice->setChecked(visible);
    Indice1->setChecked(visible);
}

void TCF_Preview7::B_IndiceClick(QObject*)
{
    indiceChosen_ = true;
    // isHidden reflects only the widget's own shown state, whereas isVisible is also false when
    // the window is not shown. indiceChosen_ stops SyncIndice from showing or hiding the index on
    // its own after that.
    SetIndiceVisible(TV_Indice->isHidden());
    FollowPage();
}

void TCF_Preview7::Indice1Click(QObject*) { B_IndiceClick(Indice1); }

TSpeedButton* TCF_Preview7::NewToolbarButton(const QString& name, const QString& caption, const QString& hint,
                                             const QIcon& icon, TSpeedButton* after)
{
    // The x of 0 is a placeholder; LayoutToolbar sets the real position.
    auto* button = toolbarButton(ToolBar1, name, 0, caption, hint, icon);
    button->setIconSize(QSize(16, 16));
    const auto at = std::find(toolbarButtons_.begin(), toolbarButtons_.end(), after);
    // A following button that is not in the list, null included, makes find reach the end and the
    // new button is appended; otherwise it goes right after that button.
    toolbarButtons_.insert(at == toolbarButtons_.end() ? at : at + 1, button);
    LayoutToolbar();
    return button;
}

void TCF_Preview7::LayoutToolbar()
{
    constexpr int kButtonWidth = 65;
    constexpr int kMoreWidth = 24;
    // QRect::right is the last pixel column, so +1 starts just after Panel5: 442 + 270 = 712.
    const int start = Panel5->geometry().right() + 1;
    const int width = ToolBar1->width();
    const int count = static_cast<int>(toolbarButtons_.size());
    // A caption longer than the design's button width ("Salva Planilha")
    // widens its own button.
    std::vector<int> left(std::size_t(count) + 1, start);
    // Running left edges, each button at least 65 px wide. Two 65 px buttons give {712, 777, 842}.
    for (int i = 0; i < count; ++i)
        left[std::size_t(i) + 1] =
            left[std::size_t(i)] + std::max(kButtonWidth, toolbarButtons_[std::size_t(i)]->sizeHint().width());
    int fitting = count;
    // When all do not fit, room is kept for "»". At a width of 800: 842 > 800; 777 + 24 = 801 >
    // 800; 712 + 24 = 736 fits, so none of the two stays shown.
    if (left.back() > width)
        while (fitting > 0 && left[std::size_t(fitting)] + kMoreWidth > width)
            --fitting;
    for (int i = 0; i < count; ++i) {
        TSpeedButton* b = toolbarButtons_[std::size_t(i)];
        b->setGeometry(left[std::size_t(i)], 0, left[std::size_t(i) + 1] - left[std::size_t(i)], 50);
        // Every button keeps its slot geometry, shown or not, so the later buttons' positions do
        // not depend on which are visible.
        b->setVisible(i < fitting);
    }
    // "»" sits right after the last visible button, and is shown only when some button is hidden.
    B_Mais->setGeometry(left[std::size_t(fitting)], 0, kMoreWidth, 50);
    B_Mais->setVisible(fitting < count);
}

void TCF_Preview7::FillOverflowMenu()
{
    // The actions the menu created are deleted by clear, so rebuilding does not pile them up.
    M_Mais->clear();
    for (TSpeedButton* b : toolbarButtons_) {
        if (b->isVisible())
            continue;
        // Only hidden buttons are listed; each action copies the button's state as the menu opens.
        QAction* a = M_Mais->addAction(b->icon(), b->text());
        a->setToolTip(b->toolTip());
        a->setEnabled(b->isEnabled());
        a->setCheckable(b->isCheckable());
        a->setChecked(b->isChecked());
        // Triggering calls the button's Click, so the same handler runs as on the toolbar; b as
        // context ends the connection with the button.
        connect(a, &QAction::triggered, b, [b] { b->Click(); });
    }
}

bool TCF_Preview7::eventFilter(QObject* watched, QEvent* event)
{
    // Falls through to the base filter, so the resize still reaches the toolbar.
    if (watched == ToolBar1 && event->type() == QEvent::Resize)
        LayoutToolbar();
    if (watched == E_Pesquisa
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Esc in the search field belongs to the search: it clears the text and
        // its marks (an empty field hands the focus back to the page field),
        // and never closes the window.
        if (event->type() == QEvent::ShortcutOverride && key->key() == Qt::Key_Escape
            && key->modifiers() == Qt::NoModifier) {
            // Accepting the override makes Qt deliver Esc as a key press to the field instead of
            // firing the window's Esc shortcut.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Clearing fires textChanged, which resets the search state and marks; a second Esc,
            // in the now empty field, returns to the page field.
            if (E_Pesquisa->text().isEmpty())
                NumEdit1->setFocus(Qt::ShortcutFocusReason);
            else
                E_Pesquisa->clear();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCF_Preview7::contextMenuEvent(QContextMenuEvent* event)
{
    // Opened at the pointer; the same actions are on the window too, so their shortcuts work
    // without the menu.
    PopupMenu1->exec(event->globalPos());
}

} // namespace kavro::forms
