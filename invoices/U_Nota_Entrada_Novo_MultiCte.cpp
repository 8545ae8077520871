// The browse form's multi-CT-e tab: the transport documents of the carrier integration not yet
// finished, and their import without a screen, where every problem lands in the document's error
// column instead of a dialog.
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/aberturas_importacao.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Novo_Apoio.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch_handler.h"
#include "platform/ui/services.h"

#include <cmath>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_novo_multi_cte_local {

namespace txt {
const QString EmpresaNaoSelecionada = QStringLiteral("Empresa não foi selecionada.");
const QString Informacao = QStringLiteral("Informação");
const QString AtivarRegras = QStringLiteral(
    "É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte");
const QString EmissaoAnterior = QStringLiteral(
    "Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático");
const QString SemCategoria = QStringLiteral(
    "Não foi configurado uma \"Categoria de Entrada\" para a importação do Multi Cte!\rVerifique em: Parâmetros Módulo "
    "de Vendas -> Aba \"Multi CTe\" -> \"Categoria CTe\".");
const QString SemConta = QStringLiteral(
    "Não foi configurado uma \"Conta Contábil\" para a importação do Multi Cte!\rVerifique em: Parâmetros Módulo de "
    "Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> \"Conta Contábil\".");
const QString SemObjeto = QStringLiteral(
    "Não foi configurado um \"Objeto de Custo\" para a importação do Multi Cte!\rVerifique em: Parâmetros Módulo de "
    "Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> \"Objeto de Custo\".");
// Must equal the upper-cased TIPO literal of the second half of sqlMultiCte; the import and the
// error log choose between the two tables by it.
const QString Complementar = QStringLiteral("MULTICTE COMPLEMENTAR");
} // namespace txt

using apoio::semHora;

