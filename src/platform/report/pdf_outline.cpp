/*
 * Turns a flat list of outline entries (title, page, level) into PDF bookmarks in two ways.
 * copyPdfWithBookmarks copies an existing PDF byte for byte and appends an incremental update. The
 * update holds a rewritten catalog pointing to a new outline root, one object per entry, an xref
 * section and a trailer whose /Prev chains to the file's last startxref. addBookmarks builds the
 * same tree as indirect objects inside an open QPDF, for qpdf's writer to emit. Both nest entries
 * through OutlineTree and aim each at the top of its page. Entries with children start closed and
 * the top level open.
 */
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

// The offset the file's last "startxref" gives: the update's /Prev.
qint64 lastStartXref(QFile& file)
{
    const qint64 size = file.size();
    const qint64 tail = std::min<qint64>(size, 1024);
    // A file shorter than 1024 bytes is read whole: tail equals size and the seek goes to 0.
    if (!file.seek(size - tail))
        throw std::runtime_error("não foi possível ler o fim do PDF");
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0)
        throw std::runtime_error("PDF sem startxref");
    bool ok = false;
    // Skips the 9 characters of "startxref" and takes the first line after it: a tail of
    // "startxref\n12345\n%%EOF\n" yields 12345.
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

// Outline objects are all generation 0, e.g. 12 becomes "12 0 R".
QByteArray ref(long long object)
{
    return QByteArray::number(object) + " 0 R";
}

QByteArray unparsed(QPDFObjectHandle o)
{
    return QByteArray::fromStdString(o.unparse());
}

// The outline as a tree: a node's level places it under the last node one
// level up (a level that skips one is taken as the next level).
struct OutlineTree {
    // Both sentinels lie beyond any entry index, so they cannot collide with a real node.
    static constexpr std::size_t kNone = std::size_t(-1);
    static constexpr std::size_t kRoot = std::size_t(-2);
    std::vector<std::size_t> parent;            // kRoot for a top node
    // Holds one more list than there are entries.
    std::vector<std::vector<std::size_t>> kids; // the last: the root's
    std::vector<std::size_t> prev, next;        // siblings, kNone at the ends

    explicit OutlineTree(const std::vector<OutlineEntry>& outline)
        : parent(outline.size(), kRoot), kids(outline.size() + 1), prev(outline.size(), kNone),
          next(outline.size(), kNone)
    {
        std::vector<std::size_t> stack;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            // Negative levels count as 0, and a level deeper than the current stack is lowered to
            // it. Example: levels 0,1,1,0,2 give node 1 and node 2 the parent 0, make node 3 a top
            // node, and place node 4 (its 2 cut to 1) under node 3.
            const std::size_t level = std::min(static_cast<std::size_t>(std::max(0, outline[i].level)), stack.size());
            // Cuts the stack back to the ancestors above this level, so the new node's parent is
            // the last one left.
            stack.resize(level);
            if (!stack.empty())
                parent[i] = stack.back();
            kids[stack.empty() ? outline.size() : stack.back()].push_back(i);
            stack.push_back(i);
        }
        // Siblings are linked in entry order, because each kids list was filled in that order.
        for (const auto& siblings : kids)
            for (std::size_t k = 0; k < siblings.size(); ++k) {
                if (k > 0)
                    prev[siblings[k]] = siblings[k - 1];
                if (k + 1 < siblings.size())
                    next[siblings[k]] = siblings[k + 1];
            }
    }
};

ReportError bookmarksError(const std::exception& e)
{
    return ReportError(
        QStringLiteral("Não foi possível gravar os marcadores do PDF: %1").arg(QString::fromStdString(e.what())));
}

} // namespace

