// The conference tab of the invoice detail form: the invoice's divergences and its comparison
// with the physical reception, the purchase divergences handed to the divergence console and
// those resolved there, with the write-off and workflow panels.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_conferencia_local {

const QString kChave = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");
const QColor kSelecionado(10, 36, 106);

struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
};

TcxGridDBTableView* grade(QObject* dono, QWidget* pai, const QString& nomeGrade, const QString& nomeView, TDataSource* fonte,
                          std::initializer_list<Coluna> colunas, TcxGrid** saida)
{
    auto* view = new TcxGridDBTableView(dono, nomeView);
    for (const Coluna& c : colunas) {
        TcxGridColumn* col = view->CreateColumn(nomeView + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
    }
    view->DataController()->SetDataSource(fonte);
    auto* g = new TcxGrid(pai);
    g->setObjectName(nomeGrade);
    g->SetView(view);
    g->SetAlign(alClient);
    if (saida)
        *saida = g;
    return view;
}

TPanel* painel(QWidget* pai, const QString& nome, TAlign align, int tamanho)
{
    auto* p = new TPanel(pai);
    p->setObjectName(nome);
    p->SetAlign(align);
    if (align == alTop || align == alBottom)
        p->SetHeight(tamanho);
    else
        p->SetWidth(tamanho);
    p->SetBevelOuter(bvNone);
    return p;
}

TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y, int w)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y, w, 18);
    return l;
}

template <class E>
E* campoDB(QWidget* pai, const QString& nome, TDataSource* fonte, const char* campo, int x, int y, int w, int h = 22)
{
    auto* e = new E(pai);
    e->setObjectName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    e->SetBounds(x, y, w, h);
    e->SetReadOnly(true);
    return e;
}

TTabSheet* aba(TPageControl* pc, const QString& nome, const QString& titulo)
{
    auto* t = new TTabSheet(pc);
    t->setObjectName(nome);
    t->SetCaption(titulo);
    return t;
}