// Builds one half of the union. With item true it reads ITEM_MULTICTE, otherwise
// MULTICTE_COMPLEMENTAR. Both halves must return the same number of columns, in the same order and
// with matching types, so a column added to one needs its counterpart in the other.
QString colunasSelect(const char* tipo, bool item)
{
    QStringList l;
    l << QStringLiteral("SELECT /*PRG# 1753*/ '") + QString::fromLatin1(tipo) + QStringLiteral("' TIPO,");
    // Fields the complementary table has no value for are filled with NULL to keep the halves
    // aligned, and its own id takes the name ID_ITEM_MULTICTE, so the rest of the form reads
    // either kind of row by the same names.
    if (item)
        l << QStringLiteral("       I.ID_ITEM_MULTICTE, I.SEQUENCIAL_ROMANEIO, I.SEQUENCIAL_PEDIDO, I.INTEGRADO, I.PROTOCOLO_INTEGRACAO,")
          << QStringLiteral("       I.PROTOCOLO_INTEGRACAO_CARGA, I.TOKEN_NF,");
    else
        l << QStringLiteral("       I.ID_MULTICTE_COMPLEMENTAR ID_ITEM_MULTICTE, NULL SEQUENCIAL_ROMANEIO, NULL SEQUENCIAL_PEDIDO,")
          << QStringLiteral("       I.INTEGRADO, I.PROTOCOLO_INTEGRACAO, NULL PROTOCOLO_INTEGRACAO_CARGA, NULL TOKEN_NF,");
    l << QStringLiteral("       I.CTE_NUMERO, I.CTE_SERIE, I.CTE_CHAVE_ACESSO, I.CTE_DATA_EMISSAO, I.CTE_SITUACAO, I.CTE_XML,");
    // The PDF follows the same rule: a NULL stands in its place in the complementary half.
    l << (item ? QStringLiteral("       I.CTE_PDF,") : QStringLiteral("       NULL CTE_PDF,"));
    // Oracle's DECODE treats two nulls as equal, so DECODE(F.CGC, NULL, ...) yields the client's
    // code when no supplier was joined and the supplier's code otherwise. The invoice columns stay
    // null until an entry invoice with the document's key exists; btnPosicinarInconcistenciaClick
    // decides by that null.
    l << QStringLiteral("       I.CTE_LOG_ERROS, I.CTE_FINALIZADO,")
      << QStringLiteral("       MDE.ID_MDECONSULTARETORNO, MDE.CHAVE_ACESSO CHAVE, MDE.SITUACAO_NFE SITUACAO, MDE.SERIE, MDE.NNF,")
      << QStringLiteral("       MDE.CNPJ_EMITENTE CNPJ, MDE.NOME_EMITENTE NOMEEMITENTE, MDE.VALOR_TOTAL VALORTOTAL,")
      << QStringLiteral("       MDE.DATA_EMISSAO DTEMISSAO, MDE.HANDLE, MDE.ESPECIE,")
      << QStringLiteral("       CASE WHEN EXISTS (SELECT 1 FROM KORVEL_FIS.MDE_XMLNFE X WHERE X.CHAVE_ACESSO = I.CTE_CHAVE_ACESSO)")
      << QStringLiteral("            THEN 'Sim' ELSE 'Não' END XML,")
      << QStringLiteral("       MDE.ARQUIVO_XML_INVALIDO, MDE.CIENCIAOPERACAO_CONFIRMADA,")
      << QStringLiteral("       DECODE(F.CGC, NULL, C.CODIGO_CLIENTE, F.CODIGO_FORNECEDOR) CODIGO_CLIENTE_FORNECEDOR,")
      << QStringLiteral("       DECODE(I.CTE_SITUACAO, 'A', 'Autorizada', 'C', 'Cancelada', 'G', 'Denegada', 'D', 'Digitação',")
      << QStringLiteral("              'P', 'Processamento', 'R', 'Rejeitada', 'T', 'Transmitida', 'V', 'Validada',")
      << QStringLiteral("              'I', 'Incompleta') DESCRICAO_CTE_SITUACAO,")
      << QStringLiteral("       N.SEQUENCIAL_NOTA_ENTRADA, N.SITUACAO SITUACAO_NOTA_ENTRADA, N.NOTA_ENTRADA DOCUMENTO_NOTA_ENTRADA,")
      << QStringLiteral("       N.DATA_EMISSAO EMISSAO_NOTA_ENTRADA, N.SERIE SERIE_NOTA_ENTRADA");
    l << (item ? QStringLiteral("  FROM KORVEL_VEN.ITEM_MULTICTE I")
               : QStringLiteral("  FROM KORVEL_VEN.MULTICTE_COMPLEMENTAR I"));
    // An item is listed even when no consulted document has its key, with the MDE columns null. A
    // complementary document uses an inner join and appears only once that record exists.
    l << (item ? QStringLiteral("  LEFT JOIN KORVEL_FIS.MDE_CONSULTARETORNO MDE ON MDE.CHAVE_ACESSO = I.CTE_CHAVE_ACESSO")
               : QStringLiteral("  JOIN KORVEL_FIS.MDE_CONSULTARETORNO MDE ON MDE.CHAVE_ACESSO = I.CTE_CHAVE_ACESSO"));
    // The MIN and MAX subqueries reduce each lookup to one row, so a CNPJ registered twice, or a
    // key with several invoices, doesn't repeat the document in the grid; of several invoices the
    // highest sequence number is shown. A null CTE_FINALIZADO counts as not finished.
    // ELIMINAR_FILTRO_DATA = 1 lifts the date range, and the closing comment is the marker
    // AplicaPesquisa replaces with its condition, so it must stay behind the last condition of the
    // WHERE.
    l << QStringLiteral("  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR =")
      << QStringLiteral("            (SELECT MIN(F2.CODIGO_FORNECEDOR) FROM KORVEL_MAT.FORNECEDOR F2 WHERE F2.CGC = MDE.CNPJ_EMITENTE)")
      << QStringLiteral("  LEFT JOIN KORVEL_FIN.CLIENTE C ON C.CODIGO_CLIENTE =")
      << QStringLiteral("            (SELECT MIN(C2.CODIGO_CLIENTE) FROM KORVEL_FIN.CLIENTE C2 WHERE C2.CGC = MDE.CNPJ_EMITENTE)")
      << QStringLiteral("  LEFT JOIN KORVEL_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA =")
      << QStringLiteral("            (SELECT MAX(N2.SEQUENCIAL_NOTA_ENTRADA) FROM KORVEL_MAT.NOTA_ENTRADA N2")
      << QStringLiteral("              WHERE N2.CHAVE_ACESSO_NFE = I.CTE_CHAVE_ACESSO)")
      << QStringLiteral(" WHERE NVL(I.CTE_FINALIZADO, 0) = 0")
      << QStringLiteral("   AND (:ELIMINAR_FILTRO_DATA = 1 OR TRUNC(I.CTE_DATA_EMISSAO) BETWEEN :DATA_INICIAL AND :DATA_FINAL)")
      << QStringLiteral("/*FILTRO*/");
    return l.join(QLatin1Char('\n'));
}

