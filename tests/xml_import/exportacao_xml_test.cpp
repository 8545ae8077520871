// The export of stored supplier XMLs: the invoices of a company and entry period whose XML the
// database keeps, marked and written into the company's export folder, one folder per tax number
// and entry month; opened from the invoice list's import tab.
#include "fixture_de_para.h"

#include "xml_import/U_Nota_Entrada_ExportarXml.h"

#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/aberturas_importacao.h"
#include "platform/core/erro_interno.h"
#include "xml_import/aberturas_lista.h"
#include "platform/ui/screenshot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::kHoje;
using korvel::xml_import::TF_Nota_Entrada_ExportarXml;

namespace exportacao_xml_test {

class ExportacaoXml : public test::DeParaFixture {
protected:
    void SetUp() override
    {
        DeParaFixture::SetUp();
        ASSERT_TRUE(pasta.isValid());
        base = pasta.filePath(QStringLiteral("xml fiscal"));
        session->execute("INSERT INTO KORVEL_FIS.PARAMETRO_LIVROS (CODIGO_EMPRESA, CAMINHO_BASE) VALUES (1, :B)", {{"B", base}});
        run("UPDATE KORVEL_FIS.EMPRESA SET CGC = '47.382.916/0001-17' WHERE CODIGO_EMPRESA = 1");
        // The stored XMLs of the demo's invoices 1, 2 and 4; invoice 3 has none.
        for (int seq : {1, 2, 4}) {
            const QString chave = valor(QStringLiteral("SELECT CHAVE_ACESSO_NFE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(seq));
            chaves[seq] = chave;
            session->execute("INSERT INTO KORVEL_FIS.MDE_XMLNFE (ID_MDEXMLNFE, CHAVE_ACESSO, ARQUIVO_XML) VALUES (:I, :C, :X)",
                             {{"I", 900 + seq}, {"C", chave}, {"X", xmlDe(seq)}});
        }
        session->commit();
    }
    void TearDown() override
    {
        if (exportar)
            exportar->Free();
        exportar = nullptr;
        DeParaFixture::TearDown();
    }
    static QString xmlDe(int seq)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\"><NFe><infNFe><ide><nNF>%1</nNF></ide>"
                              "<infAdic><infCpl>Recebida em Trindade - ação nº %1</infCpl></infAdic></infNFe></NFe></nfeProc>")
            .arg(seq);
    }
    TF_Nota_Entrada_ExportarXml* abre(const Variant& empresa = Variant(1))
    {
        exportar = CreateForm<TF_Nota_Entrada_ExportarXml>(nullptr);
        exportar->DataInicialEd->SetDate(kHoje - 30);
        exportar->DataFinalEd->SetDate(kHoje);
        exportar->EmpresaInicial = empresa;
        exportar->AtualizaDados();
        return exportar;
    }
    QStringList marcadas()
    {
        return linhas(exportar->Q_Nota_Entrada, {"CHAVE", "CHECK"});
    }
    void exporta(const std::function<void(UiScript&)>& dialogos)
    {
        UiScript script;
        dialogos(script);
        RunHandler(exportar->B_Grava, [this] { exportar->B_GravaClick(exportar->B_Grava); });
        EXPECT_EQ(script.Pending(), 0) << erros.join('\n').toStdString();
    }
    // Where the XML of that demo invoice goes: the company's digits, then its entry month.
    QString arquivoDe(int seq, int diasAtras) const
    {
        return base + QStringLiteral("/47382916000117/") + ToQDate(kHoje - diasAtras).toString(QStringLiteral("yyyy-MM"))
               + QStringLiteral("/NF") + chaves[seq] + QStringLiteral(".xml");
    }
    static void aperta(TSpeedButton* b) { RunHandler(b, [b] { b->OnClick(b); }); }
    static QString le(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(nenhum)");
    }