// The component lines of the reception comparison, one per product, summed from eight sources:
// the reception items of materials and of products (the products of the supplier's own
// reception), the re-billed and the received-back items of the invoice's return bulletins, the
// items of its complement invoices, the items of the issued invoices returning it, and its stock
// adjustments in and out. Sources kept by material name the material's product when it has one.
// A reception item counts its composition's pieces when its product is assembled from one (a
// product item only when it has no origin product), else its own quantity when the product
// counts dispatched quantities and the item has one, else 1. Weights count only for kilograms.
const char* const kRecepcaoFisicaDet[] = {
    "SELECT /*PRG #1754*/ Y.*,",
    // The invoice item's material the product is: its own, or the one of a product it composes.
    "       NVL((SELECT MIN(IE.CODIGO_MATERIAL) FROM KORVEL_MAT.ITEM_ENTRADA IE",
    "             WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND IE.CODIGO_MATERIAL = Y.CODIGO_MATERIAL),",
    "           (SELECT MIN(IE.CODIGO_MATERIAL) FROM KORVEL_MAT.ITEM_ENTRADA IE, KORVEL_VEN.PRODUTO PP, KORVEL_VEN.COMPOSICAO C",
    "             WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND PP.CODIGO_MATERIAL = IE.CODIGO_MATERIAL",
    "               AND C.SEQUENCIAL_PRODUTO = PP.SEQUENCIAL_PRODUTO AND C.SEQUENCIAL_PRODUTO_ITEM = Y.SEQUENCIAL_PRODUTO))",
    "         CODIGO_MATERIAL_PAI",
    "  FROM (SELECT '    ' || Z.CODIGO || ' - ' || Z.DESCRICAO_PRODUTO PRODUTO, Z.DESCRICAO_PRODUTO, Z.UNIDADE, Z.CODIGO_MATERIAL,",
    "               Z.SEQUENCIAL_PRODUTO, 0 QTDE_NOTA, 0 PESO_NOTA,",
    "               SUM(Z.QTDE_RECEPCAO) QTDE_RECEPCAO, SUM(Z.PESO_RECEPCAO * Z.KG) PESO_RECEPCAO,",
    "               SUM(Z.QTDE_REFATURAMENTO) QTDE_REFATURAMENTO, SUM(Z.PESO_REFATURAMENTO * Z.KG) PESO_REFATURAMENTO,",
    "               SUM(Z.QTDE_COMPLEMENTO) QTDE_COMPLEMENTO, SUM(Z.PESO_COMPLEMENTO * Z.KG) PESO_COMPLEMENTO,",
    "               SUM(Z.QTDE_DEVOLUCAO) QTDE_DEVOLUCAO, SUM(Z.PESO_DEVOLUCAO * Z.KG) PESO_DEVOLUCAO,",
    "               SUM(Z.QTDE_AJUSTE_ENTRADA) QTDE_AJUSTE_ENTRADA, SUM(Z.QTDE_AJUSTE_SAIDA) QTDE_AJUSTE_SAIDA",
    "          FROM (SELECT NVL(P.CODIGO_PRODUTO, TO_CHAR(U.CODIGO_MATERIAL)) CODIGO, NVL(P.DESCRICAO, M.NOME) DESCRICAO_PRODUTO,",
    "                       NVL(M.CODIGO_UNIDADE_MEDIDA, 'UN') UNIDADE, NVL(P.CODIGO_MATERIAL, U.CODIGO_MATERIAL) CODIGO_MATERIAL,",
    "                       P.SEQUENCIAL_PRODUTO, CASE WHEN UPPER(NVL(M.CODIGO_UNIDADE_MEDIDA, 'UN')) = 'KG' THEN 1 ELSE 0 END KG,",
    "                       NVL(U.QTDE_RECEPCAO, 0) QTDE_RECEPCAO, NVL(U.PESO_RECEPCAO, 0) PESO_RECEPCAO,",
    "                       NVL(U.QTDE_REFATURAMENTO, 0) QTDE_REFATURAMENTO, NVL(U.PESO_REFATURAMENTO, 0) PESO_REFATURAMENTO,",
    "                       NVL(U.QTDE_COMPLEMENTO, 0) QTDE_COMPLEMENTO, NVL(U.PESO_COMPLEMENTO, 0) PESO_COMPLEMENTO,",
    "                       NVL(U.QTDE_DEVOLUCAO, 0) QTDE_DEVOLUCAO, NVL(U.PESO_DEVOLUCAO, 0) PESO_DEVOLUCAO,",
    "                       NVL(U.QTDE_AJUSTE_ENTRADA, 0) QTDE_AJUSTE_ENTRADA, NVL(U.QTDE_AJUSTE_SAIDA, 0) QTDE_AJUSTE_SAIDA",
    "                  FROM (",
    // 1. Reception of materials: the items of the receptions of the invoice's number and series.
    "                        SELECT IM.CODIGO_PRODUTO, PR.CODIGO_MATERIAL,",
    "                               CASE WHEN NVL(PR.ROMANEIO_COMPOSICAO, 0) = 1",
    "                                    THEN (SELECT NVL(SUM(C.QUANTIDADE), 0) FROM KORVEL_VEN.COMPOSICAO C WHERE C.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO)",
    "                                    WHEN NVL(PR.APURACAO_QUANTIDADE_EXPEDIDA, 0) <> 0 AND NVL(IM.QUANTIDADE, 0) <> 0 THEN IM.QUANTIDADE",
    "                                    ELSE 1 END QTDE_RECEPCAO,",
    "                               IM.PESO PESO_RECEPCAO, 0 QTDE_REFATURAMENTO, 0 PESO_REFATURAMENTO, 0 QTDE_COMPLEMENTO, 0 PESO_COMPLEMENTO,",
    "                               0 QTDE_DEVOLUCAO, 0 PESO_DEVOLUCAO, 0 QTDE_AJUSTE_ENTRADA, 0 QTDE_AJUSTE_SAIDA",
    "                          FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_VEN.RECEPCAO_PRODUTO RP, KORVEL_VEN.ITEM_RECEPCAO_MATERIAL IM,",
    "                               KORVEL_VEN.PRODUTO PR",
    "                         WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota",
    "                           AND RP.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND RP.SERIE = N.SERIE",
    "                           AND IM.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO AND PR.CODIGO_PRODUTO = IM.CODIGO_PRODUTO",
    "                        UNION ALL",
    // 2. Reception of products: the same receptions, by the supplier's entity.
    "                        SELECT IR.CODIGO_PRODUTO, PR.CODIGO_MATERIAL,",
    "                               CASE WHEN NVL(PR.ROMANEIO_COMPOSICAO, 0) = 1 AND IR.SEQUENCIAL_PRODUTO_ORIGEM IS NULL",
    "                                    THEN (SELECT NVL(SUM(C.QUANTIDADE), 0) FROM KORVEL_VEN.COMPOSICAO C WHERE C.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO)",
    "                                    WHEN NVL(PR.APURACAO_QUANTIDADE_EXPEDIDA, 0) <> 0 AND NVL(IR.QUANTIDADE, 0) <> 0 THEN IR.QUANTIDADE",
    "                                    ELSE 1 END QTDE_RECEPCAO,",
    "                               IR.PESO PESO_RECEPCAO, 0, 0, 0, 0, 0, 0, 0, 0",
    "                          FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.RECEPCAO_PRODUTO RP,",
    "                               KORVEL_VEN.ITEM_RECEPCAO_PRODUTO IR, KORVEL_VEN.PRODUTO PR",
    "                         WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR",
    "                           AND RP.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND RP.SERIE = N.SERIE",
    "                           AND (F.ID_ENTIDADE IS NULL OR RP.ID_ENTIDADE = F.ID_ENTIDADE)",
    "                           AND IR.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO AND PR.CODIGO_PRODUTO = IR.CODIGO_PRODUTO",
    "                        UNION ALL",
    // 3 and 4. The items of the return lots of the invoice's occurrence bulletins: re-billed, or received back.
    "                        SELECT IL.CODIGO_PRODUTO, PR.CODIGO_MATERIAL,",
    "                               CASE WHEN NVL(IL.REFATURAMENTO, 0) = 0 THEN IL.QUANTIDADE ELSE 0 END,",
    "                               CASE WHEN NVL(IL.REFATURAMENTO, 0) = 0 THEN IL.PESO ELSE 0 END,",
    "                               CASE WHEN NVL(IL.REFATURAMENTO, 0) = 1 THEN IL.QUANTIDADE ELSE 0 END,",
    "                               CASE WHEN NVL(IL.REFATURAMENTO, 0) = 1 THEN IL.PESO ELSE 0 END, 0, 0, 0, 0, 0, 0",
    "                          FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_VEN.LOTE_DEVOLUCAO L, KORVEL_VEN.ITEM_LOTE_DEVOLUCAO IL,",
    "                               KORVEL_VEN.PRODUTO PR",
    "                         WHERE B.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV",
    "                           AND IL.ID_LOTE_DEVOLUCAO = L.ID_LOTE_DEVOLUCAO AND PR.CODIGO_PRODUTO = IL.CODIGO_PRODUTO",
    "                        UNION ALL",
    // 5. The items of the partner's invoices complementing this one.
    "                        SELECT (SELECT MIN(P2.CODIGO_PRODUTO) FROM KORVEL_VEN.PRODUTO P2 WHERE P2.CODIGO_MATERIAL = IC.CODIGO_MATERIAL),",
    "                               IC.CODIGO_MATERIAL, 0, 0, 0, 0, IC.QUANTIDADE, IC.QUANTIDADE, 0, 0, 0, 0",
    "                          FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.NOTA_ENTRADA NC, KORVEL_MAT.ITEM_ENTRADA IC",
    "                         WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota",
    "                           AND NC.NOTA_COMPLEMENTO = N.NOTA_ENTRADA AND NC.SERIE_COMPLEMENTO = N.SERIE",
    "                           AND NC.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND NC.SEQUENCIAL_NOTA_ENTRADA <> N.SEQUENCIAL_NOTA_ENTRADA",
    "                           AND NVL(NC.CODIGO_FORNECEDOR, 0) = NVL(N.CODIGO_FORNECEDOR, 0) AND NVL(NC.SITUACAO, 'A') <> 'C'",
    "                           AND IC.SEQUENCIAL_NOTA_ENTRADA = NC.SEQUENCIAL_NOTA_ENTRADA",
    "                        UNION ALL",
    // 6. The items of the issued invoices returning this one's goods.
    "                        SELECT (SELECT MIN(P2.CODIGO_PRODUTO) FROM KORVEL_VEN.PRODUTO P2 WHERE P2.CODIGO_MATERIAL = ID.CODIGO_MATERIAL),",
    "                               ID.CODIGO_MATERIAL, 0, 0, 0, 0, 0, 0, ID.QUANTIDADE, ID.QUANTIDADE, 0, 0",
    "                          FROM KORVEL_MAT.ITEM_NOTA_DEVOLUCAO ID, KORVEL_MAT.NOTA_DEVOLUCAO ND, KORVEL_MAT.NOTA_SAIDA NS",
    "                         WHERE ID.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND ND.ID_NOTA_DEVOLUCAO = ID.ID_NOTA_DEVOLUCAO",
    "                           AND NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO = 'I'",
    "                        UNION ALL",
    // 7 and 8. The invoice's stock adjustments, in and out.
    "                        SELECT (SELECT MIN(P2.CODIGO_PRODUTO) FROM KORVEL_VEN.PRODUTO P2 WHERE P2.CODIGO_MATERIAL = A.CODIGO_MATERIAL),",
    "                               A.CODIGO_MATERIAL, 0, 0, 0, 0, 0, 0, 0, 0,",
    "                               CASE WHEN A.OPERACAO = 'E' THEN A.QUANTIDADE ELSE 0 END,",
    "                               CASE WHEN A.OPERACAO = 'S' THEN A.QUANTIDADE ELSE 0 END",
    "                          FROM KORVEL_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE A",
    "                         WHERE A.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota",
    "                       ) U",
    "                  LEFT JOIN KORVEL_VEN.PRODUTO P ON P.CODIGO_PRODUTO = U.CODIGO_PRODUTO",
    "                  LEFT JOIN KORVEL_MAT.MATERIAL M ON M.CODIGO_MATERIAL = NVL(P.CODIGO_MATERIAL, U.CODIGO_MATERIAL)) Z",
    "         GROUP BY Z.CODIGO, Z.DESCRICAO_PRODUTO, Z.UNIDADE, Z.CODIGO_MATERIAL, Z.SEQUENCIAL_PRODUTO) Y",
    " ORDER BY CODIGO_MATERIAL_PAI, PRODUTO"};

