// The statements the NF-e text sends, each compared line for line with the text written out in
// tests/fixtures/nfe_consultas: the queries share their column groups, and a group reshaped for one
// kind of document must not change by a character what another kind sends.
#include "edoc/nfe_text/nfe_consultas.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace korvel::edoc;

struct Consulta {
    const char* nome;
    QStringList (*texto)();
};

const Consulta kConsultas[] = {
    {"Q_NF_EntradaSuprimento", nfe_sql::Q_NF_EntradaSuprimento},
    {"Q_NFItem_EntradaSuprimento", nfe_sql::Q_NFItem_EntradaSuprimento},
    {"Q_NF_Cooperados", nfe_sql::Q_NF_Cooperados},
    {"Q_NFItem_Cooperados", nfe_sql::Q_NFItem_Cooperados},
    {"Q_NF_DevolucaoSaida", nfe_sql::Q_NF_DevolucaoSaida},
    {"Q_NFItem_DevolucaoSaida", nfe_sql::Q_NFItem_DevolucaoSaida},
    {"Q_NF_ReferenciadasDevSaida", nfe_sql::Q_NF_ReferenciadasDevSaida},
    {"Q_NF_DevolucaoEntrada", nfe_sql::Q_NF_DevolucaoEntrada},
    {"Q_NFItem_DevolucaoEntrada", nfe_sql::Q_NFItem_DevolucaoEntrada},
    {"Q_NF_ReferenciadasDevEntrada", nfe_sql::Q_NF_ReferenciadasDevEntrada},
    {"Q_NF_Faturamento", nfe_sql::Q_NF_Faturamento},
    {"Q_NFItem_Faturamento", nfe_sql::Q_NFItem_Faturamento},
    {"Q_Titulo", nfe_sql::Q_Titulo},
    {"SelecaoNotaSaidaCliente", nfe_sql::SelecaoNotaSaidaCliente},
    {"Q_NF_Avulsa", nfe_sql::Q_NF_Avulsa},
    {"Q_NFItem_Avulsa", nfe_sql::Q_NFItem_Avulsa},
    {"Q_NF_ReferenciadasAvulsa", nfe_sql::Q_NF_ReferenciadasAvulsa},
    {"Q_NF_FaturamentoEntrada", nfe_sql::Q_NF_FaturamentoEntrada},
    {"Q_NFItem_FaturamentoEntrada", nfe_sql::Q_NFItem_FaturamentoEntrada},
    {"Q_TotalNFP", nfe_sql::Q_TotalNFP},
    {"Q_NPR", nfe_sql::Q_NPR},
    {"Q_infCpl", nfe_sql::Q_infCpl},
    {"SelecaoNotaEntrada", nfe_sql::SelecaoNotaEntrada},
    {"SelecaoNotaEntradaCliente", nfe_sql::SelecaoNotaEntradaCliente},
    {"SelecaoNotaSaidaFornecedor", nfe_sql::SelecaoNotaSaidaFornecedor},
    {"AtualizaInscricaoSubstituto", nfe_sql::AtualizaInscricaoSubstituto},
    {"Q_Relatorio", nfe_sql::Q_Relatorio},
    {"Q_RelatorioItens", nfe_sql::Q_RelatorioItens},
    {"Q_RelatorioFatura", nfe_sql::Q_RelatorioFatura},
};

TEST(ConsultasTextoNFe, EveryStatementSendsTheTextWrittenOut)
{
    for (const Consulta& c : kConsultas) {
        const QString nome = QString::fromLatin1(c.nome);
        const QStringList linhas = c.texto();
        QFile arquivo(korvel::test::fixturePath(QStringLiteral("nfe_consultas/%1.sql").arg(nome)));
        if (!arquivo.open(QIODevice::ReadOnly)) {
            // A statement without its text written out: the text goes to the temporary folder to be
            // read and, once checked against what the document kind needs, put beside the others.
            QFile novo(QDir::temp().filePath(nome + QStringLiteral(".sql")));
            if (novo.open(QIODevice::WriteOnly))
                novo.write(linhas.join(QLatin1Char('\n')).toUtf8() + '\n');
            ADD_FAILURE() << c.nome << ": no text written out; its text is in " << novo.fileName().toStdString();
            continue;
        }
        QString esperado = QString::fromUtf8(arquivo.readAll());
        if (esperado.endsWith(QLatin1Char('\n')))
            esperado.chop(1);
        const QString enviado = linhas.join(QLatin1Char('\n'));
        if (enviado == esperado)
            continue;
        const QStringList a = enviado.split(QLatin1Char('\n'));
        const QStringList b = esperado.split(QLatin1Char('\n'));
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        ADD_FAILURE() << c.nome << " differs at line " << i + 1 << ":\n  sent:     " << (i < a.size() ? a[i].toStdString() : "(end)")
                      << "\n  expected: " << (i < b.size() ? b[i].toStdString() : "(end)");
    }
}

} // namespace