QString sqlMultiCte()
{
    // UNION ALL keeps every row of both tables. The order is given by position: column 2 is the
    // id, right behind TIPO, so a column put in front of it would change the sort without any
    // error.
    return colunasSelect("MultiCTe", true) + QStringLiteral("\nUNION ALL\n") + colunasSelect("MultiCTe Complementar", false)
           + QStringLiteral("\n ORDER BY 2 DESC");
}

QString sqlParametroMultiCte()
{
    // Accepts parameters of the selected company or of a company that has it as a branch in
    // FILIAL. The DECODE sorts the company's own row as 0 and the others as 1, so the first row,
    // the only one the import reads, is its own whenever there is one. The NVLs turn a parameter
    // that was never filled into 0, the value the import takes as not configured.
    return QStringList{
        QStringLiteral("SELECT NVL(P.MULTICTE_CATEGORIA, 0) MULTICTE_CATEGORIA, NVL(P.MULTICTE_COMP_CATEGORIA, 0) MULTICTE_COMP_CATEGORIA,"),
        QStringLiteral("       NVL(P.MULTICTE_CONTA_CONTABIL, 0) MULTICTE_CONTA_CONTABIL, NVL(P.MULTICTE_OBJETO_CUSTO, 0) MULTICTE_OBJETO_CUSTO,"),
        QStringLiteral("       NVL(CC.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO, CC.CONTA,"),
        QStringLiteral("       CC.DESCRICAO DESCR_CONTA_CONTABIL_MC, OC.DESCRICAO DESCR_OBJETO_CUSTO_MC"),
        QStringLiteral("  FROM KORVEL_VEN.PARAMETROS P"),
        QStringLiteral("  LEFT JOIN KORVEL_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = P.MULTICTE_CONTA_CONTABIL"),
        QStringLiteral("  LEFT JOIN KORVEL_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = P.MULTICTE_OBJETO_CUSTO"),
        QStringLiteral(" WHERE (P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("        OR P.CODIGO_EMPRESA IN (SELECT FL.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FL"),
        QStringLiteral("                                 WHERE FL.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"),
        QStringLiteral("   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("        OR CC.CODIGO_EMPRESA IN (SELECT FL.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FL"),
        QStringLiteral("                                  WHERE FL.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"),
        QStringLiteral(" ORDER BY DECODE(P.CODIGO_EMPRESA, :CODIGO_EMPRESA, 0, 1)"),
    }.join(QLatin1Char('\n'));
}

// Automatic entry-tax rules are in force, and from when.
bool VerificaImpostoEntradaAuto()
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT INICIO_IMPOSTO_ENTRADA_AUTO FROM KORVEL.CONFIG_KORVEL"));
    q.Open();
    // Only the presence of a start date is tested, not whether it has been reached; the comparison
    // with the document's emission date is left to btnImportarMultiCTEClick.
    return !q.IsEmpty() && !q.FieldByName(QStringLiteral("INICIO_IMPOSTO_ENTRADA_AUTO"))->IsNull();
}

Variant RetornaInicioImpostoEntradaAuto()
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT INICIO_IMPOSTO_ENTRADA_AUTO FROM KORVEL.CONFIG_KORVEL"));
    q.Open();
    // Without a configuration row the result is an empty Variant, so callers test for null before
    // using it as a date.
    return q.IsEmpty() ? Variant() : q.FieldByName(QStringLiteral("INICIO_IMPOSTO_ENTRADA_AUTO"))->Value();
}

// Restores the exception handler that was installed before, however the driving ends.
class TrocaTratadorExcecao {
public:
    // The current handler is saved in the initializer list, before the body installs the new one;
    // the other way round the object would save and later restore its own replacement.
    explicit TrocaTratadorExcecao(TExceptionEvent novo) : anterior_(ApplicationExceptionHandler())
    {
        SetApplicationExceptionHandler(std::move(novo));
    }
    // Runs on a normal return and during unwinding alike, so a failed import can't leave the
    // form's handler installed for the whole application.
    ~TrocaTratadorExcecao() { SetApplicationExceptionHandler(anterior_); }
    // A copy would restore the old handler a second time, possibly while the first object is still
    // meant to be in force.
    TrocaTratadorExcecao(const TrocaTratadorExcecao&) = delete;
    TrocaTratadorExcecao& operator=(const TrocaTratadorExcecao&) = delete;

private:
    TExceptionEvent anterior_;
};

} // namespace nota_entrada_novo_multi_cte_local
} // namespace