// Mandatory divergences read red; the selected row white on dark blue.
void desenhaDivergencia(TcxGridTableView* v, int r, TcxCellStyle& s)
{
    if (r == v->DataController()->FocusedRecordIndex()) {
        s.Color = kSelecionado;
        s.TextColor = Qt::white;
        return;
    }
    TcxGridColumn* tipo = v->GetColumnByFieldName(QStringLiteral("TIPO"));
    const bool obrigatoria = tipo && v->DataController()->Values(r, tipo->Index()).AsString() == QLatin1String("O");
    s.TextColor = obrigatoria ? QColor(Qt::red) : QColor(Qt::black);
}

} // namespace nota_entrada_detalhe_novo_conferencia_local
} // namespace

void TF_Nota_Entrada_Detalhe_Novo::montaConsultasConferencia()
{
    // Datasets of the tab.
    Q_DivergenciaRecepcaoFisica->SQL().Clear();
    for (const char* l : {
             "SELECT /*PRG #1754*/ D.*, SUBSTR(D.CODIGO_MATERIAL || ' - ' || D.DESCRICAO_MATERIAL, 1, 255) PRODUTO,",
             "       LPAD(TRIM(TO_CHAR(NVL(D.TOLERANCIA, 0), 'FM999990D00')) || '%', 9, ' ') TOLERANCIA_DESC",
             "  FROM TABLE(KORVEL_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:P_SEQUENCIAL_NOTA_ENTRADA)) D",
             " ORDER BY D.CODIGO_MATERIAL"})
        Q_DivergenciaRecepcaoFisica->SQL().Add(QString::fromUtf8(l));
    Q_DivergenciaRecepcaoFisica->BeforeOpen = [this](TDataSet*) {
        Q_DivergenciaRecepcaoFisica->ParamByName(QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"))->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_conferencia_local::kChave)->Value());
    };
    Q_DivergenciaRecepcaoFisica->AfterOpen = [this](TDataSet* ds) { Q_DivergenciaRecepcaoFisicaAfterOpen(ds); };
    // The component lines under each reception row, one per product, from every source that moves it.
    Q_DivergenciaRecepcaoFisicaDet->SQL().Clear();
    for (const char* l : nota_entrada_detalhe_novo_conferencia_local::kRecepcaoFisicaDet)
        Q_DivergenciaRecepcaoFisicaDet->SQL().Add(QString::fromUtf8(l));
    Q_DivergenciaRecepcaoFisicaDet->BeforeOpen = [this](TDataSet*) {
        Q_DivergenciaRecepcaoFisicaDet->ParamByName(QStringLiteral("p_sequencial_nota"))->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_conferencia_local::kChave)->Value());
    };
    Q_DivergenciaRecepcaoFisicaDet->AfterOpen = [this](TDataSet* ds) { Q_DivergenciaRecepcaoFisicaDetAfterOpen(ds); };

    const char* const situacaoOcorrencia = "DECODE(OC.SITUACAO, 'P', 'Pendente', 'A', 'Aguardando Aprovação', 'R', 'Resolvida', 'Pendente')";
    Q_DivergenciaCompra->SQL().Clear();
    for (const QString& l : {
             QStringLiteral("SELECT /*PRG #1754*/ DV.DESCRICAO OCORRENCIA, DV.VALOR_A, DV.VALOR_B, DV.TIPO, DV.ID_NOTA_ENTRADA_DIVERGENCIA,"),
             QStringLiteral("       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') THEN 'R' WHEN IT.SITUACAO = 'A' THEN 'R' ELSE 'P' END SITUACAO,"),
             QStringLiteral("       N.SITUACAO SITUACAO_NOTA, IT.ID_NOTA_ENTRADA_DIVERGENCIA ID_DIVERGENCIA_OCORRENCIA, OC.ID_NOTA_ENTRADA_OCORRENCIA,"),
             QStringLiteral("       ") + QString::fromUtf8(situacaoOcorrencia) + QStringLiteral(" situacao_ocorrencia"),
             QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA DV, KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.NOTA_ENTRADA_OCORR_ITEM IT,"),
             QStringLiteral("       KORVEL_MAT.NOTA_ENTRADA_OCORRENCIA OC"),
             QStringLiteral(" WHERE DV.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.SEQUENCIAL_NOTA_ENTRADA = DV.SEQUENCIAL_NOTA_ENTRADA"),
             QStringLiteral("   AND IT.ID_NOTA_ENTRADA_DIVERGENCIA = DV.ID_NOTA_ENTRADA_DIVERGENCIA"),
             QStringLiteral("   AND OC.ID_NOTA_ENTRADA_OCORRENCIA = IT.ID_NOTA_ENTRADA_OCORRENCIA AND OC.SITUACAO <> 'R'"),
             QStringLiteral(" ORDER BY DV.ID_NOTA_ENTRADA_DIVERGENCIA")})
        Q_DivergenciaCompra->SQL().Add(l);
    Q_ItensOcorencias->SQL().Clear();
    for (const QString& l : {
             QStringLiteral("SELECT /*PRG #1754*/ IT.*, DV.DESCRICAO DESCRICAO_DIVERGENCIA, OC.ID_NOTA_ENTRADA_OCORRENCIA,"),
             QStringLiteral("       DECODE(DV.TIPO_DIVERGENCIA, 'NO', 'Nota Entrada x Ordem Compra', 'NF', 'Nota Entrada x Físico') descricao_tipo_divergencia,"),
             QStringLiteral("       DECODE(IT.SITUACAO, 'P', 'Pendente', 'N', 'Aguardando Aprovação', 'A', 'Aprovada', 'R', 'Reprovada') descricao_situacao,"),
             QStringLiteral("       CO.DESCRICAO, NVL(CO.NECESSITA_JUSTIFICATIVA, 0) NECESSITA_JUSTIFICATIVA,"),
             QStringLiteral("       NVL(CO.NECESSITA_APROVACAO, 0) NECESSITA_APROVACAO, CO.OPERACAO,"),
             QStringLiteral("       ") + QString::fromUtf8(situacaoOcorrencia) + QStringLiteral(" situacao_ocorrencia"),
             QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA_OCORR_ITEM IT, KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA DV,"),
             QStringLiteral("       KORVEL_MAT.NOTA_ENTRADA_OCORRENCIA OC, KORVEL_MAT.OCORRENCIAS_COMPRAS CO"),
             QStringLiteral(" WHERE DV.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"),
             QStringLiteral("   AND IT.ID_NOTA_ENTRADA_DIVERGENCIA = DV.ID_NOTA_ENTRADA_DIVERGENCIA"),
             QStringLiteral("   AND OC.ID_NOTA_ENTRADA_OCORRENCIA = IT.ID_NOTA_ENTRADA_OCORRENCIA AND OC.SITUACAO = 'R'"),
             QStringLiteral("   AND CO.ID_OCORRENCIAS_COMPRAS(+) = IT.ID_OCORRENCIAS_COMPRAS"),
             QStringLiteral(" ORDER BY OC.ID_NOTA_ENTRADA_OCORRENCIA")})
        Q_ItensOcorencias->SQL().Add(l);
    DS_Compra = new TDataSource(this);
    DS_Compra->setObjectName(QStringLiteral("DS_Compra"));
    DS_Compra->SetDataSet(Q_Compra);
    DS_ItensOcorencias = new TDataSource(this);
    DS_ItensOcorencias->setObjectName(QStringLiteral("DS_ItensOcorencias"));
    DS_ItensOcorencias->SetDataSet(Q_ItensOcorencias);
    DS_qryWorkflow = new TDataSource(this);
    DS_qryWorkflow->setObjectName(QStringLiteral("DS_qryWorkflow"));
    DS_qryWorkflow->SetDataSet(qryWorkflow);
}

