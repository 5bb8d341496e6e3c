#include "platform/report/design.h"

#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/units.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavro::report {

void Element::setLeft(double inches) { leftMm = inchesToMm(inches); }
void Element::setTop(double inches) { topMm = inchesToMm(inches); }
void Element::setWidth(double inches) { widthMm = inchesToMm(inches); }
void Element::setHeight(double inches) { heightMm = inchesToMm(inches); }
double Element::left() const { return mmToInches(leftMm); }
double Element::top() const { return mmToInches(topMm); }
double Element::width() const { return mmToInches(widthMm); }
double Element::height() const { return mmToInches(heightMm); }

QString Element::text() const
{
    if (kind == ElementKind::Label)
        return caption;
    return owner_ ? owner_->elementText(*this) : QString();
}

namespace {

class Parser {
public:
    explicit Parser(double scale) : scale_(scale) {}

    std::shared_ptr<ReportDesign> report(const QJsonObject& o, bool child)
    {
        auto d = std::make_shared<ReportDesign>();
        d->name = o.value(QLatin1String("name")).toString();
        d->pipeline = o.value(QLatin1String("pipeline")).toString();
        if (!child)
            d->page = page(o.value(QLatin1String("page")).toObject());
        if (o.contains(QLatin1String("title")))
            d->title = band(o.value(QLatin1String("title")), BandKind::Title);
        if (o.contains(QLatin1String("pageHeader")))
            d->pageHeader = band(o.value(QLatin1String("pageHeader")), BandKind::PageHeader);
        if (!o.contains(QLatin1String("detail")))
            fail(QStringLiteral("o relatório '%1' não tem a banda de detalhe").arg(d->name));
        d->detail = band(o.value(QLatin1String("detail")), BandKind::Detail);
        if (o.contains(QLatin1String("pageFooter")))
            d->pageFooter = band(o.value(QLatin1String("pageFooter")), BandKind::PageFooter);
        if (o.contains(QLatin1String("summary")))
            d->summary = band(o.value(QLatin1String("summary")), BandKind::Summary);
        if (o.contains(QLatin1String("noData")))
            d->noData = band(o.value(QLatin1String("noData")), BandKind::NoData);
        for (const QJsonValue& gv : o.value(QLatin1String("groups")).toArray()) {
            const QJsonObject g = gv.toObject();
            Group group;
            group.name = g.value(QLatin1String("name")).toString();
            group.pipeline = g.value(QLatin1String("pipeline")).toString();
            group.breakField = g.value(QLatin1String("breakField")).toString();
            if (group.breakField.isEmpty())
                fail(QStringLiteral("o grupo '%1' não tem campo de quebra").arg(group.name));
            group.newPage = g.value(QLatin1String("newPage")).toBool(false);
            group.reprintHeader = g.value(QLatin1String("reprintHeader")).toBool(true);
            group.outline = outline(g.value(QLatin1String("outline")), group.name);
            group.header = band(g.value(QLatin1String("header")), BandKind::GroupHeader);
            group.footer = band(g.value(QLatin1String("footer")), BandKind::GroupFooter);
            d->groups.push_back(std::move(group));
        }
        return d;
    }

private:
    [[noreturn]] static void fail(const QString& message)
    {
        throw ReportError(QStringLiteral("Desenho de relatório inválido: %1").arg(message));
    }