    QTemporaryDir pasta;
    QString base;
    QString chaves[5];
    TF_Nota_Entrada_ExportarXml* exportar = nullptr;
};

TEST_F(ExportacaoXml, TheMarkedXmlsAreWrittenUnderTheCompanysDigitsAndEntryMonthAndAnExistingFileIsKept)
{
    abre();
    EXPECT_EQ(exportar->B_Grava->Caption(), QStringLiteral("&Exportar"));
    EXPECT_FALSE(exportar->B_Novo->isVisibleTo(exportar));
    EXPECT_EQ(exportar->lbCaminho->Caption(), base);
    QStringList esperadas{chaves[1] + QStringLiteral("|0"), chaves[2] + QStringLiteral("|0"), chaves[4] + QStringLiteral("|0")};
    QStringList lidas = marcadas();
    lidas.sort();
    esperadas.sort();
    EXPECT_EQ(lidas, esperadas) << "the invoices whose XML is stored";

    // A file exported before stays as it is.
    QDir().mkpath(QFileInfo(arquivoDe(2, 4)).path());
    {
        QFile f(arquivoDe(2, 4));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("exportado antes");
    }
    aperta(exportar->b_SelecionarTodos);
    SaveScreenshot(exportar, QStringLiteral("screenshots/exportar_xml.png"));
    exporta([&](UiScript& s) {
        s.ExpectMessage(QStringLiteral("Deseja exportar o arquivo XML das Notas selecionadas?"), mrYes);
        s.ExpectMessage(QStringLiteral("Arquivos exportados com sucesso no caminho \"") + base
                            + QStringLiteral("\"!\r\n2 arquivo(s) exportado(s).\r\n1 arquivo(s) já existente(s), mantido(s) sem alteração: NF")
                            + chaves[2] + QStringLiteral(".xml"),
                        mrOk);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(le(arquivoDe(1, 1)), xmlDe(1));
    EXPECT_EQ(le(arquivoDe(4, 11)), xmlDe(4));
    EXPECT_EQ(le(arquivoDe(2, 4)), QStringLiteral("exportado antes"));
    EXPECT_EQ(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("47382916000117")});
    for (const QString& l : marcadas())
        EXPECT_TRUE(l.endsWith(QStringLiteral("|0"))) << l.toStdString() << ": the marks are cleared";
}

TEST_F(ExportacaoXml, WhenEveryMarkedFileExistsNothingIsExportedAndTheClerkIsToldSo)
{
    abre();
    exportar->Q_Nota_Entrada->Locate("CHAVE", Variant(chaves[1]));
    exportar->Q_Nota_Entrada->Edit();
    exportar->Q_Nota_Entrada->FieldByName("CHECK")->SetAsInteger(1);
    exportar->Q_Nota_Entrada->Post();
    QDir().mkpath(QFileInfo(arquivoDe(1, 1)).path());
    QFile f(arquivoDe(1, 1));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    exporta([&](UiScript& s) {
        s.ExpectMessage(QStringLiteral("Deseja exportar"), mrYes);
        s.ExpectMessage(QStringLiteral("Nenhum arquivo foi exportado para o caminho \"") + base + QStringLiteral("\".\r\n1 arquivo(s) já existente(s)"),
                        mrOk);
    });
    EXPECT_EQ(le(arquivoDe(1, 1)), QString());
}

TEST_F(ExportacaoXml, TheSelectionButtonsMarkClearAndInvert)
{
    abre();
    auto soma = [&] {
        int n = 0;
        for (const QString& l : marcadas())
            n += l.endsWith(QStringLiteral("|1"));
        return n;
    };
    exportar->Q_Nota_Entrada->First();
    exportar->Q_Nota_Entrada->Edit();
    exportar->Q_Nota_Entrada->FieldByName("CHECK")->SetAsInteger(1);
    exportar->Q_Nota_Entrada->Post();
    aperta(exportar->b_InverterSelecao);
    EXPECT_EQ(soma(), 2);
    aperta(exportar->b_SelecionarTodos);
    EXPECT_EQ(soma(), 3);
    aperta(exportar->b_DesmarcarTodos);
    EXPECT_EQ(soma(), 0);
}

TEST_F(ExportacaoXml, NothingMarkedNoFolderOrNoConfirmationWritesNothing)
{
    abre();
    exporta([](UiScript& s) { s.ExpectMessage(QStringLiteral("Não há notas fiscais selecionadas."), mrOk); });
    aperta(exportar->b_SelecionarTodos);
    exporta([](UiScript& s) { s.ExpectMessage(QStringLiteral("Deseja exportar"), mrNo); });
    EXPECT_FALSE(QFileInfo::exists(base));
    EXPECT_EQ(marcadas().filter(QStringLiteral("|1")).size(), 3) << "a refused export keeps the marks";

    run("UPDATE KORVEL_FIS.PARAMETRO_LIVROS SET CAMINHO_BASE = NULL");
    exportar->AtualizaDados();
    EXPECT_EQ(exportar->lbCaminho->Caption(), QString());
    aperta(exportar->b_SelecionarTodos);
    exporta([](UiScript& s) {
        s.ExpectMessage(QStringLiteral("É necessário configurar o Caminho Base na aba \"Importação XML\" dos Parâmetros Fiscais."), mrOk);
    });
    EXPECT_FALSE(QFileInfo::exists(base));
}

TEST_F(ExportacaoXml, ThePeriodAndTheCompanyChooseTheInvoices)
{
    abre();
    exportar->DataInicialEd->SetDate(kHoje - 5);
    exportar->AtualizaDados();
    QStringList lidas = linhas(exportar->Q_Nota_Entrada, {"CHAVE"});
    lidas.sort();
    QStringList esperadas{chaves[1], chaves[2]};
    esperadas.sort();
    EXPECT_EQ(lidas, esperadas) << "invoice 4 entered 11 days ago";
    exportar->Combo_Empresa->SetKeyValue(Variant(2));
    exportar->Combo_EmpresaCloseUp(exportar->Combo_Empresa);
    EXPECT_TRUE(exportar->Q_Nota_Entrada->IsEmpty()) << "company 2 has none of them";
    exportar->Combo_Empresa->SetKeyValue(Variant(0));
    exportar->Combo_EmpresaCloseUp(exportar->Combo_Empresa);
    EXPECT_EQ(exportar->Q_Nota_Entrada->RecordCount(), 2) << "<Todas>";
}

TEST_F(ExportacaoXml, TheImportTabsButtonOpensTheExportOfTodayForTheListsCompany)
{
    auto* f = abreLista();
    f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
    bool aberto = false;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_ExportarXml"), [&](TForm* t) {
        aberto = true;
        auto* e = qobject_cast<TF_Nota_Entrada_ExportarXml*>(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->DataInicialEd->Date(), kHoje);
        EXPECT_EQ(e->DataFinalEd->Date(), kHoje);
        EXPECT_EQ(e->Combo_Empresa->KeyValue().AsInteger(), 1);
        EXPECT_EQ(e->lbCaminho->Caption(), base);
        e->SetModalResult(mrCancel);
    });
    clica(f->cxButton2);
    EXPECT_TRUE(aberto) << erros.join('\n').toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(ExportacaoXml, TheListShowsTheLatestManifestationOfEachKey)
{
    // Invoice 1 has the demo's acknowledgement then confirmation; invoice 2 a numeric-coded one.
    session->execute("INSERT INTO KORVEL_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO)"
                     " VALUES (9701, :C, '2', TRUNC(SYSDATE))",
                     {{"C", chaves[2]}});
    session->commit();
    abre();
    QStringList lidas = linhas(exportar->Q_Nota_Entrada, {"CHAVE", "MDE", "DESCR_MDE"});
    lidas.sort();
    QStringList esperadas{chaves[1] + QStringLiteral("|Sim/Confirmado|Confirmação da Operação"),
                          chaves[2] + QStringLiteral("|Sim|Ciência da Operação"), chaves[4] + QStringLiteral("||")};
    esperadas.sort();
    EXPECT_EQ(lidas, esperadas);
    EXPECT_TRUE(exportar->view_NotasEntrada->GetColumnByFieldName("DESCR_MDE")->Visible());
    EXPECT_FALSE(exportar->view_NotasEntrada->GetColumnByFieldName("MDE")->Visible());
}

// --- opened from the list --------------------------------------------------------------------------

TEST_F(ExportacaoXml, AnOpeningTheImportDidNotRegisterIsTheProgramsFaultAndOpensNothing)
{
    auto* l = abreLista();
    struct Restaura {
        ~Restaura() { xml_import::RegistraAberturasDaLista(); }
    } restaura;
    invoices::AberturasImportacao semExportacao = invoices::Aberturas();
    semExportacao.exportaXml = nullptr;
    invoices::RegistraAberturasImportacao(semExportacao);
    UiScript s;   // no form may open
    clica(l->cxButton2);
    EXPECT_EQ(erros, QStringList{TextoErroInterno(QStringLiteral("a importação de XML não registrou esta abertura"))});
    EXPECT_TRUE(s.Shown().isEmpty());
}

} // namespace exportacao_xml_test
