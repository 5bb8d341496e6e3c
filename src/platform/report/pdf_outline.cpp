#include "platform/report/pdf_outline.h"

#include "platform/report/report_error.h"

// qpdf 11 headers: use std::shared_ptr, none of the old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace kavro::report {

namespace {

struct Node {
    QPDFObjectHandle item;
    std::vector<std::size_t> kids;
};

// Links a parent's kids as siblings and gives the parent its /First, /Last
// and /Count (negative: shown closed).
void linkKids(QPDFObjectHandle parent, const std::vector<Node>& nodes, const std::vector<std::size_t>& kids,
              bool closed)
{
    if (kids.empty())
        return;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        QPDFObjectHandle item = nodes[kids[i]].item;
        item.replaceKey("/Parent", parent);
        if (i > 0)
            item.replaceKey("/Prev", nodes[kids[i - 1]].item);
        if (i + 1 < kids.size())
            item.replaceKey("/Next", nodes[kids[i + 1]].item);
    }
    parent.replaceKey("/First", nodes[kids.front()].item);
    parent.replaceKey("/Last", nodes[kids.back()].item);
    const auto count = static_cast<long long>(kids.size());
    parent.replaceKey("/Count", QPDFObjectHandle::newInteger(closed ? -count : count));
}

// The offset the file's last "startxref" gives: the update's /Prev.
qint64 lastStartXref(QFile& file)
{
    const qint64 size = file.size();
    const qint64 tail = std::min<qint64>(size, 1024);
    if (!file.seek(size - tail))
        throw std::runtime_error("não foi possível ler o fim do PDF");
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0)
        throw std::runtime_error("PDF sem startxref");
    bool ok = false;
    const qint64 offset = end.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("startxref inválido no PDF");
    return offset;
}

void put(QIODevice& target, const QByteArray& bytes)
{
    if (target.write(bytes) != bytes.size())
        throw std::runtime_error(target.errorString().toStdString());
}

} // namespace

void copyPdfWithBookmarks(const QString& source, const std::vector<OutlineEntry>& outline, QIODevice& target)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(source).constData());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.empty())
            throw std::runtime_error("PDF sem páginas");
        const int firstNew = static_cast<int>(pdf.getObjectCount()) + 1;

        // Nodes in the order given; a node's level places it under the last
        // node one level up (a level that skips one is taken as the next level).
        std::vector<Node> nodes;
        nodes.reserve(outline.size());
        std::vector<std::size_t> topLevel;
        std::vector<std::size_t> stack;
        for (const OutlineEntry& e : outline) {
            const std::size_t level = std::min(static_cast<std::size_t>(std::max(0, e.level)), stack.size());
            stack.resize(level);
            const auto page = static_cast<std::size_t>(std::clamp<int>(e.page, 0, int(pages.size()) - 1));
            QPDFObjectHandle dest = QPDFObjectHandle::newArray();
            dest.appendItem(pages[page].getObjectHandle());
            dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
            dest.appendItem(QPDFObjectHandle::newNull());
            dest.appendItem(QPDFObjectHandle::newReal(pages[page].getMediaBox().getArrayAsRectangle().ury, 2));
            dest.appendItem(QPDFObjectHandle::newNull()); // the reader's zoom stays
            QPDFObjectHandle item = QPDFObjectHandle::newDictionary();
            item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(e.title.toStdString()));
            item.replaceKey("/Dest", dest);
            nodes.push_back({pdf.makeIndirectObject(item), {}});
            const std::size_t index = nodes.size() - 1;
            (stack.empty() ? topLevel : nodes[stack.back()].kids).push_back(index);
            stack.push_back(index);
        }
        QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
        linkKids(root, nodes, topLevel, false);
        for (const Node& n : nodes)
            linkKids(n.item, nodes, n.kids, true);
        QPDFObjectHandle catalog = pdf.getRoot();
        catalog.replaceKey("/Outlines", root);
        catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));

        // The original bytes, unchanged.
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error(in.errorString().toStdString());
        const qint64 prevXref = lastStartXref(in);
        in.seek(0);
        qint64 offset = 0;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty())
                throw std::runtime_error(in.errorString().toStdString());
            put(target, chunk);
            offset += chunk.size();
        }

        // The update: the changed catalog and the new objects, each as qpdf
        // writes it, then their cross-reference section and a trailer that
        // chains to the original one.
        std::vector<std::pair<QPDFObjGen, qint64>> written;
        QByteArray update = "\n";
        auto writeObject = [&](QPDFObjectHandle o) {
            const QPDFObjGen og = o.getObjGen();
            written.emplace_back(og, offset + update.size());
            update += QByteArray::number(og.getObj()) + ' ' + QByteArray::number(og.getGen()) + " obj\n";
            update += QByteArray::fromStdString(o.unparseResolved());
            update += "\nendobj\n";
        };
        writeObject(catalog);
        for (const Node& n : nodes)
            writeObject(n.item);
        writeObject(root);
        const qint64 xref = offset + update.size();
        update += "xref\n";
        std::sort(written.begin(), written.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < written.size();) {
            std::size_t j = i + 1;
            while (j < written.size() && written[j].first.getObj() == written[j - 1].first.getObj() + 1)
                ++j;
            update += QByteArray::number(written[i].first.getObj()) + ' ' + QByteArray::number(qulonglong(j - i)) + '\n';
            for (std::size_t k = i; k < j; ++k)
                update += QByteArray::number(written[k].second).rightJustified(10, '0') + ' '
                          + QByteArray::number(written[k].first.getGen()).rightJustified(5, '0') + " n\r\n";
            i = j;
        }
        QPDFObjectHandle trailer = QPDFObjectHandle::newDictionary();
        for (const auto& [key, value] : pdf.getTrailer().ditems())
            if (key != "/Prev" && key != "/XRefStm" && key != "/Size")
                trailer.replaceKey(key, value);
        trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(std::max<long long>(
                                        firstNew + static_cast<long long>(nodes.size()) + 1,
                                        static_cast<long long>(pdf.getObjectCount()) + 1)));
        trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(prevXref));
        update += "trailer\n" + QByteArray::fromStdString(trailer.unparse()) + "\nstartxref\n"
                  + QByteArray::number(xref) + "\n%%EOF\n";
        put(target, update);
    } catch (const ReportError&) {
        throw;
    } catch (const std::exception& e) {
        throw ReportError(QStringLiteral("Não foi possível gravar os marcadores do PDF: %1").arg(QString::fromStdString(e.what())));
    }
}

} // namespace kavro::report
