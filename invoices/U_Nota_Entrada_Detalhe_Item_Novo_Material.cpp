// What the item is and where it goes: the material with its search, the supplier's material
// code, the purchase unit, the warehouse, the remittance note and "Aplicação Direta"; entering a
// material fills the item from the register and, in the automatic entry-tax mode, from the
// entry-tax rules, locking what a rule filled.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Tela.h"

#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "invoices/U_MsgRegraNaoLocalizada.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "invoices/U_RegraImpostoEntrada.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

#include <QPointer>
#include <QScopeGuard>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
namespace tela = item::tela;
using detalhe::emEdicao;
using detalhe::habilita;

namespace {
namespace nota_entrada_detalhe_item_novo_material_local {

// The columns an entry-tax rule fills, each locked while the automatic mode is in force.
const char* const kCamposRegraImposto[] = {
    "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA", "ICMS", "REDUCAO_ICMS", "ICMS_DIFERIDO", "DIFERENCIAL_ALIQUOTA",
    "ALIQUOTA_ICMS_INTERNO", "ALIQUOTA_REDUCAO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_ESTADO_ORIGEM", "FORMATO_ICMS_ST_RETIDO",
    "SITUACAO_TRIBUTARIA_IPI", "IPI", "CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "SITUACAO_TRIBUTARIA_PIS",
    "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "CREDITO_PRESUMIDO_PIS_COFINS"};
// The descriptions cleared with their codes.
const char* const kDescricoesRegraImposto[] = {"DESCRICAO_NATUREZA_OPERACAO", "DESCRICAO_SITUACAO_TRIBUTARIA", "DESCRICAO_SITUACAO_IPI",
                                               "DESCRICAO_SITUACAO_PIS_COFINS", "DESCRICAO_BASE_CREDITO", "DESCRICAO_TIPO_CREDITO"};

// An index past the end reads the same as a null element: an empty string. The callers lean on
// this, since a rule may come back shorter than the highest index they ask for, and an empty text
// then means "the rule says nothing here".
QString textoDoElemento(const TRetornaRegra& r, size_t i) { return i < r.size() && !r[i].IsNull() ? VarToStr(r[i]).trimmed() : QString(); }
double numeroDoElemento(const TRetornaRegra& r, size_t i)
{
    bool ok = false;
    const double v = textoDoElemento(r, i).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}
// A credit flag read as an integer: empty or not a number is 0.
int inteiroDoElemento(const TRetornaRegra& r, size_t i)
{
    bool ok = false;
    const int v = textoDoElemento(r, i).toInt(&ok);
    return ok ? v : 0;
}
// A null key becomes 0, so the rule lookups get a plain number even when the invoice or the item
// lacks that column. The value passes through a double and loses any fraction.
qint64 chaveRegraImposto(const Variant& v) { return v.IsNull() ? 0 : qint64(v.AsFloat()); }

// Locks or unlocks one control. Null is accepted because both controleDoCampo and botaoDe can find
// nothing, and their results are passed straight in.
void travaControleRegra(TControl* c, bool travado)
{
    if (!c)
        return;
    c->SetEnabled(!travado);
    // Edits also get the read-only flag, while buttons and other controls have just the enabled
    // state. Both flags move together, so unlocking undoes exactly what locking did.
    if (auto* e = dynamic_cast<TCustomEdit*>(c))
        e->SetReadOnly(travado);
}

} // namespace nota_entrada_detalhe_item_novo_material_local
} // namespace

// Connects the handlers of this part of the form. Some of them are also called directly by the
// search buttons and by other methods, because writing a column from code does not pass through
// the control's exit; those callers must run the exit themselves after they write.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosMaterial()
{
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    b_fornecedor->OnClick = [this](QObject* s) { b_fornecedorClick(s); };
    Edit1->OnExit = [this](QObject* s) { Edit1Exit(s); };
    DBEdit11->OnExit = [this](QObject* s) { DBEdit11Exit(s); };
    b_almoxarifado->OnClick = [this](QObject* s) { b_almoxarifadoClick(s); };
    btnNotaRemessa->OnClick = [this](QObject* s) {
        // The state is asked at the moment of the click, so a click that arrives while the button
        // is disabled does nothing.
        if (btnNotaRemessa->Enabled())
            btnNotaRemessaClick(s);
    };
    edtNotaRemessa->OnExit = [this](QObject* s) { edtNotaRemessaExit(s); };
    cbTipoAplicacao->OnClick = [this](QObject* s) {
        // The box goes to the row before the handler runs. cbTipoAplicacaoClick may turn the
        // change back and write APLICACAO_DIRETA itself, and that later write has to be the one
        // that stays.
        tela::gravaCaixa(cbTipoAplicacao, MainTable);
        cbTipoAplicacaoClick(s);
    };
}

// --- the material --------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit1Exit(QObject*)
{
    // The material exit runs in a fixed order: the register fills the row, the tax mode is
    // decided, the rules fill the tax columns, and then direct application, the form and the
    // interstate difference are brought into line. The later steps read what the earlier ones
    // wrote, above all ID_CLASSIFICACAO_FISCAL, which the rule lookups need.
    TDataSet* item = MainTable;
    const QString codigo = texto(item, "CODIGO_MATERIAL");
    // The register's half runs only for a changed row, so passing through an unchanged item
    // leaves it alone; the entity found there is what the IPI and PIS/COFINS rules look for.
    Variant entidade(0);
    if (!codigo.isEmpty() && framework::RegistroAlterado(item))
        preencheDoCadastro(entidade);
    if (emEdicao(item) && !DBEdit1->Text().trimmed().isEmpty()) {
        // This sets vImpostoEntradaAutomatico, which the next line tests, so the two cannot be
        // swapped. When the rules give false they have already cleared their fields and sent the
        // focus back to the material, and the rest of the exit is left out.
        ConfiguraImpostoEntradaAutomatico();
        if (vImpostoEntradaAutomatico && !aplicaRegrasImposto(entidade))
            return;
    }
    VerificaAplicacaoDiretaMaterial();
    AjustaForm();
    // A new item whose distribution page is on show goes straight to that page; an item being
    // edited keeps the page it is on. The tab is asked after AjustaForm, so the answer is the
    // state in which the form was left.
    if (item && item->State() == dsInsert && tsDistribuicao->TabVisible()) {
        PageControl1->SetActivePage(tsDistribuicao);
        Q_SeriePlaca->Close();
    }
    // Read at the end, so the remembered price is the one the row holds once the register and the
    // rules are through with it.
    ValorUnitarioAntigo = valor(item, "VALOR_UNITARIO");
    RecalculaDifal();
}

// Fills the item from the material register in ten numbered steps and hands back the partner's
// entity in "entidade" for the rule lookups. It expects an open row with a material code, since it
// writes to the row throughout. An unknown material, or a new item for which no warehouse is
// found, ends it with Abort, which also ends the calling exit.
void TF_Nota_Entrada_Detalhe_Item_Novo::preencheDoCadastro(Variant& entidade)
{
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    const Variant material = bruto(item, "CODIGO_MATERIAL");
    // Taken once and used by steps 8 and 9: the default warehouse and the automatic discount are
    // proposals for a new item and must not overwrite what an existing item already holds.
    const bool novo = item->State() == dsInsert;
    // 1.
    auto existe = detalhe::abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :P_CODIGO_MATERIAL")},
                                {{QStringLiteral("P_CODIGO_MATERIAL"), Variant(texto(item, "CODIGO_MATERIAL"))}});
    // Step 1 comes before the first write, so an unknown code leaves the other columns of the row
    // as they were. Abort raises EAbort, which carries the stop up through DBEdit1Exit.
    if (existe->IsEmpty()) {
        MessageDlg(QStringLiteral("Código Informado não é um material cadastrado!"), mtError, {mbOK});
        if (DBEdit1->CanFocus())
            DBEdit1->SetFocus();
        Abort();
    }
    // 2. A blocked material is still accepted.
    if (RetornaSituacaoMaterial(texto(item, "CODIGO_MATERIAL")) == QLatin1String("B"))
        MessageDlg(QStringLiteral("Código informado pertence a um material Bloqueado, verifique!"), mtInformation, {mbOK});
    // 3.
    QStringList sqlEntidade = {QStringLiteral("SELECT E.ID_ENTIDADE FROM KORVEL_VEN.ENTIDADE E, KORVEL_MAT.FORNECEDOR F, KORVEL_FIN.CLIENTE C "
                                              "WHERE E.ID_ENTIDADE = F.ID_ENTIDADE(+) AND E.ID_ENTIDADE = C.ID_ENTIDADE(+)")};
    detalhe::Valores parceiro;
    // The invoice's partner is its supplier when it has one, otherwise its client. The outer joins
    // matter: an entity registered as a supplier but not as a client is still found, and the other
    // way round. With neither code on the invoice the client comparison is against null, which
    // matches no row.
    if (!bruto(nota, "CODIGO_FORNECEDOR").IsNull()) {
        sqlEntidade << QStringLiteral("AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR");
        parceiro = {{QStringLiteral("CODIGO_FORNECEDOR"), bruto(nota, "CODIGO_FORNECEDOR")}};
    } else {
        sqlEntidade << QStringLiteral("AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE");
        parceiro = {{QStringLiteral("CODIGO_CLIENTE"), bruto(nota, "CODIGO_CLIENTE")}};
    }
    auto ent = detalhe::abre(sqlEntidade, parceiro);
    // An entity that was not found is passed on as 0, the same value the caller starts with, so
    // the lookups receive a number in either case.
    entidade = ent->IsEmpty() || ent->Fields(0)->IsNull() ? Variant(0) : ent->Fields(0)->Value();
    // 4. The descriptions of the product on a return occurrence report of this invoice: the
    // export one when the product went in a container of the report's order.
    auto dados = detalhe::abre(
        {QStringLiteral("SELECT M.NOME, M.CODIGO_UNIDADE_MEDIDA, M.DESTACA_IPI_BASE_CALCULO_ICMS, M.ID_CLASSIFICACAO_FISCAL,"),
         QStringLiteral("       KORVEL.SO_NUMERO(CF.CODIGO_NCM) NCM, CF.CODIGO_NCM,"),
         QStringLiteral("       CASE WHEN EXISTS (SELECT 1 FROM KORVEL_VEN.PRODUTO P, KORVEL_VEN.COMPOSICAO CO"),
         QStringLiteral("                          WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND CO.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)"),
         QStringLiteral("            THEN 1 ELSE 0 END POSSUI_COMPOSICAO,"),
         QStringLiteral("       (SELECT MIN(P.DESC_EXPORTACAO) FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI,"),
         QStringLiteral("               KORVEL_VEN.PRODUTO P, KORVEL_VEN.CONTAINER_PRODUTO CP"),
         QStringLiteral("         WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
         QStringLiteral("           AND BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"),
         QStringLiteral("           AND P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
         QStringLiteral("           AND CP.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO AND CP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO) DESC_EXPORTACAO,"),
         QStringLiteral("       (SELECT MIN(P.DESCRICAO_FATURAMENTO) FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B,"),
         QStringLiteral("               KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI, KORVEL_VEN.PRODUTO P"),
         QStringLiteral("         WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
         QStringLiteral("           AND BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"),
         QStringLiteral("           AND P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL) DESCRICAO_FATURAMENTO"),
         QStringLiteral("  FROM KORVEL_MAT.MATERIAL M, KORVEL_FIS.CLASSIFICACAO_FISCAL CF"),
         QStringLiteral(" WHERE CF.ID_CLASSIFICACAO_FISCAL(+) = M.ID_CLASSIFICACAO_FISCAL AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL")},
        {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), bruto(nota, "SEQUENCIAL_NOTA_ENTRADA")}, {QStringLiteral("CODIGO_MATERIAL"), material}});
    if (!dados->IsEmpty()) {
        // 4.1
        bool devolucao = false;
        // The item counts as a return when the detail window's occurrence report query is open and
        // at least one of its rows has a report id above the empty value. The walk stops at the
        // first such row. Without a detail window it is no return, and the register's name is
        // used.
        if (TF_Nota_Entrada_Detalhe_Novo* det = detalheNota(); det && det->Q_BO->Active())
            for (det->Q_BO->First(); !det->Q_BO->Eof() && !devolucao; det->Q_BO->Next())
                devolucao = valor(det->Q_BO, "ID_BOLETIM_OCORRENCIA_DEV") > Valor();
        // The name is picked by rank. On a return the export description comes first, then the
        // billing description, then the register's name. For example, a return whose product went
        // in no container has an empty DESC_EXPORTACAO, so a filled DESCRICAO_FATURAMENTO is
        // taken. Outside a return both descriptions are ignored even when the query found them.
        QString nome = texto(dados.get(), "NOME");
        if (devolucao && !texto(dados.get(), "DESC_EXPORTACAO").isEmpty())
            nome = texto(dados.get(), "DESC_EXPORTACAO");
        else if (devolucao && !texto(dados.get(), "DESCRICAO_FATURAMENTO").isEmpty())
            nome = texto(dados.get(), "DESCRICAO_FATURAMENTO");
        grava(item, "NOME_MATERIAL", Variant(nome));
        // 4.2
        grava(item, "UNIDADE_ENTRADA", bruto(dados.get(), "CODIGO_UNIDADE_MEDIDA"));
        // The register's unit goes into UNIDADE_ENTRADA with its description beside it. It is not
        // the purchase unit: that one is CODIGO_UNIDADE_MEDIDA of the item, which unidadeCompra
        // fills later on.
        Variant descricao;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.UNIDADE_MEDIDA"), QStringLiteral("DESCRICAO"),
                                      QStringLiteral("CODIGO_UNIDADE_MEDIDA"), descricao, bruto(dados.get(), "CODIGO_UNIDADE_MEDIDA"));
        grava(item, "DESC_UNIDADE_ENTRADA", descricao);
        // 4.3
        for (const char* c : {"DESTACA_IPI_BASE_CALCULO_ICMS", "CODIGO_NCM", "NCM", "POSSUI_COMPOSICAO", "ID_CLASSIFICACAO_FISCAL"})
            grava(item, c, bruto(dados.get(), c));
        // 4.4 Boxes of a composed product count fractions.
        if (TField* caixas = campo(item, "QUANTIDADE_CAIXA"))
            caixas->SetDisplayFormat(inteiro(dados.get(), "POSSUI_COMPOSICAO") != 0 ? QStringLiteral(",0.00") : QStringLiteral(",0"));
    }
    // 5. A company abroad takes the value-added tax from the material's parameters.
    if (paisIva()) {
        // The five conditions make the parameters all or nothing: a material with four of them
        // filled returns no row and is treated like one with none, so a half-filled tax never
        // reaches the item.
        auto iva = detalhe::abre({QStringLiteral("SELECT IVA_CODIGO_CFOP, IVA_RUBRO, IVA_INCISO, IVA_CAIXA, IVA_ALIQUOTA FROM KORVEL_MAT.MATERIAL "
                                                 "WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND IVA_CODIGO_CFOP IS NOT NULL AND IVA_RUBRO IS NOT "
                                                 "NULL AND IVA_INCISO IS NOT NULL AND IVA_CAIXA IS NOT NULL AND IVA_ALIQUOTA IS NOT NULL")},
                                 {{QStringLiteral("CODIGO_MATERIAL"), material}});
        if (!iva->IsEmpty()) {
            // The value-added tax has no columns of its own for the operation, the category and
            // the rate; they go into the columns for CFOP, tax situation and ICMS. This is why
            // controleDoCampo has to tell the IVA page's controls from the ordinary ones bound to
            // the same columns.
            grava(item, "CODIGO_NATUREZA_OPERACAO", bruto(iva.get(), "IVA_CODIGO_CFOP"));
            grava(item, "CODIGO_SITUACAO_TRIBUTARIA", bruto(iva.get(), "IVA_RUBRO"));
            grava(item, "IVA_INCISO", bruto(iva.get(), "IVA_INCISO"));
            grava(item, "IVA_CAIXA", bruto(iva.get(), "IVA_CAIXA"));
            grava(item, "ICMS", bruto(iva.get(), "IVA_ALIQUOTA"));
            // The CFOP was written from code, so its exit is run by hand here, while the edit has
            // not yet been locked by this step.
            DBEdit18Exit(DBEdit18);
            // The IVA page's own fields and their exits come with that page.
            for (const char* c : {"CODIGO_SITUACAO_TRIBUTARIA", "IVA_INCISO", "IVA_CAIXA", "BASE_CALCULO_ICMS", "ICMS", "VALOR_ICMS_NFE"})
                if (TControl* campoIva = controleDoCampo(QString::fromLatin1(c))) {
                    // Of these columns, the tax situation alone has its exit run, and this comes
                    // before its lock. A column without a control on the IVA page is skipped by
                    // the surrounding test.
                    if (qstrcmp(c, "CODIGO_SITUACAO_TRIBUTARIA") == 0 && campoIva->OnExit)
                        campoIva->OnExit(campoIva->Widget());
                    nota_entrada_detalhe_item_novo_material_local::travaControleRegra(campoIva, true);
                    nota_entrada_detalhe_item_novo_material_local::travaControleRegra(botaoDe(campoIva), true);
                }
            // The CFOP edit and its button are locked by name because the CFOP is not among the
            // columns of the loop above.
            nota_entrada_detalhe_item_novo_material_local::travaControleRegra(DBEdit18, true);
            b_cfop->SetEnabled(false);
        } else {
            // This warns and moves the focus back but, unlike step 1, does not abort: the unit,
            // warehouse and discount steps below still run.
            MessageDlg(QStringLiteral("ATENÇÃO! \rO Produto informado ") + texto(item, "CODIGO_MATERIAL") + QStringLiteral(" - ") +
                           texto(item, "NOME_MATERIAL") + QStringLiteral("\r") +
                           QStringLiteral(" não possui Parametros IVA cadastrado para o mesmo! Por favor, verifique!"),
                       mtError, {mbOK});
            if (DBEdit1->CanFocus())
                DBEdit1->SetFocus();
        }
    }
    // 6. and 7.
    unidadeCompra();
    // Steps 6 and 7 belong together: the purchase unit is proposed, then the list of units is
    // reopened for the material now in the row.
    reabreUnidades();
    // 8.
    if (novo && valor(item, "CODIGO_MATERIAL") != Valor())
        almoxarifadoPadrao();
    // 9.
    if (novo) {
        // The discount needs the company's parameters and a product that shares both the material
        // and its unit of measure. A material that is no product returns no row, and
        // PERCENTUAL_DESCONTO is left alone.
        auto desconto = detalhe::abre(
            {QStringLiteral("select p.substituicao_pis_cofins, c.desconto_automatico_custo, c.percentual_desconto_custo from KORVEL_ven.produto "
                            "p, KORVEL_mat.parametro_materiais c, KORVEL_mat.material m where p.codigo_material = m.codigo_material and "
                            "p.codigo_unidade_medida = m.codigo_unidade_medida and m.codigo_material = :codigo_material and c.codigo_empresa = "
                            ":codigo_empresa")},
            {{QStringLiteral("codigo_material"), material}, {QStringLiteral("codigo_empresa"), bruto(nota, "CODIGO_EMPRESA")}});
        // With the automatic discount on and a percentage of 5, the item gets 5; if the product is
        // under PIS/COFINS substitution it gets 0 instead. The 0 is written, not skipped, so it
        // also replaces a percentage already in the row.
        if (!desconto->IsEmpty() && inteiro(desconto.get(), "DESCONTO_AUTOMATICO_CUSTO") == 1)
            grava(item, "PERCENTUAL_DESCONTO",
                  inteiro(desconto.get(), "SUBSTITUICAO_PIS_COFINS") != 0 ? Variant(0) : bruto(desconto.get(), "PERCENTUAL_DESCONTO_CUSTO"));
    }
    // 10. The register keeps the batch flag as 1; the item row as "S".
    if (emEdicao(item) && inteiro(nota, "TRANSFERENCIA") == 0) {
        // Transfers are left out of this step by the test above, so their batch page and direct
        // application box stay as they were. DECODE turns a flag that is null or other than 1 into
        // "N", so the item receives one of the two letters.
        auto tipo = detalhe::abre({QStringLiteral("SELECT DECODE(UTILIZA_LOTE_VALIDADE, 1, 'S', 'N') UTILIZA_LOTE_VALIDADE, TIPO_MATERIAL, "
                                                  "APLICACAO_DIRETA FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL")},
                                  {{QStringLiteral("CODIGO_MATERIAL"), material}});
        if (!tipo->IsEmpty()) {
            const QString lote = texto(tipo.get(), "UTILIZA_LOTE_VALIDADE");
            // The page follows the material on each pass: changing from a material with batches to
            // one without hides it again.
            tsLote->SetTabVisible(lote == QLatin1String("S"));
            grava(item, "UTILIZA_LOTE_VALIDADE", Variant(lote));
            if (texto(tipo.get(), "TIPO_MATERIAL") == QLatin1String("S"))
                grava(item, "APLICACAO_DIRETA", Variant(1));
            // The row is read back after the write above, so a material of type "S" always ends
            // with the box checked in the row and disabled. A row that already had direct
            // application at 1 gets the same lock; VerificaAplicacaoDiretaMaterial may open it
            // again afterwards for type "M".
            cbTipoAplicacao->SetEnabled(inteiro(item, "APLICACAO_DIRETA") != 1);
        }
    }
}