// Creates the datasets, the filter panel and the grid of the tab, then connects their events. The
// data source must exist before the view is bound to it, and the bands before the columns that are
// placed in them. No query is opened here; recarregaMultiCte does that.
void TF_Nota_Entrada_Novo::criaAbaMultiCte()
{
    Q_MultiCTE = apoio::novaConsulta(this, "Q_MultiCTE", nota_entrada_novo_multi_cte_local::sqlMultiCte());
    // A union over several joins can't be written back by the dataset itself, so edits are cached
    // and the update object supplies the statement for them.
    Q_MultiCTE->SetCachedUpdates(true);
    UpMultiCTE = new TUpdateSQL(this);
    UpMultiCTE->setObjectName(QStringLiteral("UpMultiCTE"));
    // The OLD_ prefix makes the WHERE use the id as it was read, which finds the row whatever the
    // edited record holds.
    UpMultiCTE->ModifySQL().SetText(QStringLiteral(
        "UPDATE KORVEL_VEN.ITEM_MULTICTE SET CTE_NUMERO = :CTE_NUMERO, CTE_SERIE = :CTE_SERIE,\n"
        "  CTE_CHAVE_ACESSO = :CTE_CHAVE_ACESSO, CTE_DATA_EMISSAO = :CTE_DATA_EMISSAO, CTE_SITUACAO = :CTE_SITUACAO,\n"
        "  CTE_LOG_ERROS = :CTE_LOG_ERROS, CTE_FINALIZADO = :CTE_FINALIZADO\n"
        " WHERE ID_ITEM_MULTICTE = :OLD_ID_ITEM_MULTICTE"));
    Q_MultiCTE->SetUpdateObject(UpMultiCTE);
    DS_MultiCTE = new TDataSource(this);
    DS_MultiCTE->setObjectName(QStringLiteral("DS_MultiCTE"));
    DS_MultiCTE->SetDataSet(Q_MultiCTE);
    // Only created here; the import closes and reopens it with the selected company for each
    // document.
    Q_ParametroMultiCte = apoio::novaConsulta(this, "Q_ParametroMultiCte", nota_entrada_novo_multi_cte_local::sqlParametroMultiCte());

    pnFiltroMultiCTe = new TPanel(tsMultiCTe);
    pnFiltroMultiCTe->setObjectName(QStringLiteral("pnFiltroMultiCTe"));
    pnFiltroMultiCTe->SetAlign(alTop);
    pnFiltroMultiCTe->SetHeight(36);
    lblPeriodoEmissaoMultiCTe = new TLabel(pnFiltroMultiCTe);
    lblPeriodoEmissaoMultiCTe->setObjectName(QStringLiteral("lblPeriodoEmissaoMultiCTe"));
    lblPeriodoEmissaoMultiCTe->SetCaption(QStringLiteral("Período Emissão"));
    lblPeriodoEmissaoMultiCTe->SetBounds(8, 9, 100, 18);
    edtEmissaoInicialMultiCTe = new TcxDateEdit(pnFiltroMultiCTe);
    edtEmissaoInicialMultiCTe->setObjectName(QStringLiteral("edtEmissaoInicialMultiCTe"));
    edtEmissaoInicialMultiCTe->SetBounds(110, 5, 100, 24);
    edtEmissaoFinalMultiCTe = new TcxDateEdit(pnFiltroMultiCTe);
    edtEmissaoFinalMultiCTe->setObjectName(QStringLiteral("edtEmissaoFinalMultiCTe"));
    edtEmissaoFinalMultiCTe->SetBounds(214, 5, 100, 24);
    btnImportarMultiCTE = new TSpeedButton(pnFiltroMultiCTe);
    btnImportarMultiCTE->setObjectName(QStringLiteral("btnImportarMultiCTE"));
    btnImportarMultiCTE->SetCaption(QStringLiteral("Importar Multi CTe"));
    btnImportarMultiCTE->SetHint(QStringLiteral("Importar Multi CTe"));
    btnImportarMultiCTE->SetBounds(330, 5, 130, 26);
    btnPosicinarInconcistencia = new TSpeedButton(pnFiltroMultiCTe);
    btnPosicinarInconcistencia->setObjectName(QStringLiteral("btnPosicinarInconcistencia"));
    btnPosicinarInconcistencia->SetCaption(QStringLiteral("Posicionar na Inconsistência"));
    btnPosicinarInconcistencia->SetHint(QStringLiteral("Posicionar na Inconsistência"));
    btnPosicinarInconcistencia->SetBounds(466, 5, 180, 26);

    grd_MultiCTE = new TcxGrid(tsMultiCTe);
    grd_MultiCTE->setObjectName(QStringLiteral("grd_MultiCTE"));
    grd_MultiCTE->SetAlign(alClient);
    view_MultiCTE = new TcxGridDBBandedTableView(this, QStringLiteral("view_MultiCTE"));
    view_MultiCTE->CreateBand(QStringLiteral("Multi CTe"));
    view_MultiCTE->CreateBand(QStringLiteral("Nota Entrada"));
    view_MultiCTE->CreateBand(QString());
    // The grid is for reading; a double click is used to jump to the invoice instead of opening a
    // cell editor.
    view_MultiCTE->SetEditing(false);
    view_MultiCTE->DataController()->SetDataSource(DS_MultiCTE);
    // The id alone isn't unique, because the rows come from two tables: an item 7 and a
    // complementary document 7 can be listed together and are told apart only by TIPO.
    view_MultiCTE->DataController()->SetKeyFieldNames(QStringLiteral("TIPO;ID_ITEM_MULTICTE"));
    // The number after each width is the band, in the order the bands were created above: 0 for
    // the CT-e, 1 for the entry invoice, 2 for the untitled one. Two columns are captioned
    // Documento and two Série, and only the band shows which document they belong to.
    static const apoio::Coluna colunas[] = {
        {"CTE_NUMERO", "Documento", 70, 0, true},      {"CTE_SERIE", "Série", 40, 0, true},
        {"CTE_CHAVE_ACESSO", "Chave de Acesso", 300, 0, true}, {"CTE_DATA_EMISSAO", "Data Emissão", 84, 0, true},
        {"CTE_LOG_ERROS", "Erro", 300, 0, true},       {"PROTOCOLO_INTEGRACAO", "Protocolo", 110, 0, true},
        {"SEQUENCIAL_ROMANEIO", "Romaneio", 70, 0, true}, {"SEQUENCIAL_PEDIDO", "Pedido", 70, 0, true},
        {"SERIE_NOTA_ENTRADA", "Série", 40, 1, true},  {"DOCUMENTO_NOTA_ENTRADA", "Documento", 70, 1, true},
        {"EMISSAO_NOTA_ENTRADA", "Data Emissão", 84, 1, true}, {"CODIGO_CLIENTE_FORNECEDOR", "Emitente", 64, 1, true},
        {"NOMEEMITENTE", "Nome Emitente", 200, 1, true}, {"VALORTOTAL", "Valor Total", 84, 1, true},
        {"DESCRICAO_CTE_SITUACAO", "Situação", 90, 2, true}, {"TIPO", "Tipo", 140, 2, true},
    };
    apoio::criaColunas(view_MultiCTE, QStringLiteral("view_MultiCTE"), colunas, int(std::size(colunas)));
    grd_MultiCTE->SetView(view_MultiCTE);

    // Owned by the form and hidden until an import runs; btnImportarMultiCTEClick centres it each
    // time.
    pnlGerandoNota = new TPanel(this);
    pnlGerandoNota->setObjectName(QStringLiteral("pnlGerandoNota"));
    pnlGerandoNota->SetCaption(QStringLiteral("Aguarde, criando nota!"));
    pnlGerandoNota->SetBounds(0, 0, 320, 60);
    pnlGerandoNota->SetVisible(false);
    tsMultiCTe->AlignControls();

    btnImportarMultiCTE->OnClick = [this](QObject* s) { btnImportarMultiCTEClick(s); };
    btnPosicinarInconcistencia->OnClick = [this](QObject* s) { btnPosicinarInconcistenciaClick(s); };
    view_MultiCTE->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { view_MultiCTEDblClick(this); };
}