// The invoice's divergences: the physical reception per material, its write-off and the workflow.
void TF_Nota_Entrada_Detalhe_Novo::montaAbaDivergenciaNota()
{
    auto* recepcao = new TGroupBox(tbsDivergenciaNota);
    recepcao->setObjectName(QStringLiteral("grbRecepcaoFisica"));
    recepcao->SetCaption(QStringLiteral("Detalhes da Recepção Física"));
    recepcao->SetAlign(alTop);
    recepcao->SetHeight(190);
    auto* resolucao = new TGroupBox(recepcao);
    resolucao->setObjectName(QStringLiteral("grbResolucao"));
    resolucao->SetCaption(QStringLiteral(" Resolução da Divergência "));
    resolucao->SetAlign(alRight);
    resolucao->SetWidth(260);
    memoComoResolver = new TDBMemo(resolucao);
    memoComoResolver->setObjectName(QStringLiteral("memoComoResolver"));
    memoComoResolver->SetDataSource(DS_DivergenciaRecepcaoFisica);
    memoComoResolver->SetDataField(QStringLiteral("COMO_RESOLVER"));
    memoComoResolver->SetReadOnly(true);
    memoComoResolver->SetAlign(alClient);
    resolucao->AlignControls();
    view_RecepcaoFisica = nota_entrada_detalhe_novo_conferencia_local::grade(this, recepcao, QStringLiteral("grd_RecepcaoFisica"), QStringLiteral("view_RecepcaoFisica"),
                                DS_DivergenciaRecepcaoFisica,
                                {{"PRODUTO", "Material", 220}, {"UNIDADE_ENTRADA", "Un.", 40}, {"QTDE_NOTA", "Nota Pç", 70},
                                 {"PESO_NOTA", "Nota Kg", 80}, {"QTDE_RECEPCAO", "Recepção Pç", 80}, {"PESO_RECEPCAO", "Recepção Kg", 90},
                                 {"AJUSTE_ENTRADA", "Ajus.Entrada(-)", 90}, {"AJUSTE_SAIDA", "Ajus.Saída(+)", 90},
                                 {"PESO_SAIDA", "NF Saída", 80}, {"PESO_NF_COMPLEMENTO", "NF Compl.", 80},
                                 {"PESO_NF_DEVOLUCAO", "NF Dev.", 80}, {"DIFERENCA_QTDE", "Diferença Pç", 80},
                                 {"DIFERENCA_PESO", "Diferença", 80}, {"TOLERANCIA_DESC", "Tolerância", 70}},
                                &grd_RecepcaoFisica);
    view_RecepcaoFisica->OnGetContentStyle = [](TcxGridTableView* v, int r, TcxGridColumn* c, TcxCellStyle& s) {
        if (r == v->DataController()->FocusedRecordIndex()) {
            s.Color = nota_entrada_detalhe_novo_conferencia_local::kSelecionado;
            s.TextColor = Qt::white;
            return;
        }
        if (c && c->FieldName() == QLatin1String("DIFERENCA_PESO")) {
            const bool negativa = qint64(v->DataController()->Values(r, c->Index()).AsFloat()) < 0;
            s.TextColor = negativa ? QColor(Qt::red) : QColor(Qt::black);
            s.Bold = negativa;
        }
    };
    view_RecepcaoFisicaDet = new TcxGridDBTableView(this, QStringLiteral("view_RecepcaoFisicaDet"));
    view_RecepcaoFisicaDet->DataController()->SetDataSource(DS_DivergenciaRecepcaoFisicaDet);
    for (const nota_entrada_detalhe_novo_conferencia_local::Coluna& c : {nota_entrada_detalhe_novo_conferencia_local::Coluna{"PRODUTO", "Produto", 220}, nota_entrada_detalhe_novo_conferencia_local::Coluna{"UNIDADE", "Un.", 40}, nota_entrada_detalhe_novo_conferencia_local::Coluna{"QTDE_NOTA", "Nota Pç", 70},
                            nota_entrada_detalhe_novo_conferencia_local::Coluna{"PESO_NOTA", "Nota Kg", 80}, nota_entrada_detalhe_novo_conferencia_local::Coluna{"QTDE_RECEPCAO", "Recepção Pç", 80},
                            nota_entrada_detalhe_novo_conferencia_local::Coluna{"PESO_RECEPCAO", "Recepção Kg", 90}, nota_entrada_detalhe_novo_conferencia_local::Coluna{"QTDE_REFATURAMENTO", "Refat. Pç", 70},
                            nota_entrada_detalhe_novo_conferencia_local::Coluna{"PESO_REFATURAMENTO", "Refat. Kg", 80}, nota_entrada_detalhe_novo_conferencia_local::Coluna{"PESO_COMPLEMENTO", "NF Compl.", 80},
                            nota_entrada_detalhe_novo_conferencia_local::Coluna{"PESO_DEVOLUCAO", "NF Dev.", 80}, nota_entrada_detalhe_novo_conferencia_local::Coluna{"QTDE_AJUSTE_ENTRADA", "Ajus.Entrada(-)", 90},
                            nota_entrada_detalhe_novo_conferencia_local::Coluna{"QTDE_AJUSTE_SAIDA", "Ajus.Saída(+)", 90}}) {
        TcxGridColumn* col = view_RecepcaoFisicaDet->CreateColumn(QStringLiteral("view_RecepcaoFisicaDet") + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
    }
    // Each reception row opens onto the products received for its material.
    view_RecepcaoFisica->DataController()->SetKeyFieldNames(QStringLiteral("CODIGO_MATERIAL"));
    view_RecepcaoFisicaDet->DataController()->SetDetailKeyFieldNames(QStringLiteral("CODIGO_MATERIAL_PAI"));
    grd_RecepcaoFisica->Levels()->Items(0)->Add()->SetGridView(view_RecepcaoFisicaDet);
    recepcao->AlignControls();

    // The write-off of the divergences, or the workflow's latest request.
    Panel36 = nota_entrada_detalhe_novo_conferencia_local::painel(tbsDivergenciaNota, QStringLiteral("Panel36"), alBottom, 64);
    nota_entrada_detalhe_novo_conferencia_local::rotulo(Panel36, QStringLiteral("Data da Baixa"), 6, 8, 90);
    boundHeader_ << nota_entrada_detalhe_novo_conferencia_local::campoDB<TDBEdit>(Panel36, QStringLiteral("edtDataBaixa"), dsNotaEntrada_, "DATA_BAIXA_DIVERGENCIA", 100, 4, 130);
    nota_entrada_detalhe_novo_conferencia_local::rotulo(Panel36, QStringLiteral("Usuário"), 240, 8, 60);
    boundHeader_ << nota_entrada_detalhe_novo_conferencia_local::campoDB<TDBEdit>(Panel36, QStringLiteral("edtUsuarioBaixa"), dsNotaEntrada_, "USUARIO_BAIXA_DIVERGENCIA", 300, 4, 160);
    nota_entrada_detalhe_novo_conferencia_local::rotulo(Panel36, QStringLiteral("Justificativa"), 6, 38, 90);
    boundHeader_ << nota_entrada_detalhe_novo_conferencia_local::campoDB<TDBEdit>(Panel36, QStringLiteral("edtJustificativaBaixa"), dsNotaEntrada_, "JUSTIFICATIVA_BAIXA_DIVERGEN", 100, 34, 620);
    pnlWorkflow = nota_entrada_detalhe_novo_conferencia_local::painel(tbsDivergenciaNota, QStringLiteral("pnlWorkflow"), alBottom, 64);
    nota_entrada_detalhe_novo_conferencia_local::rotulo(pnlWorkflow, QStringLiteral("Data"), 6, 8, 90);
    nota_entrada_detalhe_novo_conferencia_local::campoDB<TDBEdit>(pnlWorkflow, QStringLiteral("edtDataWorkflow"), DS_qryWorkflow, "DATA", 100, 4, 130);
    nota_entrada_detalhe_novo_conferencia_local::rotulo(pnlWorkflow, QStringLiteral("Usuário"), 240, 8, 60);
    nota_entrada_detalhe_novo_conferencia_local::campoDB<TDBEdit>(pnlWorkflow, QStringLiteral("edtUsuarioWorkflow"), DS_qryWorkflow, "USUARIO", 300, 4, 160);
    nota_entrada_detalhe_novo_conferencia_local::rotulo(pnlWorkflow, QStringLiteral("Situação"), 470, 8, 60);
    nota_entrada_detalhe_novo_conferencia_local::campoDB<TDBEdit>(pnlWorkflow, QStringLiteral("edtSituacaoWorkflow"), DS_qryWorkflow, "SITUACAO", 530, 4, 120);
    nota_entrada_detalhe_novo_conferencia_local::rotulo(pnlWorkflow, QStringLiteral("Justificativa"), 6, 38, 90);
    nota_entrada_detalhe_novo_conferencia_local::campoDB<TDBEdit>(pnlWorkflow, QStringLiteral("edtJustificativaWorkflow"), DS_qryWorkflow, "JUSTIFICATIVA", 100, 34, 620);
    pnlWorkflow->SetVisible(false);

    view_Conferencia = nota_entrada_detalhe_novo_conferencia_local::grade(this, tbsDivergenciaNota, QStringLiteral("grd_Conferencia"), QStringLiteral("view_Conferencia"), DS_Compra,
                             {{"TIPO", "Tipo", 50}, {"OCORRENCIA", "Ocorrência", 520}, {"VALOR_A", "Valor A", 110},
                              {"VALOR_B", "Valor B", 110}},
                             &grd_Conferencia);
    view_Conferencia->OnGetContentStyle = [](TcxGridTableView* v, int r, TcxGridColumn*, TcxCellStyle& s) { nota_entrada_detalhe_novo_conferencia_local::desenhaDivergencia(v, r, s); };
    tbsDivergenciaNota->AlignControls();
}

// The purchase divergences handed to the divergence console.
void TF_Nota_Entrada_Detalhe_Novo::montaAbaDivergenciaCompra()
{
    auto* topo = nota_entrada_detalhe_novo_conferencia_local::painel(tbsDivergenciaCompra, QStringLiteral("pnDivergenciaCompra"), alTop, 30);
    nota_entrada_detalhe_novo_conferencia_local::rotulo(topo, QStringLiteral(" Situação "), 6, 6, 60);
    lblSituacaoOcorrencia = nota_entrada_detalhe_novo_conferencia_local::rotulo(topo, QString(), 70, 6, 180);
    lblSituacaoOcorrencia->setObjectName(QStringLiteral("lblSituacaoOcorrencia"));
    nota_entrada_detalhe_novo_conferencia_local::rotulo(topo, QStringLiteral("ID Ocorrência:"), 260, 6, 90);
    lblIdOcorrencia = nota_entrada_detalhe_novo_conferencia_local::rotulo(topo, QString(), 350, 6, 100);
    lblIdOcorrencia->setObjectName(QStringLiteral("lblIdOcorrencia"));
    view_DivergenciaCompra = nota_entrada_detalhe_novo_conferencia_local::grade(this, tbsDivergenciaCompra, QStringLiteral("grd_DivergenciaCompra"), QStringLiteral("view_DivergenciaCompra"),
                                   DS_DivergenciaCompra,
                                   {{"TIPO", "Tipo", 50}, {"OCORRENCIA", "Ocorrência", 520}, {"VALOR_A", "Valor A", 110},
                                    {"VALOR_B", "Valor B", 110}},
                                   &grd_DivergenciaCompra);
    view_DivergenciaCompra->OnGetContentStyle = [](TcxGridTableView* v, int r, TcxGridColumn*, TcxCellStyle& s) { nota_entrada_detalhe_novo_conferencia_local::desenhaDivergencia(v, r, s); };
    view_DivergenciaCompra->OnFocusedRecordChanged = [this](TcxGridTableView*, int, int) {
        const bool linha = Q_DivergenciaCompra->Active() && !Q_DivergenciaCompra->IsEmpty();
        lblIdOcorrencia->SetCaption(linha ? Q_DivergenciaCompra->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_OCORRENCIA"))->AsString() : QString());
        lblSituacaoOcorrencia->SetCaption(linha ? Q_DivergenciaCompra->FieldByName(QStringLiteral("situacao_ocorrencia"))->AsString() : QString());
    };
    tbsDivergenciaCompra->AlignControls();
}

void TF_Nota_Entrada_Detalhe_Novo::montaConferencia()
{
    montaConsultasConferencia();

    // The sub-tabs.
    pgcConferencia = new TPageControl(TabSheetConferencia);
    pgcConferencia->setObjectName(QStringLiteral("pgcConferencia"));
    pgcConferencia->SetAlign(alClient);
    tbsDivergenciaNota = nota_entrada_detalhe_novo_conferencia_local::aba(pgcConferencia, QStringLiteral("tbsDivergenciaNota"), QStringLiteral("Divergências Nota"));
    montaAbaDivergenciaNota();
    tbsDivergenciaCompra = nota_entrada_detalhe_novo_conferencia_local::aba(pgcConferencia, QStringLiteral("tbsDivergenciaCompra"), QStringLiteral("Divergências Compra"));
    montaAbaDivergenciaCompra();
    tbsDivergenciaResolvida = nota_entrada_detalhe_novo_conferencia_local::aba(pgcConferencia, QStringLiteral("tbsDivergenciaResolvida"), QStringLiteral("Divergências Resolvidas"));
    view_ItensOcorrencias = nota_entrada_detalhe_novo_conferencia_local::grade(this, tbsDivergenciaResolvida, QStringLiteral("grd_DivergenciaResolvida"), QStringLiteral("view_ItensOcorrencias"),
                                  DS_ItensOcorencias,
                                  {{"ID_NOTA_ENTRADA_OCORRENCIA", "ID Ocorrência", 90}, {"DESCRICAO_DIVERGENCIA", "Divergência", 260},
                                   {"DESCRICAO", "Ocorrência", 200}, {"JUSTIFICATIVA", "Justificativa", 220},
                                   {"NECESSITA_DEVOLUCAO_INTEGRAL", "Dev. Integral", 80}, {"NECESSITA_AJUSTES", "Ajustes", 60},
                                   {"NECESSITA_COMPLEMENTO", "Complemento", 80}, {"NECESSITA_DEVOLUCAO_PARCIAL", "Dev. Parcial", 80}},
                                  &grd_DivergenciaResolvida);
    view_DivergenciaResolvida = view_ItensOcorrencias;
    tbsDivergenciaResolvida->AlignControls();
    TabSheetConferencia->AlignControls();

    pgcConferencia->OnChange = [this](QObject* s) { pgcConferenciaChange(s); };
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->ActivePage() == TabSheetConferencia)
            TabSheetConferenciaShow(TabSheetConferencia);
    });
}

