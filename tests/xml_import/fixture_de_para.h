#pragma once
// The mapping form on the demo database: documents collected for company 1 and imported from the
// invoice list's import tab, or handed to the form directly as the XML dialog and the multi-CT-e
// import do.
#include "../invoices/browse_fixture.h"
#include "documentos_xml.h"

#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "platform/data/memtable.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <functional>

namespace korvel::test {

using MapeamentoForm = xml_import::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

class DeParaFixture : public BrowseFixture {
protected:
    void SetUp() override
    {
        BrowseFixture::SetUp();
        if (IsSkipped())
            return;
        // The units and outgoing-invoice items the grid reads come with the sales side's
        // schema; a database built without it gets them here.
        const char* const tabelas[][2] = {
            {"SELECT 1 FROM KORVEL_MAT.UNIDADE_MEDIDA WHERE 1 = 0",
             "CREATE TABLE KORVEL_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA VARCHAR2(6) NOT NULL, DESCRICAO VARCHAR2(40),"
             " CONSTRAINT PK_UNIDADE_MEDIDA PRIMARY KEY (CODIGO_UNIDADE_MEDIDA))"},
            {"SELECT 1 FROM KORVEL_VEN.ITEM_SAIDA_PRODUTO WHERE 1 = 0",
             "CREATE TABLE KORVEL_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA NUMBER(12) NOT NULL, SEQUENCIAL_NOTA_SAIDA NUMBER(12) NOT NULL,"
             " CODIGO_PRODUTO VARCHAR2(20), CODIGO_UNIDADE_MEDIDA VARCHAR2(6), QUANTIDADE NUMBER(15,4), VALOR_UNITARIO NUMBER(15,6),"
             " PESO NUMBER(15,3), CONSTRAINT PK_ITEM_SAIDA_PRODUTO PRIMARY KEY (SEQUENCIAL_ITEM_SAIDA))"},
            {"SELECT DATA_SAIDA FROM KORVEL_MAT.NOTA_SAIDA WHERE 1 = 0", "ALTER TABLE KORVEL_MAT.NOTA_SAIDA ADD (DATA_SAIDA DATE)"},
        };
        for (const auto& t : tabelas) {
            try {
                session->execute(QString::fromLatin1(t[0]));
            } catch (const std::exception&) {
                run(QString::fromLatin1(t[1]));
            }
        }
    }
    void TearDown() override
    {
        if (form)
            form->Free();
        form = nullptr;
        BrowseFixture::TearDown();
    }

    // A document the tax authority handed over, collected for company 1 with its XML.
    void coleta(const QString& chave, const QString& especie, const QString& xml, int numero, const QString& cnpj)
    {
        static int id = 500;
        ++id;
        session->execute("INSERT INTO KORVEL_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CHAVE_ACESSO, CODIGO_EMPRESA, SITUACAO_NFE,"
                         " ESPECIE, SERIE, NNF, CNPJ_EMITENTE, DATA_EMISSAO, HANDLE, NSU, CIENCIAOPERACAO_CONFIRMADA, IGNORAR_IMPORTACAO)"
                         " VALUES (:ID, :C, 1, 'AUTORIZADA', :E, '1', :N, :CNPJ, TRUNC(SYSDATE) - 2, :ID, :ID, 'S', 0)",
                         {{"ID", id}, {"C", chave}, {"E", especie}, {"N", numero}, {"CNPJ", cnpj}});
        session->execute("INSERT INTO KORVEL_FIS.MDE_XMLNFE (ID_MDEXMLNFE, CHAVE_ACESSO, ARQUIVO_XML) VALUES (:ID, :C, :X)",
                         {{"ID", id}, {"C", chave}, {"X", xml}});
        session->commit();
    }
    void coleta(const documentos::NFe& d) { coleta(d.chave(), QStringLiteral("NFE"), d.xml(), d.numero, d.cnpjEmitente); }
    void coleta(const documentos::CTe& d) { coleta(d.chave(), QStringLiteral("CTE"), d.xml(), d.numero, d.cnpjEmitente); }