// The database names the purchase unit; one already chosen stays, and a failure leaves it.
void TF_Nota_Entrada_Detalhe_Item_Novo::unidadeCompra()
{
    // The whole lookup sits inside the try, because the purchase unit is a convenience: without it
    // the user can still choose a unit, so an error in the database function must not block the
    // item.
    try {
        auto q = detalhe::abre({QStringLiteral("SELECT KORVEL_MAT.F_UNIDADE_COMPRA(:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL) UNIDADE FROM DUAL")},
                               {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA")},
                                {QStringLiteral("CODIGO_MATERIAL"), bruto(MainTable, "CODIGO_MATERIAL")}});
        // The test is on the item's own column, so changing the material does not replace a unit
        // that is already there.
        if (texto(MainTable, "CODIGO_UNIDADE_MEDIDA").isEmpty() && !q->IsEmpty())
            grava(MainTable, "CODIGO_UNIDADE_MEDIDA", q->Fields(0)->Value());
    } catch (const EAbort&) {
        // EAbort is the signal to stop the current action, not an error to be ignored. It is
        // caught first and passed on; otherwise the general handler below could swallow it.
        throw;
    } catch (const std::exception&) {
    }
}

// The query takes its parameter when it opens, so the list has to be closed, given the new
// material and opened again. Call this after the material in the row has changed, or the list will
// show the units of the previous one.
void TF_Nota_Entrada_Detalhe_Item_Novo::reabreUnidades()
{
    Q_Unidade->Close();
    Q_Unidade->ParamByName(QStringLiteral("material"))->SetValue(bruto(MainTable, "CODIGO_MATERIAL"));
    Q_Unidade->Open();
}