void TF_Nota_Entrada_Detalhe_Novo::TabSheetConferenciaShow(QObject*)
{
    const bool console = utilizaConsoleDivergencia() == 1;
    tbsDivergenciaCompra->SetTabVisible(console);
    tbsDivergenciaResolvida->SetTabVisible(console);
}

void TF_Nota_Entrada_Detalhe_Novo::pgcConferenciaChange(QObject*)
{
    Q_Compra->SetFiltered(false);
    TTabSheet* ativa = pgcConferencia->ActivePage();
    if (ativa == tbsDivergenciaNota)
        tbsDivergenciaNotaShow(ativa);
    else if (ativa == tbsDivergenciaCompra)
        tbsDivergenciaCompraShow(ativa);
    if (utilizaConsoleDivergencia() != 1)
        return;
    if (ativa == tbsDivergenciaNota) {
        reabre(Q_Compra);
    } else if (ativa == tbsDivergenciaCompra) {
        reabre(Q_DivergenciaCompra);
        b_EnviarAnalise->SetEnabled(!Q_DivergenciaCompra->IsEmpty());
        b_EnviarAnalise->SetCaption(MainTable->FieldByName(QStringLiteral("SITUACAO_NOTA"))->AsString() == QLatin1String("O")
                                        ? QStringLiteral("Desfazer Envio")
                                        : QStringLiteral("Enviar para Análise"));
        if (view_DivergenciaCompra->OnFocusedRecordChanged)
            view_DivergenciaCompra->OnFocusedRecordChanged(view_DivergenciaCompra, -1, 0);
    } else if (ativa == tbsDivergenciaResolvida) {
        Q_ItensOcorencias->Close();
        Q_ItensOcorencias->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_conferencia_local::kChave)->Value());
        Q_ItensOcorencias->Open();
        view_ItensOcorrencias->BeginUpdate();
        view_ItensOcorrencias->DataController()->Groups().FullExpand();
        view_ItensOcorrencias->EndUpdate();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::tbsDivergenciaNotaShow(QObject*)
{
    Q_Compra->SetFiltered(false);
    Q_Compra->SetFilter(QString());
}