void TF_Nota_Entrada_Novo::view_MultiCTEDblClick(QObject* Sender) { btnPosicinarInconcistenciaClick(Sender); }

// Rebuilds the query from its base text, applies the search line and the dates, and opens it. The
// order matters: the SQL must be final before the parameters are set, since they belong to the
// text in place at that moment.
void TF_Nota_Entrada_Novo::recarregaMultiCte()
{
    // No load happens without a company. The clerk is told, the current company is selected, and
    // the reload is left for the next request.
    if (empresaSelecionada().AsInteger() == 0) {
        MessageBox(nota_entrada_novo_multi_cte_local::txt::EmpresaNaoSelecionada, nota_entrada_novo_multi_cte_local::txt::Informacao, MB_OK | MB_ICONINFORMATION);
        Variant atual;
        posicionaEmpresa(Variant(U_Rotinas_BD::RetornaEmpresaAtual(atual)));
        return;
    }
    Q_MultiCTE->Close();
    // Starting from the base text drops the condition of the previous search and brings back the
    // marker that AplicaPesquisa replaces.
    Q_MultiCTE->SQL().SetText(SQLOriginalMultiCTE.isEmpty() ? nota_entrada_novo_multi_cte_local::sqlMultiCte() : SQLOriginalMultiCTE);
    // When the search text is refused the query stays closed, so the tab doesn't show rows that
    // don't match what was typed.
    if (!AplicaPesquisa(Q_MultiCTE, 2))
        return;
    // A search by key must find the document whatever its emission date, so it switches the range
    // off.
    Q_MultiCTE->ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA"))->SetAsInteger(PesquisaPorChave() ? 1 : 0);
    const TDateTime hoje = nota_entrada_novo_multi_cte_local::semHora(U_Rotinas_BD::RetornaDataServidor());
    // An empty date field counts as today by the database server's date, not the workstation's.
    // With both fields empty the range is today to today; with only the start filled it runs from
    // there up to today.
    auto data = [hoje](TcxDateEdit* e) { return e->IsEmpty() ? hoje : nota_entrada_novo_multi_cte_local::semHora(e->Date()); };
    Q_MultiCTE->ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDate(data(edtEmissaoInicialMultiCTe));
    Q_MultiCTE->ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDate(data(edtEmissaoFinalMultiCTe));
    Q_MultiCTE->Open();
    // FindField returns null for a missing field where FieldByName would raise, so the load
    // doesn't depend on this column.
    if (TField* v = Q_MultiCTE->FindField(QStringLiteral("VALORTOTAL")))
        v->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    view_MultiCTE->Changed();
    // The focus moves only when the grid is on screen.
    if (grd_MultiCTE->isVisible())
        grd_MultiCTE->setFocus();
}