// The material's own warehouse when it is the company's; else its lowest active stock warehouse
// in the company (one without a company counts); else its own warehouse.
void TF_Nota_Entrada_Detalhe_Item_Novo::almoxarifadoPadrao()
{
    // Proposes the warehouse of a new item. Both ways of finding one end in DBEdit11Exit, which
    // validates the warehouse and fills its name; that exit can abort, and then the material exit
    // stops as well.
    TDataSet* item = MainTable;
    const Variant empresa = bruto(notaAberta(), "CODIGO_EMPRESA");
    const Variant material = bruto(item, "CODIGO_MATERIAL");
    auto proprio = detalhe::abre({QStringLiteral("SELECT nvl(M.CODIGO_ALMOXARIFADO,-1)CODIGO_ALMOXARIFADO FROM KORVEL_mat.material M, "
                                                 "KORVEL_mat.v_almoxarifado A WHERE M.Codigo_Almoxarifado = A.Codigo_Almoxarifado AND "
                                                 "A.Codigo_Empresa = :Codigo_Empresa AND M.codigo_material = :codigo_material")},
                                 {{QStringLiteral("Codigo_Empresa"), empresa}, {QStringLiteral("codigo_material"), material}});
    // A row here means the material's own warehouse belongs to the invoice's company. That settles
    // the matter, and the stock is not searched.
    if (!proprio->IsEmpty()) {
        if (valor(proprio.get(), "CODIGO_ALMOXARIFADO") != Valor::De(Variant(-1))) {
            grava(item, "CODIGO_ALMOXARIFADO", bruto(proprio.get(), "CODIGO_ALMOXARIFADO"));
            DBEdit11Exit(DBEdit11);
        }
        return;
    }
    // With active stock in warehouses 7 and 12 of the company, the minimum gives 7. The inner nvl
    // lets a warehouse without a company pass as if it were this company's. With no active stock
    // the outer nvl falls back to the material's own warehouse, even though the first query has
    // just shown it is not one of this company.
    auto estoque = detalhe::abre(
        {QStringLiteral("SELECT nvl((SELECT min(e.codigo_almoxarifado) FROM KORVEL_mat.estoque e, KORVEL_mat.v_almoxarifado a WHERE e.ativo "
                        "= '1' AND e.codigo_almoxarifado = a.codigo_almoxarifado AND e.Codigo_Material = m.Codigo_Material AND "
                        "nvl(a.codigo_empresa,:codigo_empresa) = :codigo_empresa),m.Codigo_Almoxarifado ) codigo_almoxarifado FROM "
                        "KORVEL_MAT.Material m WHERE codigo_material = :cod_material")},
        {{QStringLiteral("codigo_empresa"), empresa}, {QStringLiteral("cod_material"), material}});
    // Null is reached when there is neither active stock nor a warehouse on the material. The item
    // cannot go on without one, so the focus returns to the material and the exit is aborted.
    if (estoque->IsEmpty() || estoque->Fields(0)->IsNull()) {
        MessageDlg(QStringLiteral("Este material não possui almoxarifado !"), mtError, {mbOK});
        if (DBEdit1->CanFocus())
            DBEdit1->SetFocus();
        Abort();
    }
    grava(item, "CODIGO_ALMOXARIFADO", estoque->Fields(0)->Value());
    DBEdit11Exit(DBEdit11);
}

// Returns an empty text for a code the view does not know. The caller compares with "B" alone, so
// an unknown or empty situation does not raise the warning about blocked materials.
QString TF_Nota_Entrada_Detalhe_Item_Novo::RetornaSituacaoMaterial(const QString& codigoMaterial)
{
    // The register's situation: "D" unblocked, "B" blocked.
    auto q = detalhe::abre({QStringLiteral("SELECT SITUACAO FROM KORVEL_MAT.V_MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL")},
                           {{QStringLiteral("CODIGO_MATERIAL"), Variant(codigoMaterial)}});
    return q->IsEmpty() ? QString() : texto(q.get(), "SITUACAO");
}