void copyPdfWithBookmarks(const QString& source, const std::vector<OutlineEntry>& outline, QIODevice& target)
{
    try {
        // qpdf reads the cross-reference table, the catalog and the page tree
        // only: the new objects are numbered after the file's own (/Size on),
        // so nothing else of the file needs parsing.
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(source).constData());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.empty())
            throw std::runtime_error("PDF sem páginas");
        QPDFObjectHandle trailer = pdf.getTrailer();
        // New objects are numbered from the old /Size. With /Size 40 and 3 entries, the entries
        // become 40, 41 and 42, the root 43, and the new /Size 44.
        const long long firstNew = trailer.getKey("/Size").getIntValueAsInt();
        const auto count = static_cast<long long>(outline.size());
        const long long rootObject = firstNew + count;

        const OutlineTree tree(outline);
        auto number = [&](std::size_t node) {
            return node == OutlineTree::kRoot ? rootObject : firstNew + static_cast<long long>(node);
        };
        // /First, /Last and /Count of a parent (negative count: shown closed).
        auto children = [&](const std::vector<std::size_t>& list, bool closed) {
            // A node without children gets none of these keys.
            if (list.empty())
                return QByteArray();
            const auto n = static_cast<long long>(list.size());
            return " /First " + ref(number(list.front())) + " /Last " + ref(number(list.back())) + " /Count "
                   + QByteArray::number(closed ? -n : n);
        };

        // The original bytes, unchanged.
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error(in.errorString().toStdString());
        // The old startxref is taken before copying, because the update's trailer must chain to it
        // with /Prev.
        const qint64 prevXref = lastStartXref(in);
        in.seek(0);
        qint64 offset = 0;
        while (!in.atEnd()) {
            // Copies in 1 MiB chunks. offset ends as the file's length, the base for every offset
            // in the update.
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty())
                throw std::runtime_error(in.errorString().toStdString());
            put(target, chunk);
            offset += chunk.size();
        }

        // The update: the catalog again with the outline, the outline's
        // objects (their strings and references as qpdf writes them), their
        // cross-reference section and a trailer chained to the file's own.
        std::vector<std::pair<long long, qint64>> written; // object, offset
        // Starting with a newline puts the first appended object on its own line, whatever the
        // copied bytes end with.
        QByteArray update = "\n";
        auto writeObject = [&](long long object, long long generation, const QByteArray& body) {
            // Records the object's absolute offset, the copied length plus the update so far,
            // before its text is appended.
            written.emplace_back(object, offset + update.size());
            update += QByteArray::number(object) + ' ' + QByteArray::number(generation) + " obj\n" + body
                      + "\nendobj\n";
        };
        QPDFObjectHandle catalog = pdf.getRoot();
        QByteArray catalogBody = "<<";
        // Drops any existing /Outlines and /PageMode, so the rewritten catalog names each once.
        for (const auto& [key, value] : catalog.ditems())
            if (key != "/Outlines" && key != "/PageMode")
                catalogBody += ' ' + QByteArray::fromStdString(key) + ' ' + unparsed(value);
        catalogBody += " /Outlines " + ref(rootObject) + " /PageMode /UseOutlines >>";
        const std::size_t catalogAt = written.size();
        // Rewritten under the catalog's own number and generation, so the newest xref section
        // points readers at this copy.
        writeObject(catalog.getObjectID(), catalog.getGeneration(), catalogBody);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const OutlineEntry& e = outline[i];
            // Pages outside the document are clamped to its first or last page: page 7 of 5 pages
            // goes to index 4. The check above ensures at least one page.
            const auto page = static_cast<std::size_t>(std::clamp<int>(e.page, 0, int(pages.size()) - 1));
            // The media box's upper edge makes /XYZ open at the page top; the two nulls keep the
            // reader's horizontal position and zoom.
            const double top = pages[page].getMediaBox().getArrayAsRectangle().ury;
            QByteArray body = "<< /Title " + unparsed(QPDFObjectHandle::newUnicodeString(e.title.toStdString()))
                              + " /Dest [" + unparsed(pages[page].getObjectHandle()) + " /XYZ null "
                              + QByteArray::number(top, 'f', 2) + " null] /Parent " + ref(number(tree.parent[i]));
            if (tree.prev[i] != OutlineTree::kNone)
                body += " /Prev " + ref(number(tree.prev[i]));
            if (tree.next[i] != OutlineTree::kNone)
                body += " /Next " + ref(number(tree.next[i]));
            // Negative /Count: each entry with children starts closed.
            body += children(tree.kids[i], true) + " >>";
            writeObject(firstNew + static_cast<long long>(i), 0, body);
        }
        // The root's /Count stays positive, so the top level shows open.
        writeObject(rootObject, 0, "<< /Type /Outlines" + children(tree.kids.back(), false) + " >>");

        // The startxref written below must point exactly at the "xref" keyword.
        const qint64 xref = offset + update.size();
        update += "xref\n";
        // The catalog's own subsection, then the new objects' (consecutive).
        const auto& cat = written[catalogAt];
        // Each entry is 20 bytes: a 10-digit offset, a 5-digit generation, "n" and CR LF. E.g.
        // offset 12345 becomes "0000012345 00000 n\r\n".
        update += QByteArray::number(cat.first) + " 1\n" + QByteArray::number(cat.second).rightJustified(10, '0') + ' '
                  + QByteArray::number(catalog.getGeneration()).rightJustified(5, '0') + " n\r\n";
        // A single subsection covers the entries and the root (count + 1 objects), valid because
        // they were written in number order from firstNew.
        update += QByteArray::number(firstNew) + ' ' + QByteArray::number(count + 1) + '\n';
        for (std::size_t k = catalogAt + 1; k < written.size(); ++k)
            update += QByteArray::number(written[k].second).rightJustified(10, '0') + " 00000 n\r\n";
        QByteArray trailerBody = "<<";
        // /Prev, /XRefStm and /Size are replaced; other keys such as /Root carry over as they are.
        for (const auto& [key, value] : trailer.ditems())
            if (key != "/Prev" && key != "/XRefStm" && key != "/Size")
                trailerBody += ' ' + QByteArray::fromStdString(key) + ' ' + unparsed(value);
        // /Size counts up to the root, the highest new number.
        trailerBody += " /Size " + QByteArray::number(rootObject + 1) + " /Prev " + QByteArray::number(prevXref) + " >>";
        update += "trailer\n" + trailerBody + "\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        // Only now is the update written; the copied bytes are already in target.
        put(target, update);
    } catch (const ReportError&) {
        // A ReportError passes through unchanged; any other std::exception gets the bookmarks
        // message.
        throw;
    } catch (const std::exception& e) {
        throw bookmarksError(e);
    }
}