// The table is chosen by the TIPO of the current row of Q_MultiCTE, not by the protocol, so the
// dataset must still stand on the document the message is about. Every row of that table with the
// protocol receives the text, and an empty message wipes an earlier error.
void TF_Nota_Entrada_Novo::GravaLogErroMultiCTE(const QString& FProtocoloIntegracao, const QString& FMessage)
{
    const bool complementar = Q_MultiCTE->Active() && !Q_MultiCTE->IsEmpty()
                              && Q_MultiCTE->FieldByName(QStringLiteral("TIPO"))->AsString().toUpper() == nota_entrada_novo_multi_cte_local::txt::Complementar;
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(complementar ? QStringLiteral("UPDATE KORVEL_VEN.MULTICTE_COMPLEMENTAR SET CTE_LOG_ERROS = :MENSAGEM")
                             : QStringLiteral("UPDATE KORVEL_VEN.ITEM_MULTICTE SET CTE_LOG_ERROS = :MENSAGEM"));
    q.SQL().Add(QStringLiteral(" WHERE PROTOCOLO_INTEGRACAO = :PROTOCOLO"));
    q.ParamByName(QStringLiteral("MENSAGEM"))->SetAsString(FMessage);
    q.ParamByName(QStringLiteral("PROTOCOLO"))->SetAsString(FProtocoloIntegracao);
    apoio::executaAvulso(&q, Q_MultiCTE);
}