// Searches for a material and then acts as if the user had typed it. The statement is built in
// parts, the shared search window is borrowed to colour blocked materials, and the choice goes
// through DBEdit1Exit, so the register and the tax rules are applied just as for a typed code.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_fornecedorClick(QObject*)
{
    TDataSet* nota = notaAberta();
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    // The supplier's codes are shown when the setting is on and the invoice has a supplier; an
    // invoice from a client falls back to the plain search. In the supplier form, NVL over the
    // outer join keeps materials with no supplier record at all, while those recorded just for
    // other suppliers drop out.
    const bool porFornecedor = detalhe::inteiro(detalhe::configuracao("utiliza_material_fornecedor")) == 1 &&
                               !bruto(nota, "CODIGO_FORNECEDOR").IsNull();
    QStringList sql;
    if (porFornecedor)
        sql << QStringLiteral("SELECT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\", P.CODIGO_PRODUTO \"Código Produto\",")
            << QStringLiteral("       CASE M.SITUACAO WHEN 'D' THEN 'Desbloqueado' WHEN 'B' THEN 'Bloqueado' END \"Situação\",")
            << QStringLiteral("       MF.CODIGO_MATERIAL_FORNECEDOR \"Código Fornecedor\"")
            << QStringLiteral("  FROM KORVEL_MAT.V_MATERIAL M, KORVEL_VEN.PRODUTO P, KORVEL_MAT.MATERIAL_FORNECEDOR MF")
            << QStringLiteral(" WHERE P.CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL AND MF.CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL")
            // The supplier is bound, not pasted into the statement.
            << QStringLiteral("   AND NVL(MF.CODIGO_FORNECEDOR,:CODIGO_FORNECEDOR) = :CODIGO_FORNECEDOR");
    else
        sql << QStringLiteral("SELECT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\", P.CODIGO_PRODUTO \"Código Produto\",")
            << QStringLiteral("       CASE M.SITUACAO WHEN 'D' THEN 'Desbloqueado' WHEN 'B' THEN 'Bloqueado' END \"Situação\"")
            << QStringLiteral("  FROM KORVEL_MAT.V_MATERIAL M, KORVEL_VEN.PRODUTO P")
            << QStringLiteral(" WHERE P.CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL");
    // When the category asks for an occurrence report, the list is narrowed to materials whose
    // product appears on one. The text starts with AND, so both statements above have to end
    // inside their WHERE clause.
    if (inteiro(Q_Categoria, "SOLICITAR_BOLETIM_OCORRENCIA") == 1)
        sql << QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I, KORVEL_VEN.PRODUTO P WHERE "
                              "I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL) ");
    detalhe::Valores valores;
    // Tied to the same condition as the statement: the parameter exists in the supplier form and
    // not in the plain one, so the two must change together.
    if (porFornecedor)
        valores = {{QStringLiteral("CODIGO_FORNECEDOR"), bruto(nota, "CODIGO_FORNECEDOR")}};
    // The search builds its grid for each statement: the colours go on the grid it shows.
    framework::TF_PesquisaGlobal2* p = framework::F_PesquisaGlobal2;
    // The search window is one global object shared with other screens, so its present handler is
    // kept, called from the new one and put back afterwards.
    const TNotifyEvent mostra = p->OnShow;
    p->OnShow = [this, p, mostra](QObject* s) {
        p->DBGrid1->OnDrawColumnCell = [this, p](int linha, TColumn*, TCustomDBGrid::TCellStyle& estilo) {
            estilo.TextColor = CorGridPesquisa(p->Query, linha, p->DBGrid1->hasFocus());
        };
        // The colour handler is set when the window shows, by which time the grid may already hold
        // its rows; reloading makes them take the colours.
        p->DBGrid1->Reload();
        if (mostra)
            mostra(s);
    };
    // The clean-up sits in a destructor so that it also runs when the search ends in an exception.
    // Without it the shared window would keep handlers that point to this form and to locals of
    // this call.
    struct Restaura {
        framework::TF_PesquisaGlobal2* p;
        TNotifyEvent mostra;
        ~Restaura()
        {
            p->OnShow = mostra;
            if (p->DBGrid1)
                p->DBGrid1->OnDrawColumnCell = nullptr;
        }
    } restaura{p, mostra};
    const Variant r = detalhe::pesquisaGlobal2(sql.join(QLatin1Char('\n')), 2, 1, 1, valores);
    TField* codigo = campo(MainTable, "CODIGO_MATERIAL");
    // Nothing is written when no choice was made, when the material code is locked, or when the
    // row is not being edited. The exit is left out too, so the item stays exactly as it was.
    if (r.IsNull() || !codigo || codigo->ReadOnly() || !emEdicao(MainTable))
        return;
    codigo->SetValue(r);
    DBEdit1Exit(b_fornecedor);
}

// The colour of one row's text in the material search. An invalid QColor, the result when no case
// applies, stands for "no colour of its own".
QColor TF_Nota_Entrada_Detalhe_Item_Novo::CorGridPesquisa(TDataSet* pesquisa, int linha, bool gradeFocada) const
{
    // Tested before the situation, so the current row of a focused grid is white even when the
    // material is blocked. Once the grid loses the focus, the same row turns red like other
    // blocked ones.
    if (gradeFocada && linha == pesquisa->CurrentRowIndex())
        return QColor(Qt::white);
    // The field name and the word compared below are the alias and the CASE text of the statements
    // in b_fornecedorClick, so a change there has to be repeated here. If the column is missing,
    // no row is coloured red.
    TField* situacao = pesquisa->FindField(QStringLiteral("Situação"));
    if (situacao && VarToStr(pesquisa->RowValue(linha, situacao)) == QLatin1String("Bloqueado"))
        return QColor(Qt::red);
    return QColor();
}

// The supplier's own code of the material: it names the material without the material exit.
void TF_Nota_Entrada_Detalhe_Item_Novo::Edit1Exit(QObject*)
{
    const QString codigo = Edit1->Text().trimmed();
    // Moving the focus or opening a message can raise this exit again while it is still running.
    // The guard makes the inner call return at once, so the lookup and its message do not repeat.
    detalhe::Reentrada guarda(saindoCodigoFornecedor_);
    if (codigo.isEmpty() || !guarda.livre())
        return;
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    TField* material = campo(item, "CODIGO_MATERIAL");
    // 1.
    auto q = detalhe::abre({QStringLiteral("SELECT M.NOME, M.CODIGO_MATERIAL FROM KORVEL_MAT.MATERIAL M, KORVEL_MAT.MATERIAL_FORNECEDOR MF WHERE "
                                           "M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL AND MF.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND "
                                           "MF.CODIGO_MATERIAL_FORNECEDOR = :CODIGO_MATERIAL_FORNECEDOR")},
                           {{QStringLiteral("CODIGO_FORNECEDOR"), bruto(nota, "CODIGO_FORNECEDOR")},
                            {QStringLiteral("CODIGO_MATERIAL_FORNECEDOR"), Variant(codigo)}});
    // 2.
    if (!q->IsEmpty()) {
        // The material changes just when its field may be written, while the supplier's code is
        // recorded in an editable row regardless. Name and code are written from the same result,
        // so they stay a pair.
        if (material && !material->ReadOnly() && emEdicao(item)) {
            grava(item, "NOME_MATERIAL", bruto(q.get(), "NOME"));
            grava(item, "CODIGO_MATERIAL", bruto(q.get(), "CODIGO_MATERIAL"));
        }
        if (emEdicao(item))
            grava(item, "CODIGO_MATERIAL_FORNECEDOR", Variant(codigo));
        // After a match the focus jumps over the material edit to the next field, DBEdit19 if it
        // is on show and DBEdit13 if not. The cast gives both branches a common type.
        TControl* proximo = DBEdit19->Visible() ? static_cast<TControl*>(DBEdit19) : DBEdit13;
        if (proximo->CanFocus())
            proximo->SetFocus();
    } else {
        MessageDlg(QStringLiteral("Código Material Fornecedor não Cadastrado !"), mtError, {mbOK});
        if (DBEdit1->CanFocus())
            DBEdit1->SetFocus();
    }
    // 3. The units follow the material in the row, whichever it is.
    try {
        // Reached after a failed search too; then the units come from the material that was
        // already in the row. The description is looked up with the unit just read, so the order
        // of the two lookups matters.
        if (emEdicao(item)) {
            Variant unidade;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.MATERIAL"), QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
                                          QStringLiteral("CODIGO_MATERIAL"), unidade, bruto(item, "CODIGO_MATERIAL"));
            grava(item, "UNIDADE_ENTRADA", unidade);
            Variant descricao;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.UNIDADE_MEDIDA"), QStringLiteral("DESCRICAO"),
                                          QStringLiteral("CODIGO_UNIDADE_MEDIDA"), descricao, unidade);
            grava(item, "DESC_UNIDADE_ENTRADA", descricao);
            grava(item, "CODIGO_MATERIAL_FORNECEDOR", Variant(codigo));
        }
    } catch (const EAbort&) {
        // As in unidadeCompra, a stop request passes through while other errors are dropped:
        // missing unit data does not keep the user from going on.
        throw;
    } catch (const std::exception&) {
    }
    if (emEdicao(item))
        unidadeCompra();
    // Outside the edit test, so the list matches the row's material even when the row is just
    // being viewed.
    reabreUnidades();
    // 4.
    if (item && item->State() == dsInsert && valor(item, "CODIGO_MATERIAL") != Valor()) {
        // A new item takes the register's warehouse directly. The company check and the stock
        // search of almoxarifadoPadrao belong to the material exit and do not run on this path.
        auto a = detalhe::abre({QStringLiteral("SELECT Codigo_Almoxarifado FROM KORVEL_MAT.Material WHERE Codigo_Material = :cod_material")},
                               {{QStringLiteral("cod_material"), bruto(item, "CODIGO_MATERIAL")}});
        if (a->IsEmpty())
            recusa(QStringLiteral("Este material não possui almoxarifado !"));
        grava(item, "CODIGO_ALMOXARIFADO", a->Fields(0)->Value());
    }
}

