/*
 * Checks the eight field maps that CriarMapeamentos builds: their sizes, their total of 87, and
 * that each key equals its entry's data-set column. It also checks the first map's order and its
 * placeholder entries, case-insensitive lookup that returns the first match, and each map's key
 * case. Finally it checks that LiberarMapeamentos nulls every map and can run twice. init and
 * cleanup create and free the maps around each test, so every test starts from a fresh set.
 */
#include "integration/mapa_dados_para_json.h"

#include <QTest>

using namespace kavro::integration;

class TestFieldMap : public QObject {
    Q_OBJECT

private slots:
    void init() { CriarMapeamentos(); }
    void cleanup() { LiberarMapeamentos(); }

    void eightMapsHold87EntriesInTheirSizes()
    {
        const std::array<int, 8> sizes{36, 3, 23, 5, 4, 4, 8, 4};
        const auto mapas = TodosOsMapas();
        int total = 0;
        for (size_t i = 0; i < mapas.size(); ++i) {
            QVERIFY2(mapas[i], qPrintable(QString("map %1 missing").arg(i + 1)));
            QCOMPARE(mapas[i]->Count(), sizes[i]);
            total += mapas[i]->Count();
            // Each key is the entry's data-set column, so Key and Find agree with
            // NomeColunaDataSet.
            for (int r = 0; r < mapas[i]->Count(); ++r)
                QCOMPARE(mapas[i]->Key(r), mapas[i]->Entry(r)->NomeColunaDataSet());
        }
        QCOMPARE(total, 87);
    }

    void firstMapKeepsOrderAndItsFivePlaceholders()
    {
        const TMapaDadosParaJSON& m = *MapaEscalaAbate;
        QStringList placeholders;
        // Several entries share the placeholder key. The five are collected in map order, and
        // Entry(6) is the first of them.
        for (int r = 0; r < m.Count(); ++r)
            if (m.Key(r) == kPlaceholderKey)
                placeholders << m.Entry(r)->NomeColunaAPI();
        QCOMPARE(placeholders, (QStringList{"faz_num_lar_lau", "faz_num_licenca_ambiental",
                                            "faz_num_licenca_operacao", "faz_num_sisbov",
                                            "dt_alteracao_escala"}));
        QCOMPARE(m.Entry(0)->NomeColunaAPI(), QString("nr_op"));
        QCOMPARE(m.Entry(6)->NomeColunaAPI(), QString("faz_num_lar_lau"));
        QCOMPARE(m.Entry(34)->TipoDoCampoJSON(), TJSONTipoCampo::tpDate);
        QCOMPARE(m.Entry(35)->NomeColunaDataSet(), QString("NUMERO_MONITORAMENTO_TAC"));
        QCOMPARE(m.Entry(35)->NomeColunaAPI(), QString("id_monitoramento"));
    }

    void lookupIgnoresCaseAndReturnsFirstMatch_data()
    {
        QTest::addColumn<int>("mapa");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("api");
        QTest::addColumn<int>("tipo");
        // The placeholder key matches five entries, and Find must return the first,
        // faz_num_lar_lau.
        QTest::newRow("placeholder finds the first one") << 0 << " " << " " << "faz_num_lar_lau"
                                                         << int(TJSONTipoCampo::tpString);
        QTest::newRow("lower-case key in an upper-case map") << 3 << "data_abate" << "DATA_ABATE"
                                                             << "in_dt_abate" << int(TJSONTipoCampo::tpDate);
        QTest::newRow("upper-case key in a lower-case map") << 2 << "ID_DESTINO_MERCADO"
                                                            << "id_destino_mercado"
                                                            << "in_id_destino_mercado"
                                                            << int(TJSONTipoCampo::tpNumeric);
        // The same key SEQUENCIA has a different type in maps 0 and 5, so lookup is strictly per
        // map.
        QTest::newRow("SEQUENCIA is text in the schedule map") << 0 << "Sequencia" << "SEQUENCIA"
                                                               << "nr_escala_abate"
                                                               << int(TJSONTipoCampo::tpString);
        QTest::newRow("SEQUENCIA is an integer in the carcass map") << 5 << "SEQUENCIA" << "SEQUENCIA"
                                                                    << "in_nr_sequencial"
                                                                    << int(TJSONTipoCampo::tpInteger);
        QTest::newRow("producer invoice") << 1 << "serie" << "SERIE" << "serie"
                                         << int(TJSONTipoCampo::tpString);
        QTest::newRow("supplier lot") << 6 << "forn_nfs" << "forn_nfs" << "v_forn_nfes"
                                      << int(TJSONTipoCampo::tpString);
        QTest::newRow("carcass side") << 7 << "NR_LADO" << "nr_lado" << "in_nr_lado"
                                      << int(TJSONTipoCampo::tpInteger);
    }

    void lookupIgnoresCaseAndReturnsFirstMatch()
    {
        QFETCH(int, mapa);
        QFETCH(QString, chave);
        QFETCH(QString, coluna);
        QFETCH(QString, api);
        QFETCH(int, tipo);
        const TDeDadosParaJSON* e = TodosOsMapas()[static_cast<size_t>(mapa)]->Find(chave);
        QVERIFY(e);
        QCOMPARE(e->NomeColunaDataSet(), coluna);
        QCOMPARE(e->NomeColunaAPI(), api);
        QCOMPARE(int(e->TipoDoCampoJSON()), tipo);
    }

    void unknownKeyFindsNothing()
    {
        QVERIFY(!MapaCarcacaPeso->Find("ID_LOTE_ECOTRACE"));
        // A trailing space prevents a match: lookup ignores case but not blanks.
        QCOMPARE(MapaCarcacaPeso->IndexOf("DATA_ABATE "), -1);
    }

    void columnSpellingKeepsEachMapsCase()
    {
        const auto mapas = TodosOsMapas();
        for (size_t i = 0; i < mapas.size(); ++i) {
            // Maps 2, 6 and 7 spell their keys in lower case and the others in upper case. The
            // placeholder passes either check, since its case never changes.
            const bool lower = i == 2 || i == 6 || i == 7;
            for (int r = 0; r < mapas[i]->Count(); ++r) {
                const QString k = mapas[i]->Key(r);
                QVERIFY2(k == (lower ? k.toLower() : k.toUpper()), qPrintable(k));
            }
        }
    }

    void unloadClearsEveryReferenceAndASecondUnloadIsHarmless()
    {
        // After an explicit free, every pointer is null. A second free must not fail, and
        // recreating restores the maps for cleanup to free again.
        LiberarMapeamentos();
        for (TMapaDadosParaJSON* m : TodosOsMapas())
            QVERIFY(!m);
        LiberarMapeamentos();
        CriarMapeamentos();
        QCOMPARE(MapaLadoCarcaca->Count(), 4);
    }
};

QTEST_APPLESS_MAIN(TestFieldMap)
#include "test_field_map.moc"