// Installed as the application's exception handler while ImportaMultiCTe runs. It gets no document
// with the exception, so it takes the protocol from the current row, which therefore must not move
// during the import.
void TF_Nota_Entrada_Novo::NotificarErroMultiCTE(QObject*, const std::exception& E)
{
    const QString protocolo = Q_MultiCTE->Active() && !Q_MultiCTE->IsEmpty()
                                  ? Q_MultiCTE->FieldByName(QStringLiteral("PROTOCOLO_INTEGRACAO"))->AsString()
                                  : QString();
    GravaLogErroMultiCTE(protocolo, ExceptionMessage(E));
}

// Imports the current row. Each check throws, the outer catch turns the exception into the text of
// the error column, and the final reload shows it, so no dialog interrupts the clerk for a failed
// check.
void TF_Nota_Entrada_Novo::btnImportarMultiCTEClick(QObject*)
{
    if (!Q_MultiCTE->Active() || Q_MultiCTE->IsEmpty())
        return;
    // Protocol and type are read before anything else runs, so that the catch below can still name
    // the document.
    const QString protocolo = Q_MultiCTE->FieldByName(QStringLiteral("PROTOCOLO_INTEGRACAO"))->AsString();
    const bool complementar = Q_MultiCTE->FieldByName(QStringLiteral("TIPO"))->AsString().toUpper() == nota_entrada_novo_multi_cte_local::txt::Complementar;
    try {
        // The old error goes first; whatever the column holds afterwards comes from this attempt.
        GravaLogErroMultiCTE(protocolo, QString());
        if (!nota_entrada_novo_multi_cte_local::VerificaImpostoEntradaAuto())
            throw Exception(nota_entrada_novo_multi_cte_local::txt::AtivarRegras);
        const Variant inicio = nota_entrada_novo_multi_cte_local::RetornaInicioImpostoEntradaAuto();
        TField* emissao = Q_MultiCTE->FieldByName(QStringLiteral("CTE_DATA_EMISSAO"));
        // The comparison is strict: with rules starting on the 10th, a document of the 10th passes
        // and one of the 9th is refused. A document without an emission date isn't held back here.
        if (!emissao->IsNull() && !inicio.IsNull() && nota_entrada_novo_multi_cte_local::semHora(emissao->AsDateTime()) < nota_entrada_novo_multi_cte_local::semHora(inicio.AsDateTime()))
            throw Exception(nota_entrada_novo_multi_cte_local::txt::EmissaoAnterior);
        Q_ParametroMultiCte->Close();
        Q_ParametroMultiCte->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(empresaSelecionada().AsInteger());
        Q_ParametroMultiCte->Open();
        // No parameter row reads as 0, the same as an unfilled parameter, so both end in the
        // messages below.
        auto parametro = [this](const char* campo) {
            return Q_ParametroMultiCte->IsEmpty() ? 0.0 : Q_ParametroMultiCte->FieldByName(QString::fromLatin1(campo))->AsFloat();
        };
        // Complementary documents have an entry category of their own. The choice is kept in the
        // form's member, so it has to be made before ImportaMultiCTe is called.
        id_categoria_MultiCTe = Variant(parametro(complementar ? "MULTICTE_COMP_CATEGORIA" : "MULTICTE_CATEGORIA"));
        if (id_categoria_MultiCTe.AsFloat() == 0)
            throw Exception(nota_entrada_novo_multi_cte_local::txt::SemCategoria);
        if (parametro("MULTICTE_CONTA_CONTABIL") == 0)
            throw Exception(nota_entrada_novo_multi_cte_local::txt::SemConta);
        // The cost object is required only when the account works with cost centres: flag 1 with
        // object 0 is refused, flag 0 with object 0 passes.
        if (parametro("POSSUI_CENTRO_CUSTO") == 1 && parametro("MULTICTE_OBJETO_CUSTO") == 0)
            throw Exception(nota_entrada_novo_multi_cte_local::txt::SemObjeto);
        // Computed at each import because the form may have been resized since the last one.
        pnlGerandoNota->move((width() - pnlGerandoNota->width()) / 2, (height() - pnlGerandoNota->height()) / 2);
        pnlGerandoNota->SetVisible(true);
        pnlGerandoNota->raise();
        // Paints at once; a mere update would wait for the event loop, which doesn't run while
        // this method is busy.
        pnlGerandoNota->repaint();
        try {
            ImportaMultiCTe(empresaSelecionada(), Q_MultiCTE->FieldByName(QStringLiteral("CTE_CHAVE_ACESSO"))->AsString(),
                            Q_MultiCTE->FieldByName(QStringLiteral("CTE_NUMERO"))->Value());
        } catch (...) {
            pnlGerandoNota->SetVisible(false);
            // Only hides the panel on the way; the rethrow lets the outer catch record the
            // message.
            throw;
        }
        pnlGerandoNota->SetVisible(false);
    } catch (const std::exception& e) {
        GravaLogErroMultiCTE(protocolo, ExceptionMessage(e));
    }
    // Runs after success and failure alike: the row comes back with its new error text, or
    // disappears if it was marked as finished.
    recarregaMultiCte();
}