// --- the warehouse -------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit11Exit(QObject*)
{
    TDataSet* item = MainTable;
    // A locked warehouse or a row that is not being edited is not validated again. The same test
    // applies when almoxarifadoPadrao or the search button calls this method: with the edit
    // locked, the code they wrote stays and the name is not refreshed.
    if (!DBEdit11->Enabled() || DBEdit11->ReadOnly() || !emEdicao(item))
        return;
    // A new item is checked against the invoice's company; an existing one against the company
    // stored in its own row.
    const Variant empresa = item->State() == dsInsert ? bruto(notaAberta(), "CODIGO_EMPRESA") : bruto(item, "CODIGO_EMPRESA");
    QString nome;
    // The detail window does the validation and answers with the warehouse's name. An empty
    // answer, or no detail window to ask, means the warehouse is not accepted and aborts the exit.
    // Without a warehouse code there is nothing to validate, and the name is cleared below.
    if (valor(item, "CODIGO_ALMOXARIFADO") > Valor()) {
        TF_Nota_Entrada_Detalhe_Novo* det = detalheNota();
        if (det)
            nome = det->ValidaAlmoxarifado(valor(item, "CODIGO_MATERIAL").AsFloat(), Valor::De(empresa).AsFloat(),
                                           valor(item, "CODIGO_ALMOXARIFADO").AsFloat());
        if (nome.isEmpty())
            Abort();
    }
    // An empty name is stored as null, so clearing the code also removes the name of the previous
    // warehouse.
    grava(item, "NOME_ALMOXARIFADO", nome.isEmpty() ? Variant() : Variant(nome));
}

// Offers the company's warehouses where the material has active stock. The comparison with the
// company is a plain equality, so a warehouse without a company, which almoxarifadoPadrao would
// accept, is not on this list.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_almoxarifadoClick(QObject*)
{
    if (DBEdit11->CanFocus())
        DBEdit11->SetFocus();
    const Variant r = detalhe::pesquisaGlobal({QStringLiteral("SELECT A.nome \"Nome\", A.Codigo_Almoxarifado \"Código\" FROM KORVEL_MAT.v_Almoxarifado A, "
                                                              "KORVEL_mat.estoque E WHERE A.codigo_almoxarifado = E.codigo_almoxarifado AND "
                                                              "A.Codigo_Empresa = :empresa AND E.ativo = 1 AND E.codigo_material = :codigo_material")},
                                              2, false,
                                              {{QStringLiteral("empresa"), bruto(notaAberta(), "CODIGO_EMPRESA")},
                                               {QStringLiteral("codigo_material"), bruto(MainTable, "CODIGO_MATERIAL")}});
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    grava(MainTable, "CODIGO_ALMOXARIFADO", r);
    // The chosen code is validated and named in the same way as a typed one.
    DBEdit11Exit(b_almoxarifado);
}

// --- the remittance note -------------------------------------------------------------------------

namespace {
namespace nota_entrada_detalhe_item_novo_material_local {
// Issued storage remittances to the supplier's entity that carry the item's material.
const char* const kNotaRemessaDe =
    "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_VEN.CATEGORIA_PEDIDO CP, KORVEL_FIN.CLIENTE C, KORVEL_MAT.FORNECEDOR F, "
    "KORVEL_VEN.ITEM_SAIDA_PRODUTO I, KORVEL_VEN.PRODUTO P WHERE NS.SITUACAO = 'I' AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = "
    "NS.SEQUENCIAL_CATEGORIA_PEDIDO AND CP.REMESSA_ARMAZENAGEM = 1 AND C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE AND C.ID_ENTIDADE = "
    "F.ID_ENTIDADE AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA AND "
    "P.CODIGO_PRODUTO = I.CODIGO_PRODUTO AND P.CODIGO_MATERIAL = :CODIGO_MATERIAL";
} // namespace nota_entrada_detalhe_item_novo_material_local
} // namespace

// Searches with the same conditions that the exit uses to check a number, so a note picked here is
// looked up again under identical rules. Keep the conditions in the shared text: if the two
// statements drifted apart, the list could offer notes that the exit refuses.
void TF_Nota_Entrada_Detalhe_Item_Novo::btnNotaRemessaClick(QObject*)
{
    if (edtNotaRemessa->CanFocus())
        edtNotaRemessa->SetFocus();
    // DISTINCT is needed because the join yields one row per note item, and a note may carry the
    // material several times. ORDER BY 2 sorts by the departure date, oldest first.
    const Variant r = detalhe::pesquisaGlobal2(
        QStringLiteral("SELECT DISTINCT NS.NOTA_SAIDA \"Nota Saída\", NS.DATA_SAIDA \"Data Saída\"") + QString::fromLatin1(nota_entrada_detalhe_item_novo_material_local::kNotaRemessaDe) +
            QStringLiteral(" ORDER BY 2"),
        1, 1, 1,
        {{QStringLiteral("CODIGO_FORNECEDOR"), bruto(notaAberta(), "CODIGO_FORNECEDOR")},
         {QStringLiteral("CODIGO_MATERIAL"), bruto(MainTable, "CODIGO_MATERIAL")}});
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    grava(MainTable, "NOTA_REMESSA", r);
    edtNotaRemessaExit(btnNotaRemessa);
}

// The row keeps the note twice: NOTA_REMESSA is the number the user sees and SEQUENCIAL_NOTA_SAIDA
// the key found for it. This exit keeps them in step, so code that writes the number has to call
// it.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtNotaRemessaExit(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    // Removing the number must also remove the key, otherwise the item would remain tied to a note
    // that the screen no longer shows.
    if (texto(item, "NOTA_REMESSA").isEmpty()) {
        grava(item, "SEQUENCIAL_NOTA_SAIDA", Variant());
        return;
    }
    // Should several issued notes share the number, MIN settles on the lowest key, so the same
    // number leads to the same note each time.
    auto q = detalhe::abre({QStringLiteral("SELECT MIN(NS.SEQUENCIAL_NOTA_SAIDA) SEQUENCIAL_NOTA_SAIDA") + QString::fromLatin1(nota_entrada_detalhe_item_novo_material_local::kNotaRemessaDe) +
                            QStringLiteral(" AND NS.NOTA_SAIDA = :NOTA_SAIDA")},
                           {{QStringLiteral("CODIGO_FORNECEDOR"), bruto(notaAberta(), "CODIGO_FORNECEDOR")},
                            {QStringLiteral("CODIGO_MATERIAL"), bruto(item, "CODIGO_MATERIAL")},
                            {QStringLiteral("NOTA_SAIDA"), bruto(item, "NOTA_REMESSA")}});
    // An aggregate without GROUP BY returns one row even when nothing matches, so it is the null
    // test that detects an unknown note. The key is cleared before Abort, so the row does not keep
    // the one of the previous number.
    if (q->IsEmpty() || q->Fields(0)->IsNull()) {
        MessageDlg(QStringLiteral("Atenção! Nota Remessa não localizada. Por favor verifique."), mtInformation, {mbOK});
        grava(item, "SEQUENCIAL_NOTA_SAIDA", Variant());
        Abort();
    }
    grava(item, "SEQUENCIAL_NOTA_SAIDA", q->Fields(0)->Value());
}