    double len(const QJsonObject& o, const char* key, double def = 0) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isDouble())
            fail(QStringLiteral("'%1' de '%2' não é um número")
                     .arg(QLatin1String(key), o.value(QLatin1String("name")).toString()));
        return v.toDouble() * scale_;
    }

    static QColor color(const QJsonValue& v, const QColor& def)
    {
        if (!v.isString())
            return def;
        const QColor c = QColor::fromString(v.toString());
        if (!c.isValid())
            fail(QStringLiteral("cor inválida '%1'").arg(v.toString()));
        return c;
    }

    // "outline": true, or { "text": "{FIELD} - {OTHER}" }; absent or false: no node.
    static OutlineNode outline(const QJsonValue& v, const QString& owner)
    {
        OutlineNode n;
        if (v.isUndefined() || v.isNull())
            return n;
        if (v.isBool()) {
            n.create = v.toBool();
        } else if (v.isObject()) {
            n.create = v.toObject().value(QLatin1String("create")).toBool(true);
            n.text = v.toObject().value(QLatin1String("text")).toString();
        } else {
            fail(QStringLiteral("o nó de índice de '%1' não é válido").arg(owner));
        }
        return n;
    }

    PageSetup page(const QJsonObject& o) const
    {
        PageSetup p;
        p.paperName = o.value(QLatin1String("paper")).toString(p.paperName);
        p.widthMm = len(o, "width", p.widthMm);
        p.heightMm = len(o, "height", p.heightMm);
        p.landscape = o.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
        if (p.landscape && p.widthMm < p.heightMm)
            std::swap(p.widthMm, p.heightMm);
        const QJsonObject m = o.value(QLatin1String("margins")).toObject();
        p.marginLeftMm = len(m, "left", p.marginLeftMm);
        p.marginTopMm = len(m, "top", p.marginTopMm);
        p.marginRightMm = len(m, "right", p.marginRightMm);
        p.marginBottomMm = len(m, "bottom", p.marginBottomMm);
        p.documentName = o.value(QLatin1String("documentName")).toString(p.documentName);
        if (p.widthMm <= 0 || p.heightMm <= 0 || p.printableWidthMm() <= 0 || p.printableHeightMm() <= 0)
            fail(QStringLiteral("página sem área de impressão"));
        return p;
    }

    Band band(const QJsonValue& v, BandKind kind)
    {
        const QJsonObject o = v.toObject();
        Band b;
        b.kind = kind;
        b.name = o.value(QLatin1String("name")).toString();
        b.heightMm = len(o, "height");
        if (b.heightMm < 0)
            fail(QStringLiteral("a banda '%1' tem altura negativa").arg(b.name));
        b.dynamicHeight = o.value(QLatin1String("dynamicHeight")).toBool(false);
        b.visible = o.value(QLatin1String("visible")).toBool(true);
        b.beforePrint = o.value(QLatin1String("beforePrint")).toString();
        b.afterPrint = o.value(QLatin1String("afterPrint")).toString();
        for (const QJsonValue& ev : o.value(QLatin1String("elements")).toArray())
            b.elements.push_back(element(ev.toObject()));
        return b;
    }

    std::unique_ptr<Element> element(const QJsonObject& o)
    {
        auto e = std::make_unique<Element>();
        e->name = o.value(QLatin1String("name")).toString();
        const QString kind = o.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("dataText")) e->kind = ElementKind::DataText;
        else if (kind == QLatin1String("label")) e->kind = ElementKind::Label;
        else if (kind == QLatin1String("systemVariable")) e->kind = ElementKind::SystemVariable;
        else if (kind == QLatin1String("line")) e->kind = ElementKind::Line;
        else if (kind == QLatin1String("shape")) e->kind = ElementKind::Shape;
        else if (kind == QLatin1String("subReport")) e->kind = ElementKind::SubReport;
        else fail(QStringLiteral("o elemento '%1' tem tipo desconhecido '%2'").arg(e->name, kind));

        e->leftMm = len(o, "left");
        e->topMm = len(o, "top");
        e->widthMm = len(o, "width");
        e->heightMm = len(o, "height");
        e->visible = o.value(QLatin1String("visible")).toBool(true);

        const QJsonObject f = o.value(QLatin1String("font")).toObject();
        e->font.family = f.value(QLatin1String("name")).toString(e->font.family);
        e->font.sizePt = f.value(QLatin1String("size")).toDouble(e->font.sizePt);
        e->font.bold = f.value(QLatin1String("bold")).toBool(false);
        e->font.italic = f.value(QLatin1String("italic")).toBool(false);
        e->font.underline = f.value(QLatin1String("underline")).toBool(false);
        e->font.color = color(f.value(QLatin1String("color")), Qt::black);
        if (e->font.sizePt <= 0)
            fail(QStringLiteral("o elemento '%1' tem fonte de tamanho inválido").arg(e->name));

        const QString align = o.value(QLatin1String("alignment")).toString(QStringLiteral("left"));
        if (align == QLatin1String("left")) e->alignment = HAlign::Left;
        else if (align == QLatin1String("center")) e->alignment = HAlign::Center;
        else if (align == QLatin1String("right")) e->alignment = HAlign::Right;
        else fail(QStringLiteral("o elemento '%1' tem alinhamento desconhecido '%2'").arg(e->name, align));
        e->verticalCenter = o.value(QLatin1String("verticalCenter")).toBool(false);
        e->wordWrap = o.value(QLatin1String("wordWrap")).toBool(false);
        e->charWrap = o.value(QLatin1String("charWrap")).toBool(false);
        e->autoSize = o.value(QLatin1String("autoSize")).toBool(e->kind == ElementKind::SystemVariable);
        e->shrinkToFit = o.value(QLatin1String("shrinkToFit")).toBool(false);
        e->transparent = o.value(QLatin1String("transparent")).toBool(true);
        e->backgroundColor = color(o.value(QLatin1String("backgroundColor")), Qt::white);
        e->caption = o.value(QLatin1String("text")).toString();
        e->pipeline = o.value(QLatin1String("pipeline")).toString();
        e->field = o.value(QLatin1String("field")).toString();
        e->displayFormat = o.value(QLatin1String("displayFormat")).toString();
        if (e->kind == ElementKind::DataText && e->field.isEmpty())
            fail(QStringLiteral("o texto de dados '%1' não tem campo").arg(e->name));

        if (e->kind == ElementKind::SystemVariable) {
            const QString var = o.value(QLatin1String("variable")).toString();
            if (var == QLatin1String("printDateTime")) {
                e->variable = SystemVariableKind::PrintDateTime;
                if (e->displayFormat.isEmpty())
                    e->displayFormat = QStringLiteral("dd/mm/yyyy hh:mm");
            } else if (var == QLatin1String("pageNumber")) {
                e->variable = SystemVariableKind::PageNumber;
            } else if (var == QLatin1String("pageCount")) {
                e->variable = SystemVariableKind::PageCount;
            } else if (var == QLatin1String("pageNoDesc")) {
                e->variable = SystemVariableKind::PageNoDesc;
                if (e->displayFormat.isEmpty())
                    e->displayFormat = QStringLiteral("Página %1 de %2");
            } else {
                fail(QStringLiteral("a variável de sistema '%1' tem tipo desconhecido '%2'").arg(e->name, var));
            }
        }

        const QString pos = o.value(QLatin1String("position")).toString(QStringLiteral("top"));
        if (pos == QLatin1String("top")) e->edge = LineEdge::Top;
        else if (pos == QLatin1String("bottom")) e->edge = LineEdge::Bottom;
        else if (pos == QLatin1String("left")) e->edge = LineEdge::Left;
        else if (pos == QLatin1String("right")) e->edge = LineEdge::Right;
        else fail(QStringLiteral("a linha '%1' tem posição desconhecida '%2'").arg(e->name, pos));
        e->weightPt = o.value(QLatin1String("weight")).toDouble(0.75);
        e->parentWidth = o.value(QLatin1String("parentWidth")).toBool(false);
        e->parentHeight = o.value(QLatin1String("parentHeight")).toBool(false);
        e->penColor = color(o.contains(QLatin1String("penColor")) ? o.value(QLatin1String("penColor"))
                                                                  : o.value(QLatin1String("color")),
                            Qt::black);
        e->fillColor = color(o.value(QLatin1String("fillColor")), Qt::white);
        e->filled = o.value(QLatin1String("filled")).toBool(true);
        e->penWidthPt = o.value(QLatin1String("penWidth")).toDouble(0.75);

        if (e->kind == ElementKind::SubReport) {
            const QJsonValue child = o.value(QLatin1String("report"));
            if (!child.isObject())
                fail(QStringLiteral("o sub-relatório '%1' não tem relatório filho").arg(e->name));
            e->childReport = report(child.toObject(), true);
            if (e->childReport->pipeline.isEmpty())
                fail(QStringLiteral("o relatório filho de '%1' não tem pipeline").arg(e->name));
            e->outline = outline(o.value(QLatin1String("outline")), e->name);
        }
        return e;
    }

    double scale_;
};

} // namespace

std::shared_ptr<ReportDesign> parseDesign(const QByteArray& json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        throw ReportError(QStringLiteral("Desenho de relatório inválido: %1 (posição %2)")
                              .arg(err.errorString())
                              .arg(err.offset));
    if (!doc.isObject())
        throw ReportError(QStringLiteral("Desenho de relatório inválido: não é um objeto JSON"));
    const QJsonObject root = doc.object();
    const QString units = root.value(QLatin1String("units")).toString(QStringLiteral("mm"));
    double scale = 1.0;
    if (units == QLatin1String("mm/1000"))
        scale = 0.001;
    else if (units != QLatin1String("mm"))
        throw ReportError(QStringLiteral("Desenho de relatório inválido: unidade desconhecida '%1'").arg(units));
    return Parser(scale).report(root, false);
}

std::shared_ptr<ReportDesign> loadDesign(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Não foi possível ler o desenho de relatório '%1': %2")
                              .arg(path, f.errorString()));
    return parseDesign(f.readAll());
}

} // namespace kavro::report