    // Marks the document on the import tab and imports it; the mapping form it opens is handed
    // to `olha` (checks, answers) and then cancelled. Dialogs before the form go in `antes`.
    // The import tab over the last days with the document marked.
    invoices::TF_Nota_Entrada_Novo* marcaNaAba(const QString& chave)
    {
        auto* f = abreLista();
        f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
        f->edtEmissaoInicial->SetDate(kHoje - 5);
        clica(f->btnLocaliza);
        EXPECT_TRUE(f->Q_ImportaXML->Locate("CHAVE", Variant(chave))) << chave.toStdString();
        f->Q_ImportaXML->Edit();
        f->Q_ImportaXML->FieldByName("CHECK_XML")->SetAsInteger(1);
        f->Q_ImportaXML->Post();
        return f;
    }
    void importaPelaAba(const QString& chave, const std::function<void(MapeamentoForm*)>& olha,
                        const std::function<void(ui::UiScript&)>& antes = {})
    {
        auto* f = marcaNaAba(chave);
        bool aberto = false;
        {
            ui::UiScript script;
            if (antes)
                antes(script);
            script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](ui::TForm* t) {
                aberto = true;
                auto* m = qobject_cast<MapeamentoForm*>(t);
                ASSERT_NE(m, nullptr);
                olha(m);
                m->SetModalResult(ui::mrCancel);
            });
            clica(f->b_importa_nota);
            EXPECT_EQ(script.Pending(), 0) << f->redtResultado->Text().toStdString();
        }
        EXPECT_TRUE(aberto) << f->redtResultado->Text().toStdString();
    }

    // The form with a document bound, as the XML dialog hands it over; not yet shown.
    MapeamentoForm* criaForm(const QString& xml, const QString& especie)
    {
        form = ui::CreateForm<MapeamentoForm>(nullptr);
        form->CodigoEmpresa = 1;
        form->UfEmpresa = QStringLiteral("GO");
        form->nEspecie = especie;
        form->XMLDocument1->SetActive(false);
        form->XMLDocument1->SetXML(xml);
        form->ExecutaWS(especie);
        return form;
    }

    // The rows of a memory table, the named fields of each joined by '|'.
    static QStringList linhas(TDataSet* t, const QStringList& campos)
    {
        QStringList out;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList r;
            for (const QString& c : campos)
                r << t->FieldByName(c)->AsString();
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    static QStringList titulos(MapeamentoForm* m)
    {
        return linhas(m->RxMTitulos, {"NumeroDuplicata", "Valor", "DataVencimento", "Aprovado", "Adiantamento", "Fornecedor"});
    }

    // An advance paid to a supplier: its payable title (origin 'A') and the advance record.
    void adiantamento(int seq, int fornecedor, const QString& numero, double valor, bool liquidado, int anoOc = 0, int numeroOc = 0)
    {
        session->execute("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
                         " DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO, VALOR, ORIGEM, SITUACAO, SITUACAO_APROVACAO, DATA_BAIXA)"
                         " VALUES (:S, 1, :F, :N, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) - 10, :V, :V, 'A', 'A', 'A', :B)",
                         {{"S", seq}, {"F", fornecedor}, {"N", numero}, {"V", valor},
                          {"B", liquidado ? Variant::FromDate(kHoje - 10) : Variant()}});
        session->execute("INSERT INTO KORVEL_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR,"
                         " VALOR_RESSARCIMENTO, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (:S, :S, 0, :A, :O)",
                         {{"S", seq}, {"A", anoOc ? Variant(anoOc) : Variant()}, {"O", numeroOc ? Variant(numeroOc) : Variant()}});
        session->commit();
    }

    MapeamentoForm* form = nullptr;
};

} // namespace korvel::test