// --- direct application --------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::VerificaAplicacaoDiretaMaterial()
{
    // Brings the box into line with the material's type. Type "P" may not have direct application,
    // type "M" follows the register unless an approved purchase order exists, and other types pass
    // through untouched. It is called from the material exit and from the box's own click.
    TDataSet* item = MainTable;
    auto q = detalhe::abre({QStringLiteral(" SELECT nvl(APLICACAO_DIRETA,0)APLICACAO_DIRETA, TIPO_MATERIAL FROM KORVEL_MAT.Material WHERE "
                                           "codigo_material = :cod_material ")},
                           {{QStringLiteral("cod_material"), bruto(item, "CODIGO_MATERIAL")}});
    const QString tipo = texto(q.get(), "TIPO_MATERIAL");
    if (tipo == QLatin1String("P") && cbTipoAplicacao->Checked()) {
        // Row and box are both put back before the refusal is given, so the two agree when the
        // user returns to the form.
        if (emEdicao(item))
            grava(item, "APLICACAO_DIRETA", Variant(0));
        cbTipoAplicacao->SetChecked(false);
        recusa(QStringLiteral("ATENÇÃO! Não é possível selecionar a opção Aplicação Direta pois se trata de um produto e Aplicação Direta "
                              "somente é permitido para Material e Serviço. Por favor verifique."));
    }
    if (tipo == QLatin1String("M") && emEdicao(item) &&
        !ExisteOrdemCompraAprovada(bruto(item, "CODIGO_MATERIAL"), bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA"))) {
        // A register flag of 1 imposes direct application and locks the box; otherwise the choice
        // is open. With an approved order for the material on this invoice neither branch runs,
        // and both value and box stay as they are.
        if (inteiro(q.get(), "APLICACAO_DIRETA") == 1) {
            grava(item, "APLICACAO_DIRETA", Variant(1));
            cbTipoAplicacao->SetEnabled(false);
        } else {
            cbTipoAplicacao->SetEnabled(true);
        }
    }
}

// One approved line is enough: the material may be on several delivered orders of the invoice, and
// the first row found already answers yes.
bool TF_Nota_Entrada_Detalhe_Item_Novo::ExisteOrdemCompraAprovada(const Variant& codigoMaterial, const Variant& sequencialNotaEntrada)
{
    auto q = detalhe::abre({QStringLiteral("SELECT 1 EXISTE FROM KORVEL_MAT.V_ORDEM_COMPRA_ENTREGUE V, KORVEL_MAT.ITEM_COMPRA IC WHERE "
                                           "V.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA AND V.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA AND "
                                           "IC.APROVADO = 1 AND IC.CODIGO_MATERIAL = :CODIGO_MATERIAL AND SEQUENCIAL_NOTA_ENTRADA = "
                                           ":SEQUENCIAL_NOTA_ENTRADA")},
                           {{QStringLiteral("CODIGO_MATERIAL"), codigoMaterial}, {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencialNotaEntrada}});
    return !q->IsEmpty();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::cbTipoAplicacaoClick(QObject*)
{
    TDataSet* item = MainTable;
    // Cost distribution lines are tied to invoice, material and warehouse rather than to the
    // item's own key, so they are looked for by these three values of the current row.
    auto temDistribuicao = [&] {
        auto q = detalhe::abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :nota AND "
                                               "CODIGO_MATERIAL = :material AND CODIGO_ALMOXARIFADO = :almoxarifado")},
                               {{QStringLiteral("nota"), bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA")},
                                {QStringLiteral("material"), bruto(item, "CODIGO_MATERIAL")},
                                {QStringLiteral("almoxarifado"), bruto(item, "CODIGO_ALMOXARIFADO")}});
        return !q->IsEmpty();
    };
    // Unchecking is refused while an existing item still has distribution lines. The query stands
    // last in the condition, so it runs just when the form is visible, the box is unchecked and
    // the item is not new.
    if (!cbTipoAplicacao->Checked() && isVisible() && !Novo_ && temDistribuicao()) {
        if (emEdicao(item))
            grava(item, "APLICACAO_DIRETA", Variant(1));
        cbTipoAplicacao->SetChecked(true);
        recusa(QStringLiteral("Não é possível desabilitar esta opção, pois existe uma ou mais distribuições financeiras relacionadas !"));
    }
    if (!mostrando_)
        return;
    // This may uncheck the box for a product or write the register's flag, so it runs before the
    // branches below read the box to decide on the page.
    VerificaAplicacaoDiretaMaterial();
    if (inteiro(Q_Categoria, "OBJETO_CUSTO_ITEM_NOTA_ENTRADA") != 0) {
        // When the category requires a cost object per item, the distribution page stays on show
        // whatever the box says, and the lines are not deleted.
        tsDistribuicao->SetTabVisible(true);
    } else if (cbTipoAplicacao->Checked()) {
        tsDistribuicao->SetTabVisible(true);
        habilita(DBMemo1, true);
    } else {
        // Without direct application the page and its memo are closed and the lines are removed.
        // On a visible form the test at the top has already refused this for an existing item with
        // lines, so the lines that go are those of a new item.
        tsDistribuicao->SetTabVisible(false);
        DBMemo1->SetEnabled(false);
        DBMemo1->SetColor(clMenu());
        // The lines go at once, before the item is saved.
        tela::executa(QStringLiteral("Begin Delete KORVEL_mat.objeto_custo_item_entrada WHERE sequencial_nota_entrada = :sequencial_nota AND "
                                     "codigo_material = :codigo_material AND codigo_almoxarifado = :codigo_almoxarifado; Commit; End;"),
                      {{QStringLiteral("sequencial_nota"), bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA")},
                       {QStringLiteral("codigo_material"), bruto(item, "CODIGO_MATERIAL")},
                       {QStringLiteral("codigo_almoxarifado"), bruto(item, "CODIGO_ALMOXARIFADO")}});
        // The deletion went straight to the database, so the open list has to be read again or it
        // would still show the deleted lines.
        reabreDistribuicao();
    }
    AjustaForm();
}

// --- the automatic entry tax ---------------------------------------------------------------------

// A return category never takes the automatic entry tax; an invoice entered before the mode's
// start date is handled by hand. In automatic mode the rules lock the fields they fill.
void TF_Nota_Entrada_Detalhe_Item_Novo::ConfiguraImpostoEntradaAutomatico()
{
    // Decides vImpostoEntradaAutomatico and shows the button for the rules accordingly. The tests
    // run from the category to the general setting to the start date, and the first that fails
    // ends the method with the mode off.
    TDataSet* nota = notaAberta();
    auto cat = detalhe::abre({QStringLiteral(" SELECT N.IMPRIME_NOTA_DEVOLUCAO, N.NOTA_TRANSFERENCIA_ICMS, NFE_ESTORNO, DEVOLUCAO FROM "
                                             "KORVEL_MAT.CATEGORIA_NOTA_ENTRADA N WHERE N.SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA ")},
                             {{QStringLiteral("CODIGO_CATEGORIA"), bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA")}});
    if (inteiro(cat.get(), "DEVOLUCAO") != 0) {
        vImpostoEntradaAutomatico = false;
        btnVisualizaRegrasImpostos->SetVisible(false);
        return;
    }
    vImpostoEntradaAutomatico = VerificaImpostoEntradaAuto();
    if (!vImpostoEntradaAutomatico) {
        btnVisualizaRegrasImpostos->SetVisible(false);
        return;
    }
    vDataImpostoEntradaAutomatico = RetornaInicioImpostoEntradaAuto();
    const Variant entrada = bruto(nota, "DATA_ENTRADA");
    // TDateTime counts days, with the hour as the fraction, so int() compares whole days. With the
    // start at day 45000.5 and an entry at 45000.25 both become 45000, and the invoice is
    // automatic; day 44999 is not. If either date is missing, the test is skipped and the mode
    // stays on.
    if (!vDataImpostoEntradaAutomatico.IsNull() && !entrada.IsNull() &&
        int(entrada.AsDateTime()) < int(vDataImpostoEntradaAutomatico.AsDateTime())) {
        vImpostoEntradaAutomatico = false;
        btnVisualizaRegrasImpostos->SetVisible(false);
        return;
    }
    btnVisualizaRegrasImpostos->SetVisible(true);
    // While the rules are being written, the handlers they run may lead back here. Locking
    // everything again at that point would close the fields that aplicaRegrasImposto has opened
    // for typing, so the flag holds it back.
    if (!aplicandoRegrasImposto_)
        BloqueiaCamposImpostoAutomatico();
}

// Finds the control that edits a column on the tax pages, or null. Several controls may be bound
// to the same column, so one that is not hidden wins and the first hidden one is kept as a
// substitute.
TControl* TF_Nota_Entrada_Detalhe_Item_Novo::controleDoCampo(const QString& coluna) const
{
    // The IVA page reuses the ICMS columns: only a company abroad edits them there.
    const bool iva = paisIva();
    TControl* escondido = nullptr;
    for (QWidget* w : findChildren<QWidget*>()) {
        auto* b = dynamic_cast<TDBControlBinding*>(w);
        auto* c = dynamic_cast<TControl*>(w);
        if (!b || !c || b->DataField().compare(coluna, Qt::CaseInsensitive) != 0)
            continue;
        // The same column may be bound elsewhere on the form; those controls are not part of the
        // tax entry and must not be locked or painted.
        if (!PageControl4->isAncestorOf(w) && !gbTributacao->isAncestorOf(w))
            continue;
        // For a company abroad just the controls inside the IVA page qualify, for others just
        // those outside it.
        if (tsIVA->isAncestorOf(w) != iva)
            continue;
        // isHidden tells whether the widget itself was hidden. A control on a tab that is merely
        // not in front still counts as usable, which isVisible would deny.
        if (w->isHidden()) {
            escondido = escondido ? escondido : c;
            continue;
        }
        return c;
    }
    return escondido;
}

// A search button sits just right of its edit, on the same line.
TSpeedButton* TF_Nota_Entrada_Detalhe_Item_Novo::botaoDe(TControl* c) const
{
    if (!c)
        return nullptr;
    // These two pairs are known by name and do not depend on where the buttons sit on the form.
    if (c == DBEdit18)
        return b_cfop;
    if (c == DBEdit20)
        return b_STributaria;
    // Positions are relative to the parent, so just siblings can be compared. An edit at 100 with
    // width 60 ends at 160: a button at 162 leaves a gap of 2 and belongs to it, one at 165 leaves
    // 5 and does not. The tops must be equal, so moving either control in the layout can break the
    // pair.
    for (QObject* o : c->Widget()->parentWidget()->children()) {
        auto* b = qobject_cast<TSpeedButton*>(o);
        const int folga = b ? b->Left() - (c->Left() + c->Width()) : -1;
        if (b && b->Top() == c->Top() && folga >= 0 && folga <= 4)
            return b;
    }
    return nullptr;
}

// Collects the controls of the rule columns, each followed by its search button if it has one;
// columns without a control are left out. The credit boxes are added on request, because the
// general lock includes them while clearing and painting do not.
QList<TControl*> TF_Nota_Entrada_Detalhe_Item_Novo::camposRegra(bool comCaixas) const
{
    QList<TControl*> r;
    for (const char* c : nota_entrada_detalhe_item_novo_material_local::kCamposRegraImposto)
        if (TControl* controle = controleDoCampo(QString::fromLatin1(c))) {
            r << controle;
            if (TSpeedButton* b = botaoDe(controle))
                r << b;
        }
    if (comCaixas)
        for (TControl* c : std::initializer_list<TControl*>{cbCreditaICMS, cbCreditaIPI, cbCreditaPIS, cbCreditaCOFINS, cbCreditaICMSST, cbCreditaDIF})
            r << c;
    return r;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::BloqueiaCamposImpostoAutomatico()
{
    // Everything is locked first; aplicaRegrasImposto then opens the fields for which the rule
    // found has no value. Run the other way round, this would close them again.
    for (TControl* c : camposRegra(true))
        nota_entrada_detalhe_item_novo_material_local::travaControleRegra(c, true);
    PintaCamposImpostoAutomatico(clBtnFace());
}

// Leaves the item without rule-filled taxes when a rule is missing or a lookup fails. The columns
// are emptied only in an editable row, but the lock and the colour apply regardless, so nothing
// can be typed there until the material is entered again.
void TF_Nota_Entrada_Detalhe_Item_Novo::LimpaCamposImpostoAutomatico()
{
    TDataSet* item = MainTable;
    if (emEdicao(item)) {
        for (const char* c : nota_entrada_detalhe_item_novo_material_local::kCamposRegraImposto)
            grava(item, c, Variant());
        for (const char* c : nota_entrada_detalhe_item_novo_material_local::kDescricoesRegraImposto)
            grava(item, c, Variant());
    }
    for (TControl* c : camposRegra(false))
        nota_entrada_detalhe_item_novo_material_local::travaControleRegra(c, true);
    PintaCamposImpostoAutomatico(clBtnFace());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PintaCamposImpostoAutomatico(const QColor& cor)
{
    // camposRegra also returns the search buttons, which keep their own colour.
    for (TControl* c : camposRegra(false))
        if (!dynamic_cast<TSpeedButton*>(c))
            c->SetColor(cor);
}

// Applies the three rules of the invoice and the item; false when a rule is missing (the window
// names them) or failed: the rule-filled fields are then cleared and locked.
bool TF_Nota_Entrada_Detalhe_Item_Novo::aplicaRegrasImposto(const Variant& entidade)
{
    // Runs the ICMS, IPI and PIS/COFINS lookups in turn and writes each result into the item. The
    // keys come from the invoice, the item's fiscal classification and the partner's entity, so
    // the register must have filled the row beforehand. Missing keys travel as 0 and a missing
    // entry date as day 0.
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    const qint64 categoria = nota_entrada_detalhe_item_novo_material_local::chaveRegraImposto(bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    const qint64 classificacao = nota_entrada_detalhe_item_novo_material_local::chaveRegraImposto(bruto(item, "ID_CLASSIFICACAO_FISCAL"));
    const qint64 natureza = nota_entrada_detalhe_item_novo_material_local::chaveRegraImposto(bruto(nota, "NATUREZA_ESTABELECIMENTO"));
    const qint64 enquadramento = nota_entrada_detalhe_item_novo_material_local::chaveRegraImposto(bruto(nota, "ENQUADRAMENTO"));
    const TDateTime entrada = bruto(nota, "DATA_ENTRADA").IsNull() ? TDateTime(0) : bruto(nota, "DATA_ENTRADA").AsDateTime();
    const qint64 idEntidade = nota_entrada_detalhe_item_novo_material_local::chaveRegraImposto(entidade);
    // The earlier value is kept and restored instead of a plain false, so a nested call does not
    // switch the flag off for the outer one. The guard covers the returns as well as the
    // exceptions raised by Abort.
    const bool aplicavaRegras = aplicandoRegrasImposto_;
    aplicandoRegrasImposto_ = true;
    const auto restauraAplicando = qScopeGuard([&] { aplicandoRegrasImposto_ = aplicavaRegras; });

    // Through the field: its enter handler, the value, its exit handler; then locked, or
    // unlocked when the rule has no value for it (unless it never unlocks).
    auto peloCampo = [&](const char* coluna, bool aplica, const Variant& v, bool comHandlers, bool destrava) {
        // With a rate of 18 the column gets 18 and its control is locked and grey; with 0 nothing
        // is written, and the control opens for typing if "destrava" allows it. The write does not
        // depend on a control: when none is found, the value still reaches the row.
        TControl* c = controleDoCampo(QString::fromLatin1(coluna));
        if (aplica) {
            if (comHandlers && c && c->OnEnter)
                c->OnEnter(c->Widget());
            // The write stands between the two handlers, in the order typing would produce, so the
            // exit handler works with the new value already in the row.
            grava(item, coluna, v);
            if (comHandlers && c && c->OnExit)
                c->OnExit(c->Widget());
        }
        if (aplica || destrava) {
            nota_entrada_detalhe_item_novo_material_local::travaControleRegra(c, aplica);
            nota_entrada_detalhe_item_novo_material_local::travaControleRegra(botaoDe(c), aplica);
            if (c)
                c->SetColor(aplica ? clBtnFace() : clWindow());
        }
    };
    auto credito = [&](const char* coluna, int v, TDBCheckBox* caixa) {
        // The flag is written even when it is 0, so a credit left by an earlier rule does not
        // survive. Valor_Unitario runs after the write and just for a positive flag, and then the
        // box is closed to the user.
        grava(item, coluna, Variant(v));
        if (v > 0) {
            Valor_Unitario(nullptr);
            caixa->SetEnabled(false);
        }
    };
    auto falha = [&](const QString& texto, const std::exception& e, bool foca) {
        // The lookups name the tax themselves: their text is not said twice.
        QString causa = ExceptionMessage(e);
        // The last character of the heading, a carriage return, is left out of the comparison. If
        // the error begins with the same sentence, that part and one line feed after it are cut,
        // and the message shows the sentence once followed by the cause. An error that begins
        // otherwise is appended whole.
        const QString inicio = texto.left(texto.size() - 1);
        if (causa.startsWith(inicio))
            causa = causa.mid(inicio.size()).remove(0, causa.mid(inicio.size()).startsWith(QLatin1Char('\n')) ? 1 : 0);
        MessageDlg(texto + causa, mtError, {mbOK});
        // The fields are cleared and the focus is moved before Abort, because nothing after Abort
        // would run.
        LimpaCamposImpostoAutomatico();
        if (foca && DBEdit1->CanFocus())
            DBEdit1->SetFocus();
        Abort();
    };

    // A missing rule is noted and the remaining lookups still take place, so the window at the end
    // can name all the missing taxes at once.
    bool faltaIcms = false, faltaIpi = false, faltaPisCofins = false;
    try {
        // A rule is a list read by position, and each lookup has positions of its own: element 6
        // is the IPI rate in one and the credit base in another. Elements up to 21 are indexed
        // directly here, so an ICMS rule that counts as found must have at least 22 of them.
        const TRetornaRegra r = BuscaRegraImpostoICMS(categoria, texto(nota, "UF_CLIENTE_FORNECEDOR"), texto(nota, "UF_EMPRESA"), natureza,
                                                      enquadramento, classificacao, entrada);
        if (RegraEncontrada(r)) {
            // The rule's id stays in the item; btnVisualizaRegrasImpostosClick later uses it to
            // show which rule was applied.
            grava(item, "ID_PARAMETRO_IMP_ENT_ICMS", r[0]);
            peloCampo("CODIGO_NATUREZA_OPERACAO", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 8) > 0, Variant(nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 8)), true, true);
            // A tax situation is a code, not an amount, so it is tested for text. A code made of
            // zeros is a real value here, but would count as absent under the test used for the
            // rates.
            peloCampo("CODIGO_SITUACAO_TRIBUTARIA", !nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 9).isEmpty(), Variant(nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 9)), true, true);
            peloCampo("ICMS", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 10) > 0, r[10], true, true);
            peloCampo("REDUCAO_ICMS", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 11) > 0, r[11], true, true);
            peloCampo("ICMS_DIFERIDO", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 15) > 0, r[15], true, true);
            // The last argument is false, so a rule without this rate leaves the field as locked
            // as it was instead of opening it for typing.
            peloCampo("DIFERENCIAL_ALIQUOTA", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 21) > 0, r[21], true, false);
            peloCampo("ALIQUOTA_REDUCAO_ICMS_ST", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 14) > 0, r[14], false, true);
            // The value-added margin goes into the ST rate; the internal ST rate stays out.
            peloCampo("ALIQUOTA_ICMS_ST", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 13) > 0, r[13], false, true);
            credito("CREDITA_ICMS", nota_entrada_detalhe_item_novo_material_local::inteiroDoElemento(r, 22), cbCreditaICMS);
            credito("CREDITA_ICMS_ST", nota_entrada_detalhe_item_novo_material_local::inteiroDoElemento(r, 23), cbCreditaICMSST);
            credito("CREDITA_DIFERENCIAL_ALIQUOTA", nota_entrada_detalhe_item_novo_material_local::inteiroDoElemento(r, 24), cbCreditaDIF);
            // Written without a test, so a rule with no format clears the one that an earlier rule
            // left. The size is checked because a rule may end before this element.
            grava(item, "FORMATO_ICMS_ST_RETIDO", r.size() > 25 ? r[25] : Variant());
            if (!nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 25).isEmpty()) {
                TControl* formato = controleDoCampo(QStringLiteral("FORMATO_ICMS_ST_RETIDO"));
                // The value arrived through the row and not through the control, so its change
                // handler is run by hand, before the control is locked.
                if (formato && formato->OnChange)
                    formato->OnChange(formato->Widget());
                nota_entrada_detalhe_item_novo_material_local::travaControleRegra(formato, true);
            }
            // The size is checked in the argument itself because arguments are evaluated before
            // peloCampo decides whether to use them.
            peloCampo("ALIQUOTA_ESTADO_ORIGEM", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 26) > 0, r.size() > 26 ? r[26] : Variant(), false, false);
            peloCampo("ALIQUOTA_ICMS_INTERNO", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 27) > 0, r.size() > 27 ? r[27] : Variant(), false, false);
        } else {
            faltaIcms = true;
        }
    } catch (const EAbort&) {
        // A handler run by peloCampo may abort. That stop has to pass as it is, or it would be
        // reported below as a failed rule lookup.
        throw;
    } catch (const std::exception& e) {
        falha(QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS para entrada desse produto: \r"), e, true);
    }
    try {
        // The IPI lookup goes by category, classification and entity; states, establishment and
        // tax framework play no part in it.
        const TRetornaRegra r = BuscaRegraImpostoIPI(categoria, classificacao, idEntidade, entrada);
        if (RegraEncontrada(r)) {
            grava(item, "ID_PARAMETRO_IMP_ENT_IPI", r[0]);
            peloCampo("SITUACAO_TRIBUTARIA_IPI", !nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 5).isEmpty(), Variant(nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 5)), true, true);
            peloCampo("IPI", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 6) > 0, r[6], true, true);
            credito("CREDITA_IPI", nota_entrada_detalhe_item_novo_material_local::inteiroDoElemento(r, 12), cbCreditaIPI);
        } else {
            faltaIpi = true;
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        falha(QStringLiteral("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \r"), e, false);
    }
    try {
        const TRetornaRegra r = BuscaRegraImpostoPisCofins(categoria, classificacao, enquadramento, idEntidade, entrada);
        if (RegraEncontrada(r)) {
            grava(item, "ID_PARAMETRO_IMP_ENT_PISCOFINS", r[0]);
            peloCampo("CODIGO_BASE_CREDITO", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 6) > 0, r[6], true, true);
            peloCampo("CODIGO_TIPO_CREDITO", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 7) > 0, r[7], true, true);
            // One element serves both contributions. The COFINS column is written directly, since
            // it is not among the rule columns that are locked, and it goes before the PIS one so
            // that the handlers of the latter already find it filled.
            if (!nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 8).isEmpty())
                grava(item, "SITUACAO_TRIBUTARIA_COFINS", Variant(nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 8)));
            peloCampo("SITUACAO_TRIBUTARIA_PIS", !nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 8).isEmpty(), Variant(nota_entrada_detalhe_item_novo_material_local::textoDoElemento(r, 8)), true, true);
            peloCampo("ALIQUOTA_PERCENTUAL_PIS", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 9) > 0, r[9], true, true);
            peloCampo("ALIQUOTA_PERCENTUAL_COFINS", nota_entrada_detalhe_item_novo_material_local::numeroDoElemento(r, 10) > 0, r[10], true, true);
            credito("CREDITA_PIS", nota_entrada_detalhe_item_novo_material_local::inteiroDoElemento(r, 17), cbCreditaPIS);
            credito("CREDITA_COFINS", nota_entrada_detalhe_item_novo_material_local::inteiroDoElemento(r, 18), cbCreditaCOFINS);
        } else {
            faltaPisCofins = true;
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        falha(QStringLiteral("Ocorreu um erro ao buscar as Regras de impostos de PIS/COFINS para entrada desse produto: \r"), e, true);
    }
    if (!faltaIcms && !faltaIpi && !faltaPisCofins)
        return true;
    TF_Nota_Entrada_Detalhe_Novo* det = detalheNota();
    // With a detail window the message works on its data sources; without one it gets the form's
    // own item source and no invoice. QPointer turns null if the window is destroyed while it is
    // open, so Free is not called on an object that is gone.
    QPointer<TF_MsgRegraNaoLocalizada> msg =
        new TF_MsgRegraNaoLocalizada(this, det ? det->DS_Nota_Entrada() : nullptr, det ? det->DS_Item_Entrada : dsProprio_);
    msg->ChamaTela(faltaIcms, faltaIpi, faltaPisCofins);
    if (msg)
        msg->Free();
    // The rules that were found have already filled their columns. These are emptied as well, so
    // the item is not left with some taxes from rules and others without.
    LimpaCamposImpostoAutomatico();
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    return false;
}