// Validates the XML stored with the current row and hands it to the import opening. Problems leave
// as exceptions for btnImportarMultiCTEClick to record, so it must be called with Q_MultiCTE on
// the document that the key names.
void TF_Nota_Entrada_Novo::ImportaMultiCTe(const Variant& empresa, const QString& chave, const Variant&)
{
    // Reopened so that parameters changed since the last import are taken into account.
    Q_ParametrosEDoc->Close();
    Q_ParametrosEDoc->Open();
    codEmpresa = empresa;
    TField* xml = Q_MultiCTE->FieldByName(QStringLiteral("CTE_XML"));
    // A null column and one holding only blanks are both treated as no XML.
    if (xml->IsNull() || xml->AsString().trimmed().isEmpty())
        throw Exception(QStringLiteral("Erro ao importar XML do CTe: Chave de Acesso: ") + chave + QStringLiteral(" não encontrada!"));
    const QString texto = xml->AsString();
    QString versao;
    try {
        versao = VersaoDocumentoXML(texto, QStringLiteral("CTE"), chave);
        // Layouts 4.00 and 3.00 go on; any other version stops the import before a form is opened.
        if (versao != QLatin1String("4.00") && versao != QLatin1String("3.00")) {
            AdicionaResultado(QStringLiteral("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!"), Qt::red);
            Abort();
        }
    } catch (const std::exception& e) {
        // Adds the access key to whatever was raised while reading the version, since the error
        // column is all the clerk will see of it.
        throw Exception(QStringLiteral("Erro ao importar XML: ") + ExceptionMessage(e) + QStringLiteral(" - Chave de Acesso: ") + chave);
    }
    // While a mapping form is driven, whatever it raises is written to the document's error
    // column instead of the exception window.
    nota_entrada_novo_multi_cte_local::TrocaTratadorExcecao troca([this](QObject* s, const std::exception& e) { NotificarErroMultiCTE(s, e); });
    // The handler swap above lasts until this call has returned or thrown, because troca is
    // destroyed only at the end of the method.
    abreImportacao(Aberturas().importaMultiCte, *this, empresa, chave, texto, versao);
}

} // namespace korvel::invoices