void TF_Nota_Entrada_Detalhe_Novo::tbsDivergenciaCompraShow(QObject*)
{
    Q_Compra->SetFilter(QStringLiteral("Situacao = 'P' "));
    Q_Compra->SetFiltered(true);
    b_EnviarAnalise->SetEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DivergenciaRecepcaoFisicaAfterOpen(TDataSet* DataSet)
{
    for (const char* c : {"QTDE_NOTA", "QTDE_RECEPCAO", "QTDE_REFATURAMENTO", "AJUSTE_ENTRADA_PC", "AJUSTE_SAIDA_PC", "QUANTIDADE_SAIDA",
                          "QTDE_NF_COMPLEMENTO", "QTDE_NF_DEVOLUCAO", "DIFERENCA_QTDE"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("#,###,###,##0.00"));
    for (const char* c : {"PESO_NOTA", "PESO_RECEPCAO", "PESO_REFATURAMENTO", "AJUSTE_ENTRADA", "AJUSTE_SAIDA", "PESO_NF_COMPLEMENTO",
                          "PESO_NF_DEVOLUCAO", "DIFERENCA_PESO"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("#,###,###,##0.0000"));
    if (TField* f = DataSet->FindField(QStringLiteral("PESO_SAIDA")))
        f->SetDisplayFormat(QStringLiteral("#,###,###,##0.000"));
    view_RecepcaoFisica->BeginUpdate();
    view_RecepcaoFisica->EndUpdate();
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DivergenciaRecepcaoFisicaDetAfterOpen(TDataSet* DataSet)
{
    for (const char* c : {"PESO_NOTA", "PESO_RECEPCAO", "PESO_REFATURAMENTO", "PESO_COMPLEMENTO", "PESO_DEVOLUCAO"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("#,###,###,##0.000"));
    for (const char* c : {"QTDE_NOTA", "QTDE_RECEPCAO", "QTDE_COMPLEMENTO", "QTDE_DEVOLUCAO", "QTDE_AJUSTE_ENTRADA", "QTDE_AJUSTE_SAIDA"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(c)))
            f->SetDisplayFormat(QStringLiteral("#,###,###,##0.00"));
    if (TField* f = DataSet->FindField(QStringLiteral("QTDE_REFATURAMENTO")))
        f->SetDisplayFormat(QStringLiteral("#,###,###,##0"));
    // Every reception row with product lines is opened; one that fails to open is left closed.
    TQuery* mestre = Q_DivergenciaRecepcaoFisica;
    if (!mestre->Active())
        return;
    mestre->First();
    while (!mestre->Eof()) {
        if (!mestre->Active() || DataSet->IsEmpty())
            break;
        try {
            view_RecepcaoFisica->FocusedRow().SetExpanded(true);
        } catch (const std::exception&) {
        }
        mestre->Next();
    }
    if (mestre->Active())
        mestre->First();
}

} // namespace korvel::invoices
