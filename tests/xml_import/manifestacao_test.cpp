// The recipient manifestation windows the import tab shares with the invoice list: the event
// dialog's choices and the history of a key, whose numeric and two-letter event codes read alike.
#include "fixture_de_para.h"

#include "invoices/U_Notas_Destinadas_Mde.h"

#include "platform/ui/screenshot.h"

#include <QDateTime>

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;

namespace manifestacao_de_para_test {

class Manifestacao : public test::DeParaFixture {
protected:
    void TearDown() override
    {
        if (historico)
            historico->Free();
        historico = nullptr;
        DeParaFixture::TearDown();
    }
    void evento(int id, const QString& chave, const char* codigo, int diasAtras)
    {
        session->execute("INSERT INTO KORVEL_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO)"
                         " VALUES (:I, :C, :E, TRUNC(SYSDATE) - :D)",
                         {{"I", id}, {"C", chave}, {"E", QString::fromLatin1(codigo)}, {"D", diasAtras}});
        session->commit();
    }
    invoices::TF_HistoricoManifesto* abreHistorico(const QString& chave)
    {
        historico = CreateForm<invoices::TF_HistoricoManifesto>(nullptr);
        historico->Q_Historico->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
        historico->Q_Historico->Open();
        return historico;
    }
    invoices::TF_HistoricoManifesto* historico = nullptr;
};

TEST_F(Manifestacao, TheNumericAndTheTwoLetterCodeOfAnEventReadTheSameNewestFirst)
{
    const QString chave = doc::NFe().chave();
    const char* const codigos[] = {"1", "CO", "2", "CC", "3", "DO", "4", "OR", "X", "Z"};
    int dias = 20;
    int id = 9800;
    for (const char* c : codigos)
        evento(++id, chave, c, dias--);
    auto* h = abreHistorico(chave);
    EXPECT_EQ(linhas(h->Q_Historico, {"EVENTO", "DESCR_EVENTO"}),
              (QStringList{"Z|", "X|Desacordo", "OR|Operação não Realizada", "4|Operação não Realizada", "DO|Desconhecimento",
                           "3|Desconhecimento", "CC|Ciência da Operação", "2|Ciência da Operação", "CO|Confirmação da Operação",
                           "1|Confirmação da Operação"}));
    SaveScreenshot(h, QStringLiteral("screenshots/mde_historico_codigos.png"));

    // The synchronisation reads the key again.
    evento(9900, chave, "CC", 0);
    h->B_GravaClick(h->B_Grava);
    EXPECT_EQ(h->Q_Historico->RecordCount(), 11);
}

TEST_F(Manifestacao, AKeyWithoutHistoryShowsAnEmptyGrid)
{
    auto* h = abreHistorico(doc::CTe().chave());
    EXPECT_TRUE(h->Q_Historico->IsEmpty());
    EXPECT_EQ(h->view_Historico->DataController()->RecordCount(), 0);
}

TEST_F(Manifestacao, TheEventDialogOffersTheSixEventsAndStartsNowInBrasilia)
{
    auto* d = CreateForm<invoices::TF_Notas_Destinadas_Mde>(nullptr);
    EXPECT_EQ(d->ComboBox1->Items(), (QStringList{"Conhecimento da Operação", "Confirmação da Operação", "Desconhecimento da Operação",
                                                  "Operação não realizada", "Desacordo", "Cancelamento Desacordo"}));
    EXPECT_EQ(d->edFuso->Text(), QStringLiteral("-03:00"));
    EXPECT_LT(std::abs(d->cxDataEvento->dateTime().secsTo(ToQDateTime(Now()))), 120) << "the date and time it was created";
    EXPECT_EQ(d->B_Envia->Caption(), QStringLiteral("Envia"));
    EXPECT_EQ(d->B_Cancela->Caption(), QStringLiteral("&Cancela"));
    d->Free();
}

} // namespace manifestacao_de_para_test