void addBookmarks(QPDF& pdf, const std::vector<OutlineEntry>& outline)
{
    // An empty outline leaves the document untouched: no root and no catalog keys.
    if (outline.empty())
        return;
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.empty())
            throw std::runtime_error("PDF sem páginas");
        const OutlineTree tree(outline);
        std::vector<QPDFObjectHandle> items;
        items.reserve(outline.size());
        // Every entry object exists before any is filled, so /Prev, /Next, /First and /Last can
        // refer to entries that come later.
        for (std::size_t i = 0; i < outline.size(); ++i)
            items.push_back(pdf.makeIndirectObject(QPDFObjectHandle::newDictionary()));
        QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        // kRoot stands for the outline root, so top-level entries get it as /Parent.
        auto node = [&](std::size_t at) { return at == OutlineTree::kRoot ? root : items[at]; };
        // /First, /Last and /Count of a parent (negative count: shown closed).
        auto setChildren = [&](QPDFObjectHandle parent, const std::vector<std::size_t>& list, bool closed) {
            if (list.empty())
                return;
            const auto n = static_cast<long long>(list.size());
            parent.replaceKey("/First", items[list.front()]);
            parent.replaceKey("/Last", items[list.back()]);
            parent.replaceKey("/Count", QPDFObjectHandle::newInteger(closed ? -n : n));
        };
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const OutlineEntry& e = outline[i];
            const auto page = static_cast<std::size_t>(std::clamp<int>(e.page, 0, int(pages.size()) - 1));
            const double top = pages[page].getMediaBox().getArrayAsRectangle().ury;
            QPDFObjectHandle item = items[i];
            item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(e.title.toStdString()));
            item.replaceKey("/Dest", QPDFObjectHandle::newArray({pages[page].getObjectHandle(),
                                                                 QPDFObjectHandle::newName("/XYZ"),
                                                                 QPDFObjectHandle::newNull(),
                                                                 QPDFObjectHandle::newReal(top, 2),
                                                                 QPDFObjectHandle::newNull()}));
            // These are references to indirect objects, so the links are written when the document
            // is written.
            item.replaceKey("/Parent", node(tree.parent[i]));
            if (tree.prev[i] != OutlineTree::kNone)
                item.replaceKey("/Prev", items[tree.prev[i]]);
            if (tree.next[i] != OutlineTree::kNone)
                item.replaceKey("/Next", items[tree.next[i]]);
            setChildren(item, tree.kids[i], true);
        }
        // The root's children are the top-level entries, shown open.
        setChildren(root, tree.kids.back(), false);
        QPDFObjectHandle catalog = pdf.getRoot();
        // Hooking the root into the catalog makes the outline part of whatever the caller writes
        // next.
        catalog.replaceKey("/Outlines", root);
        catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    } catch (const std::exception& e) {
        // Every std::exception, a ReportError included, is rethrown as the bookmarks error.
        throw bookmarksError(e);
    }
}

} // namespace kavro::report
