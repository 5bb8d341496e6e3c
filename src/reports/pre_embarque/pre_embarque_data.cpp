/*
 * Loads each statement's SQL from the module's Qt resources when the data object is built. It then
 * runs the report's queries in a fixed order: the two insert statements that fill the key sets,
 * then the main report query, with the header query opened only when that query finds nothing.
 * Filter values are bound by parameter name on each run, and the records query is bound per
 * product.
 */
#include "reports/pre_embarque/pre_embarque_data.h"

#include "platform/data/data_error.h"

#include <QFile>

// This helper sits at file scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initPreEmbarqueSql() { Q_INIT_RESOURCE(pre_embarque_sql); }

namespace kavro::pre_embarque {
namespace {

// The four filter parameters shared by the key-1 block and the main query.
void bindFiltro(data::Query& q, const Filtro& f)
{
    q.setParamDouble(QStringLiteral("codigo_empresa"), f.codigoEmpresa);
    q.setParamDate(QStringLiteral("data"), f.data);
    q.setParamDouble(QStringLiteral("sequencial_pedido"), f.sequencialPedido);
    q.setParamDouble(QStringLiteral("id_destino_abate"), f.idDestinoAbate);
}

} // namespace

QString PreEmbarqueData::statementText(const QString& name)
{
    // Called on every read, so the resource is registered before the first statement is loaded.
    initPreEmbarqueSql();
    QFile f(QStringLiteral(":/kavro/pre_embarque/sql/") + name + QStringLiteral(".sql"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw data::DataError(QStringLiteral("Comando SQL %1 não encontrado nos recursos do módulo").arg(name));
    QString text = QString::fromUtf8(f.readAll());
    // Only one trailing newline is dropped: "select 1\n\n" keeps one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

PreEmbarqueData::PreEmbarqueData(data::Connection* connection)
    : Q_Empresa(connection)
    , Q_Destino(connection)
    , Q_InsereOP(connection)
    , Q_InsereRegistroAbate(connection)
    , Q_Relatorio(connection)
    , Q_Registros(connection)
    , Q_Cabecalho(connection)
{
    Q_Empresa.setSql(statementText(QStringLiteral("q_empresa")));
    Q_Destino.setSql(statementText(QStringLiteral("q_destino")));
    Q_InsereOP.setSql(statementText(QStringLiteral("q_insere_op")));
    Q_InsereRegistroAbate.setSql(statementText(QStringLiteral("q_insere_registro_abate")));
    Q_Relatorio.setSql(statementText(QStringLiteral("q_relatorio")));
    Q_Registros.setSql(statementText(QStringLiteral("q_registros")));
    Q_Cabecalho.setSql(statementText(QStringLiteral("q_cabecalho")));
}

void PreEmbarqueData::refreshKeySets(const Filtro& filtro)
{
    // Key 2 selects through key 1, so the order matters.
    bindFiltro(Q_InsereOP, filtro);
    Q_InsereOP.execSQL();
    // It takes no bindings of its own, so it runs on what the first block left.
    Q_InsereRegistroAbate.execSQL();
}

void PreEmbarqueData::openRelatorio(const Filtro& filtro)
{
    // Q_Cabecalho is closed on every run, so a header from an earlier empty result never stays
    // open beside new report rows.
    Q_Cabecalho.close();
    Q_Relatorio.close();
    bindFiltro(Q_Relatorio, filtro);
    Q_Relatorio.open();
    if (Q_Relatorio.isEmpty()) {
        Q_Cabecalho.setParamDouble(QStringLiteral("codigo_empresa"), filtro.codigoEmpresa);
        Q_Cabecalho.setParamDouble(QStringLiteral("id_destino_abate"), filtro.idDestinoAbate);
        Q_Cabecalho.open();
    }
}

void PreEmbarqueData::openRegistros(double sequencialProduto)
{
    Q_Registros.close();
    Q_Registros.setParamDouble(QStringLiteral("SEQUENCIAL_PRODUTO"), sequencialProduto);
    Q_Registros.open();
}

void PreEmbarqueData::run(const Filtro& filtro)
{
    refreshKeySets(filtro);
    openRelatorio(filtro);
}

} // namespace kavro::pre_embarque
