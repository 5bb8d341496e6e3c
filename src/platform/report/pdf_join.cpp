#include "platform/report/pdf_join.h"

#include "platform/report/pdf_outline.h"
#include "platform/report/report_error.h"

// qpdf 11 headers: use std::shared_ptr, none of the old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kavro::report {

namespace {

// qpdf's output into a Qt device.
class DevicePipeline : public ::Pipeline {
public:
    explicit DevicePipeline(QIODevice& device) : ::Pipeline("kavro-pdf", nullptr), device_(device) {}
    void write(unsigned char const* data, size_t len) override
    {
        const auto size = static_cast<qint64>(len);
        if (device_.write(reinterpret_cast<const char*>(data), size) != size)
            throw std::runtime_error(device_.errorString().toStdString());
    }
    void finish() override {}

private:
    QIODevice& device_;
};

} // namespace

void joinPdfs(const std::vector<QByteArray>& parts, const std::vector<OutlineEntry>& outline, QIODevice& target)
{
    if (parts.empty())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF: nenhuma parte para juntar"));
    try {
        // Every part stays open until the end: the copied pages' streams are
        // read from the parts while the joined file is written. The parts
        // are read from memory: qpdf reads a file in many small seeks.
        std::vector<std::unique_ptr<QPDF>> pdfs;
        for (const QByteArray& part : parts) {
            auto pdf = std::make_unique<QPDF>();
            pdf->setSuppressWarnings(true);
            pdf->processMemoryFile("kavro-pdf-part", part.constData(), static_cast<std::size_t>(part.size()));
            pdfs.push_back(std::move(pdf));
        }
        QPDFPageDocumentHelper joined(*pdfs.front());
        for (std::size_t i = 1; i < pdfs.size(); ++i)
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*pdfs[i]).getAllPages())
                joined.addPage(page, false);
        addBookmarks(*pdfs.front(), outline);

        DevicePipeline out(target);
        QPDFWriter writer(*pdfs.front());
        writer.setOutputPipeline(&out);
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.setNewlineBeforeEndstream(true);
        writer.write();
    } catch (const ReportError&) {
        throw;
    } catch (const std::exception& e) {
        throw ReportError(QStringLiteral("Não foi possível juntar as partes do PDF: %1").arg(QString::fromStdString(e.what())));
    }
}

} // namespace kavro::report
