// The demo data set as a clerk meets it: every demo invoice with an access key passes the save's
// check of that key against the invoice, whatever the day the demo was loaded.
#include "database/database.h"
#include "framework/text/U_Digitos_Verificadores.h"
#include "platform/core/datetime.h"
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoData, EveryAccessKeyMatchesItsInvoiceOnAnyDayTheDemoIsLoaded) {
    // Days where the last weeks cross a month and a year.
    const korvel::TDateTime days[] = {korvel::EncodeDate(2026, 1, 15), korvel::EncodeDate(2026, 3, 2),
                                      korvel::EncodeDate(2027, 12, 31)};
    for (const korvel::TDateTime day : days) {
        SCOPED_TRACE(korvel::ToQDateTime(day).toString(QStringLiteral("dd/MM/yyyy")).toStdString());
        auto fresh = korvel::database::createFreshDatabase();
        oracle::Session& s = *fresh.session;
        s.setSysdate(day + 0.4);
        korvel::database::loadDemo(s);
        // The fields the save reads: the supplier's (or client's) state and CNPJ, the company's
        // CNPJ, number, series, model and date of issue.
        auto st = s.prepare(QStringLiteral(
            "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.CHAVE_ACESSO_NFE, E.CODIGO_ORGAO_SEFAZ, NVL(F.CGC, L.CGC), C.CGC, N.NOTA_ENTRADA, N.SERIE,"
            "       M.CODIGO_MODELO_DOCUMENTO, N.DATA_EMISSAO"
            "  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F, KORVEL_FIN.CLIENTE L, KORVEL_MAT.ESTADO E,"
            "       KORVEL_FIS.EMPRESA C, KORVEL_FIS.MODELO_DOCUMENTO_EFD M"
            " WHERE F.CODIGO_FORNECEDOR (+) = N.CODIGO_FORNECEDOR AND L.CODIGO_CLIENTE (+) = N.CODIGO_CLIENTE"
            "   AND E.UF = NVL(F.UF, L.UF) AND C.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
            "   AND M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD AND M.ELETRONICO = 1"
            " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
        st->execute();
        int checked = 0;
        while (st->next()) {
            SCOPED_TRACE(st->value(0).AsString().toStdString());
            QString mensagens;
            const QString divergencia = korvel::U_Digitos_Verificadores::ValidaChaveAcesso(
                st->value(1).AsString(), int(st->value(2).AsInteger()), st->value(3).AsString(), st->value(4).AsString(),
                int(st->value(5).AsInteger()), st->value(6).AsString().toInt(), st->value(7).AsString().toInt(),
                st->value(8).AsDateTime(), mensagens);
            EXPECT_EQ(divergencia, QString()) << st->value(1).AsString().toStdString();
            ++checked;
        }
        EXPECT_EQ(checked, 16) << "every electronic demo invoice has its key";
        // The manifestation history names the first invoice's key.
        EXPECT_EQ(s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.HISTORICO_MANIFESTO H, KORVEL_MAT.NOTA_ENTRADA N"
                                               " WHERE N.CHAVE_ACESSO_NFE = H.CHAVE_ACESSO AND N.SEQUENCIAL_NOTA_ENTRADA = 1")).AsInteger(), 2);
    }
}

} // namespace