// --- the rules and the size grid -----------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::btnVisualizaRegrasImpostosClick(QObject*)
{
    // The window is created at the first use and kept in the global pointer. It has no parent
    // here, so it does not go away with this form and the next click reuses it.
    if (!F_Nota_Entrada_Detalhe_Item_RegrasImposto)
        F_Nota_Entrada_Detalhe_Item_RegrasImposto = CreateForm<TF_Nota_Entrada_Detalhe_Item_RegrasImposto>(nullptr);
    F_Nota_Entrada_Detalhe_Item_RegrasImposto->ChamaTela(valor(MainTable, "ID_PARAMETRO_IMP_ENT_ICMS").AsFloat(),
                                                         valor(MainTable, "ID_PARAMETRO_IMP_ENT_IPI").AsFloat(),
                                                         valor(MainTable, "ID_PARAMETRO_IMP_ENT_PISCOFINS").AsFloat());
}

// Copies the size grid of the purchase order lines that match the material and were delivered with
// this invoice, one row per grid line, with new keys from the sequence. The item needs its
// SEQUENCIAL_ITEM_ENTRADA beforehand, because the copied rows hang on it. The statement does not
// look for rows already copied, so call it once per item.
void TF_Nota_Entrada_Detalhe_Item_Novo::Verifica_Insercao_Automatica()
{
    tela::executa(QStringLiteral("INSERT INTO KORVEL_mat.item_entrada_grade ( id_item_entrada_grade, sequencial_item_entrada, t1, t2, t3, t4, t5, "
                                 "t6, t7, t8, t9, t10, destino, tipo ) SELECT (KORVEL_mat.sq_item_entrada_grade.nextval), "
                                 ":sequencial_item_entrada, icg.t1, icg.t2, icg.t3, icg.t4, icg.t5, icg.t6, icg.t7, icg.t8, icg.t9, icg.t10, "
                                 "icg.destino, icg.tipo FROM KORVEL_mat.item_compra_grade icg, KORVEL_mat.item_compra ic, "
                                 "KORVEL_mat.ordem_compra_entregue oc WHERE icg.id_item_compra = ic.id_item_compra AND ic.numero_ordem_compra "
                                 "= oc.numero_ordem_compra AND ic.ano_ordem_compra = oc.ano_ordem_compra AND ic.codigo_material = "
                                 ":codigo_material AND oc.sequencial_nota_entrada = :sequencial_nota_entrada"),
                  {{QStringLiteral("sequencial_item_entrada"), bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA")},
                   {QStringLiteral("codigo_material"), bruto(MainTable, "CODIGO_MATERIAL")},
                   {QStringLiteral("sequencial_nota_entrada"), bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA")}});
}

} // namespace korvel::invoices
