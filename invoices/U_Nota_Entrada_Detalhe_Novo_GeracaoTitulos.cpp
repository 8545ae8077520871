// Turning what is still unpaid of an invoice into payable titles: the supplier's advances and the
// customer's receivables offered first, the withheld taxes deducted, and then either the carrier's
// instalments created at once or one title completed by the clerk in the payables forms.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "invoices/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"
#include "invoices/U_Nota_Entrada_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QDate>
#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;
using U_Utilitarios_Texto::ArredondaValor;

namespace {
namespace nota_entrada_detalhe_novo_geracao_titulos_local {

// Generates an invoice's payable titles in one run started by the add button. After the checks and
// the header save, the run locks the invoice, links advances, works out what remains, offers
// receivables, deducts withheld taxes and then creates either the carrier's instalments or one
// title for the clerk. A GeracaoTitulos carries the amounts and codes to the chosen branch and
// brings back the last title, which the compensation rows then point to. The order matters: each
// amount rests on links written by the steps before it. An exception, a refusal included, rolls
// back and is rethrown.
const QString kChave = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

namespace txt {
const QString NotaZerada = QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
const QString TitulosSuperiores =
    QStringLiteral("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!");
const QString UsarCompensacao = QStringLiteral("Existem Títulos a Receber abertos a compensar. Deseja utiliza-los?");
const QString NaoFornecedor = QStringLiteral("Atenção! Este cliente não é um fornecedor!");
const QString EspecieFrete = QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!");
const QString EspecieManual = QStringLiteral("Espécie de Título não permitida para o usuário! Verifique!");
} // namespace txt

// The invoice's row is held from the count of what its titles already take to the commit: another
// workstation adding the same invoice's titles waits for it, then finds them there.
void travaNota(const Variant& nota)
{
    // The result is not used; the query is run for its lock. Oracle holds the lock until the
    // transaction ends, not until the query closes, so a transaction must be open before this
    // call.
    abre({QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA FOR UPDATE")},
         {{kChave, nota}});
}

// The titles of the invoice another workstation generated while this form showed `vistos` of its
// titles: their value, read under the invoice's row lock; 0 when the form showed them all.
double geradosPorOutro(const Variant& nota, int vistos)
{
    // The count and the sum cover different titles. The count takes those that carry the invoice's
    // key and those linked through VENCIMENTOS_NOTA. The sum takes only those that carry the key,
    // are not tax titles and have an origin other than A or T; an empty origin counts as M.
    auto q = abre({QStringLiteral("SELECT COUNT(*), NVL(SUM(CASE WHEN T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL"
                                  " AND NVL(T.ORIGEM, 'M') NOT IN ('A', 'T') THEN T.VALOR END), 0) FROM KORVEL_FIN.TITULO_PAGAR T"
                                  " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA OR T.SEQUENCIAL_TITULO_PAGAR IN"
                                  " (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KORVEL_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)")},
                  {{kChave, nota}});
    // With two titles seen and three counted, the result is the sum over all matching titles, not
    // just the third. With two seen and two counted it is 0.
    return q->Fields(0)->AsInteger() > vistos ? q->Fields(1)->AsFloat() : 0;
}

// Titles another workstation generated meanwhile that would take the invoice past its value with
// `novos`: refused as titles above the invoice's total.
void recusaGeradosPorOutro(const Variant& nota, int vistos, double novos, double total)
{
    // Both sides are rounded to cents, so a float residue cannot cause a refusal. With a total of
    // 1000 and 600 already generated, 400 more passes and 500 more is refused. Nothing new to add
    // means no check and no query.
    if (ArredondaValor(2, novos) > 0 && ArredondaValor(2, geradosPorOutro(nota, vistos) + novos) > ArredondaValor(2, total)) {
        MessageDlg(txt::TitulosSuperiores, mtWarning, {mbOK});
        Abort();
    }
}

// Adds up what the invoice's links already pay, 0 when there are none. With semRetencao the join
// leaves out titles that came from a withheld tax. The advance step asks for the full sum, the
// remaining value for the sum without tax titles.
double somaVinculos(const Variant& nota, bool semRetencao)
{
    QStringList sql = {QStringLiteral("SELECT /*PRG #1754*/ NVL(SUM(VN.VALOR_PAGO), 0) FROM KORVEL_MAT.VENCIMENTOS_NOTA VN")};
    if (semRetencao)
        sql << QStringLiteral("  JOIN KORVEL_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR"
                              " AND TP.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL");
    sql << QStringLiteral(" WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    return abre(sql, {{kChave, nota}})->Fields(0)->AsFloat();
}

// Trimmed and in upper case because the result is compared for plain equality with the USUARIO
// column.
QString usuarioBanco()
{
    QString u;
    U_Rotinas_BD::RetornaUsuario(u);
    return u.trimmed().toUpper();
}

// A title kind is allowed when a row ties it to the database user. An empty kind is refused
// without a query.
bool especiePermitida(const Variant& especie)
{
    if (especie.IsNull())
        return false;
    return !abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_FIN.ESPECIE_TITULO_USUARIO WHERE ID_ESPECIE_TITULO = :ESPECIE"
                                 " AND USUARIO = :USUARIO")},
                 {{QStringLiteral("ESPECIE"), especie}, {QStringLiteral("USUARIO"), usuarioBanco()}})
                ->IsEmpty();
}

// Dates count days with the time as the fraction, so 45292.75 becomes 45292. Due dates are built
// on whole days.
TDateTime diaDe(TDateTime d) { return std::floor(d); }

} // namespace nota_entrada_detalhe_novo_geracao_titulos_local
} // namespace

// Shares of the carrier's instalment rule over the remaining value, and the withheld taxes
// deducted from them once in all: the last instalments bear it, one after the other, so the
// titles add up to remaining - withheld. An instalment left with nothing gets no title.
std::vector<double> parcelasComRetencao(const std::vector<double>& percentuais, double restante, double retido)
{
    std::vector<double> parcelas;
    double acumulado = 0;
    for (size_t i = 0; i < percentuais.size(); ++i) {
        // Every share but the last is rounded to cents; the last takes what is left, whatever its
        // own percentage says. Three shares of 33.33 over 100 give 33.33, 33.33 and 33.34, so no
        // cent is lost.
        if (i + 1 < percentuais.size()) {
            const double parte = ArredondaValor(2, percentuais[i] * restante / 100);
            acumulado += parte;
            parcelas.push_back(parte);
        } else {
            parcelas.push_back(restante - acumulado);
        }
    }
    // Shares of 50, 30 and 20 with 35 withheld: the 20 drops to 0 and leaves 15 to take, the 30
    // drops to 15, and the 50 stays. The sum is 65, which is 100 - 35.
    double falta = ArredondaValor(2, retido);
    for (auto it = parcelas.rbegin(); it != parcelas.rend() && falta > 0; ++it) {
        const double tira = std::min(*it, falta);
        *it = ArredondaValor(2, *it - tira);
        // Rounding after each step keeps a float residue from holding the loop open for one more
        // instalment.
        falta = ArredondaValor(2, falta - tira);
    }
    return parcelas;
}

// Looks for withheld taxes on the invoice that must produce their own title but have no title
// settings for the invoice's company. It lists them once each and returns false, and the add
// handler then stops before it has saved or locked anything.
bool TF_Nota_Entrada_Detalhe_Novo::Valida_GeracaoTitPagar_ImpostosRetidos(double Sequencial_Nota_Entrada)
{
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ TI.CODIGO_TIPO_IMPOSTO, TI.DESCRICAO"),
                   QStringLiteral("  FROM KORVEL_MAT.TRIBUTACAO_ENTRADA T, KORVEL_FIS.TIPO_IMPOSTO TI, KORVEL_MAT.NOTA_ENTRADA NE"),
                   QStringLiteral(" WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NE.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"),
                   QStringLiteral("   AND TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND NVL(TI.RETENCAO_FONTE, 0) = 1 AND NVL(TI.GERA_TITULO_PAGAR, 0) = 1"),
                   QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_FIS.TIPO_IMPOSTO_TITULO TIT WHERE TIT.CODIGO_TIPO_IMPOSTO = TI.CODIGO_TIPO_IMPOSTO"),
                   QStringLiteral("                      AND TIT.CODIGO_EMPRESA = NE.CODIGO_EMPRESA)"),
                   QStringLiteral(" GROUP BY TI.CODIGO_TIPO_IMPOSTO, TI.DESCRICAO ORDER BY TI.CODIGO_TIPO_IMPOSTO")},
                  {{nota_entrada_detalhe_novo_geracao_titulos_local::kChave, Variant(Sequencial_Nota_Entrada)}});
    if (q->IsEmpty())
        return true;
    QString texto = QStringLiteral("Configure os parâmetros para Geração do Título a Pagar Em Detalhes do Cadastro Tipo Imposto!\rTipo Imposto: ");
    for (; !q->Eof(); q->Next())
        texto += QStringLiteral("\r") + q->Fields(0)->AsString() + QStringLiteral("-") + q->Fields(1)->AsString();
    MessageBox(texto, QStringLiteral("Atenção"), MB_OK | MB_ICONWARNING);
    return false;
}

// Goes through the delivered purchase orders and links the advance of each one to the invoice
// until the links reach ValorTotal. Both datasets are moved, and Adiantamentos is reopened on the
// way, so the caller must not count on their position afterwards.
void TF_Nota_Entrada_Detalhe_Novo::VinculaAdiantamentoOrdemCompra(TQuery* Adiantamentos, TQuery* Ordens, double ValorTotal, double SequencialNota)
{
    // A closed order dataset means no automatic links; the caller opens it just before.
    if (!Ordens->Active())
        return;
    for (Ordens->First(); !Ordens->Eof(); Ordens->Next()) {
        // 1.
        if (nota_entrada_detalhe_novo_geracao_titulos_local::somaVinculos(Variant(SequencialNota), false) >= ValorTotal)
            continue;
        // 2. The first advance of the order.
        const Variant numero = Ordens->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->Value();
        const Variant ano = Ordens->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->Value();
        bool achou = false;
        for (Adiantamentos->First(); !Adiantamentos->Eof(); Adiantamentos->Next())
            if (Adiantamentos->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->Value() == ano
                && Adiantamentos->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->Value() == numero) {
                // Leaving the loop here keeps the cursor on the advance found, and the code below
                // reads its title and number from that row.
                achou = true;
                break;
            }
        // Only a settled advance, one with DATA_BAIXA filled, is linked. The search stops at the
        // order's first advance, so if that one is unsettled the order gets no link.
        if (achou && !Adiantamentos->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull()) {
            const Variant titulo = Adiantamentos->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
            VinculaTituloNotaEntrada(Variant(SequencialNota), titulo);
            // The amount used is read back from the links because VinculaTituloNotaEntrada is
            // given only the two keys and no value. The message then shows what was really
            // recorded.
            auto usado = abre({QStringLiteral("select /*PRG #1754*/ sum(valor_pago) valor_adiantamento from KORVEL_MAT.vencimentos_nota"),
                               QStringLiteral(" where sequencial_nota_entrada = :sequencial_nota_entrada and sequencial_titulo_pagar = :sequencial_titulo_pagar")},
                              {{QStringLiteral("sequencial_nota_entrada"), Variant(SequencialNota)},
                               {QStringLiteral("sequencial_titulo_pagar"), titulo}});
            MessageDlg(QStringLiteral("Atenção! Adiantamento gerado a partir da Ordem de Compra ") + ano.AsString() + QStringLiteral("/")
                           + numero.AsString() + QStringLiteral(" incluído automaticamente.\rTítulo: ")
                           + Adiantamentos->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString() + QStringLiteral(" Valor Compensado: ")
                           + QString::number(usado->Fields(0)->AsFloat(), 'f', 2),
                       mtInformation, {mbOK});
        }
        // 3.
        Adiantamentos->Close();
        // Opened again so that the search for the next order runs on rows read after this link was
        // written.
        Adiantamentos->Open();
    }
}

// Proposes a due date counted from the invoice's issue date and returns it as dd/MM/yyyy text, or
// empty when no rule gives one. With OrdemCompra it follows the delivered purchase orders;
// otherwise it follows the sales orders listed in CLAUSULA_IN under key 70, which the caller has
// to fill first.
void TF_Nota_Entrada_Detalhe_Novo::SugereVencimentoTitulo(bool OrdemCompra, QString& DataVencimento)
{
    DataVencimento.clear();
    const Variant emissao = MainTable->FieldByName(QStringLiteral("DATA_EMISSAO"))->Value();
    std::unique_ptr<TQuery> q;
    if (OrdemCompra) {
        // The payment schedule of the purchasing processes of the delivered orders.
        q = abre({QStringLiteral("SELECT /*PRG #1754*/ TO_DATE(:DATA_VENCIMENTO) + FP.DIAS DATA_VENCIMENTO"),
                  QStringLiteral("  FROM KORVEL_MAT.PAGAMENTO_COMPRA PC, KORVEL_MAT.ORDEM_COMPRA OC, KORVEL_MAT.ORDEM_COMPRA_ENTREGUE O,"),
                  QStringLiteral("       KORVEL_MAT.FORMA_PAGAMENTO FP"),
                  QStringLiteral(" WHERE PC.ANO_PROCESSO = OC.ANO_PROCESSO AND PC.NUMERO_PROCESSO = OC.NUMERO_PROCESSO"),
                  QStringLiteral("   AND PC.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR"),
                  QStringLiteral("   AND O.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA"),
                  QStringLiteral("   AND O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                  QStringLiteral("   AND FP.ID_FORMA_PAGAMENTO = PC.ID_FORMA_PAGAMENTO"),
                  QStringLiteral("   AND TO_DATE(:DATA_VENCIMENTO) + FP.DIAS >= TO_DATE(:DATA_VENCIMENTO)"),
                  QStringLiteral(" ORDER BY PC.DATA_VENCIMENTO")},
                 {{QStringLiteral("DATA_VENCIMENTO"), emissao},
                  {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
        // Without a payment schedule the company's minimum term is used, but only when it is above
        // zero. Otherwise the query is empty and no date is proposed.
        if (q->IsEmpty())
            q = abre({QStringLiteral("SELECT /*PRG #1754*/ TO_DATE(:DATA_VENCIMENTO) + NVL(P.DIAS_MINIMO_VENCIMENTO, 0) DATA_VENCIMENTO"),
                      QStringLiteral("  FROM KORVEL_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.DIAS_MINIMO_VENCIMENTO > 0")},
                     {{QStringLiteral("DATA_VENCIMENTO"), emissao},
                      {QStringLiteral("CODIGO_EMPRESA"), MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()}});
    } else {
        // Sorted by days, so the shortest term comes first, and only the first row is used. Terms
        // of 30 and 60 days propose 30 days after issue.
        q = abre({QStringLiteral("SELECT /*PRG #1754*/ TO_DATE(:DATA_VENCIMENTO) + PC.QUANTIDADE_DIAS DATA_VENCIMENTO"),
                  QStringLiteral("  FROM KORVEL_VEN.PEDIDO P, KORVEL_VEN.CONDICAO_PAGAMENTO CP, KORVEL_VEN.PARCELA_CONDICAO PC"),
                  QStringLiteral(" WHERE CP.CODIGO_CONDICAO_PAGAMENTO = P.CODIGO_CONDICAO_PAGAMENTO AND PC.CODIGO_CONDICAO_PAGAMENTO = CP.CODIGO_CONDICAO_PAGAMENTO"),
                  QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 70 AND C.NUMERO = P.SEQUENCIAL_PEDIDO)"),
                  QStringLiteral(" ORDER BY PC.QUANTIDADE_DIAS")},
                 {{QStringLiteral("DATA_VENCIMENTO"), emissao}});
    }
    // An empty issue date makes the computed date empty too, and the text then stays blank. Day 0
    // of the platform's dates is 30/12/1899, which is why the day count is added to that date.
    if (!q->IsEmpty() && !q->Fields(0)->IsNull())
        DataVencimento = QDate(1899, 12, 30).addDays(qint64(nota_entrada_detalhe_novo_geracao_titulos_local::diaDe(q->Fields(0)->AsDateTime()))).toString(QStringLiteral("dd/MM/yyyy"));
}

// Runs the whole generation for the invoice on screen. The checks that can turn the clerk away
// come before the header save, and everything from the row lock on sits inside the try block, so
// leaving it by an exception goes through the rollback.
void TF_Nota_Entrada_Detalhe_Novo::b_add_vencimentoClick(QObject*)
{
    // 1.
    verificaDivergenciaRateioItem();
    // 2.
    if (!b_add_vencimento->Enabled())
        return;
    // Looks the field up on each call, on the dataset MainTable points to at that moment, so
    // values needed later under the same key are copied into variables instead.
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    // The titles the clerk sees on the tab as she presses it.
    const int vistos = Q_Titulo_Pagar->Active() ? Q_Titulo_Pagar->RecordCount() : 0;
    // 3.
    if (!Valida_GeracaoTitPagar_ImpostosRetidos(n("SEQUENCIAL_NOTA_ENTRADA")->AsFloat()))
        return;
    // 4.
    flag = QStringLiteral("Adiciona");
    // Comes before the transaction and before the key and the company are copied, so the steps
    // below work with the values of the saved header.
    gravaCabecalho();
    const Variant nota = n("SEQUENCIAL_NOTA_ENTRADA")->Value();
    const Variant empresaNota = n("CODIGO_EMPRESA")->Value();
    // 5.
    Q_Empenho->Close();
    // The supplier's commitments are loaded here because geraTituloManual takes the first one for
    // the title.
    Q_Empenho->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(n("CODIGO_FORNECEDOR")->Value());
    Q_Empenho->Open();

    // What this generation writes (advance links, the title posted at once with its cost row, the
    // compensation rows, the carrier instalments) is one transaction: a refusal on the way undoes
    // all of it. A title the clerk saves in the payables form commits it with the title.
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // A transaction that is already open is joined, not nested. The commit or rollback at the end
    // of this handler then closes that one as well.
    if (!db->InTransaction())
        db->StartTransaction();
    // Stays empty until a branch has created a title; the compensation step depends on telling
    // these two cases apart.
    Variant ultimoTitulo;
    double compensacao = 0;
    try {
        // The lock comes before the first sum, so the amounts read below cannot be overtaken by
        // another workstation that takes the same lock.
        nota_entrada_detalhe_novo_geracao_titulos_local::travaNota(nota);
        // 6. Advances.
        double pago = nota_entrada_detalhe_novo_geracao_titulos_local::somaVinculos(nota, false);
        double total = n("VALOR_TOTAL")->AsFloat();
        // An invoice with a total of zero can still have something to pay when it is an ICMS
        // transfer; its value is then computed separately and replaces the zero.
        if (total == 0 && NFE_transferenciaICMS == 1)
            total = ValorNotaTransferenciaICMS(nota.AsFloat());
        vinculaAdiantamentos(nota, empresaNota, total, pago);
        // 7. Remaining value.
        const double usado = nota_entrada_detalhe_novo_geracao_titulos_local::somaVinculos(nota, true);
        // Zero against zero means there is nothing to split, and the run is refused. A zero total
        // with links falls into the next check.
        if (usado == 0 && total == 0) {
            MessageDlg(nota_entrada_detalhe_novo_geracao_titulos_local::txt::NotaZerada, mtWarning, {mbOK});
            Abort();
        }
        // Only an excess is refused. Links that equal the total leave 0 to pay: no title is
        // created, but the compensation step still runs.
        if (usado > total) {
            MessageDlg(nota_entrada_detalhe_novo_geracao_titulos_local::txt::TitulosSuperiores, mtWarning, {mbOK});
            Abort();
        }
        // With a total of 1000 and 250 already linked, 750 remains. Tax titles were left out of
        // the 250 because the withheld amount is deducted separately.
        const double restante = total - usado;
        // 8. Compensation with receivables.
        compensacao = compensacaoComReceber(nota, empresaNota);
        // 9. Withheld taxes.
        const double retido = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(SUM(T.IMPOSTO_CREDITADO), 0) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA T, KORVEL_FIS.TIPO_IMPOSTO TI"),
                                    QStringLiteral(" WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"),
                                    QStringLiteral("   AND NVL(TI.RETENCAO_FONTE, 0) = 1"),
                                    QStringLiteral("   AND ((NVL(TI.GERA_TITULO_PAGAR, 0) = 1 AND NVL(TI.CONSIDERA_VALOR_FINANCEIRO, 0) = 1) OR NVL(TI.GERA_TITULO_PAGAR, 0) = 0)")},
                                   {{nota_entrada_detalhe_novo_geracao_titulos_local::kChave, nota}})
                                  ->Fields(0)
                                  ->AsFloat();
        // The withheld sum takes taxes that produce no title, and those that do only when they are
        // marked to count in the financial value. With 750 remaining and 50 withheld, 700 is
        // tested against the titles generated meanwhile.
        nota_entrada_detalhe_novo_geracao_titulos_local::recusaGeradosPorOutro(nota, vistos, restante - retido, total);
        // 10.
        if (ArredondaValor(2, restante) - ArredondaValor(2, retido) > 0) {
            // 11. Local company of the titles.
            const Variant local = localDosTitulos(empresaNota);
            // 12. Creditor.
            Variant credor = n("CODIGO_FORNECEDOR")->Value();
            // A missing or zero supplier code turns the invoice's customer into the creditor, but
            // only if that customer's entity also holds the relationship of type 3. Without it the
            // run is refused.
            if (credor.IsNull() || credor.AsFloat() == 0) {
                credor = n("CODIGO_CLIENTE")->Value();
                auto e = abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_VEN.ENTIDADE E, KORVEL_VEN.RELACIONAMENTO_ENTIDADE R, KORVEL_VEN.TIPO_ENTIDADE TE"),
                               QStringLiteral(" WHERE E.CODIGO_ENTIDADE = :CODIGO AND R.ID_ENTIDADE = E.ID_ENTIDADE AND TE.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE"),
                               QStringLiteral("   AND TE.CODIGO_TIPO_ENTIDADE = 3")},
                              {{QStringLiteral("CODIGO"), credor}});
                if (e->IsEmpty()) {
                    MessageDlg(nota_entrada_detalhe_novo_geracao_titulos_local::txt::NaoFornecedor, mtWarning, {mbOK});
                    Abort();
                }
            }
            // The kind set on the entry category is needed by both branches, which test it against
            // the user's permissions before they write a title.
            const Variant especieCategoria = abre({QStringLiteral("SELECT /*PRG #1754*/ SEQUENCIAL_ESPECIE_TITULO FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA"),
                                                   QStringLiteral(" WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA")},
                                                  {{QStringLiteral("CATEGORIA"), n("SEQUENCIAL_CATEGORIA_ENTRADA")->Value()}})
                                                 ->Fields(0)
                                                 ->Value();
            auto materiais = abre({QStringLiteral("SELECT /*PRG #1754*/ SEQUENCIAL_ESPECIE_DEFAULT, COMPLEMENTO_TITULO FROM KORVEL_MAT.PARAMETRO_MATERIAIS"),
                                   QStringLiteral(" WHERE CODIGO_EMPRESA = :EMPRESA")},
                                  {{QStringLiteral("EMPRESA"), empresaNota}});
            // A company without a materials parameter row gives an empty title kind and an empty
            // number complement instead of an error on a missing row.
            const Variant especieEmpresa = materiais->IsEmpty() ? Variant() : materiais->Fields(0)->Value();
            const QString complemento = materiais->IsEmpty() ? QString() : materiais->Fields(1)->AsString();
            // 13.
            GeracaoTitulos g{nota, empresaNota, local, credor, especieCategoria, especieEmpresa, complemento, restante, retido, total, ultimoTitulo};
            // Exactly one branch runs: all instalments at once, or one title that the clerk
            // completes. Both receive g by reference and report their title in it.
            if (geraTituloFreteAutomatico())
                geraParcelasFrete(g);
            else
                geraTituloManual(g);
            // g ends with this block, so the title is copied out for the compensation step.
            ultimoTitulo = g.ultimoTitulo;
        }
        // 14. Compensation link.
        if (compensacao == 1) {
            // No new title came out of this run, so the reopened list supplies one. If the invoice
            // has no titles at all, the value stays empty.
            if (ultimoTitulo.IsNull()) {
                reabre(Q_Titulo_Pagar);
                if (!Q_Titulo_Pagar->IsEmpty())
                    ultimoTitulo = Q_Titulo_Pagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
            }
            const Valores v = {{QStringLiteral("sequencial_titulo_pagar"), ultimoTitulo}, {QStringLiteral("sequencial_nota_entrada"), nota}};
            // When the dialog has just added compensation rows, only those are pointed at the
            // title: the receivables listed in CLAUSULA_IN under key 3. That list must not be
            // cleared between the dialog and this update.
            if (InseriuCompensacao) {
                consulta({QStringLiteral("update KORVEL_MAT.nota_entrada_compensacao c set sequencial_titulo_pagar = :sequencial_titulo_pagar where "
                                         "c.sequencial_nota_entrada = :sequencial_nota_entrada AND EXISTS (SELECT 1 FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 3 "
                                         "and NUMERO = C.SEQUENCIAL_TITULO_RECEBER)")},
                         v)
                    ->ExecSQL();
            } else if (!ultimoTitulo.IsNull()
                       && abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
                                               " AND SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar")},
                               v)
                              ->IsEmpty()) {
                // With no new compensation rows, the invoice's existing ones are repeated for this
                // title, one for each receivable thanks to the grouping. Receivables 10 and 11
                // give two rows, however many titles they already have. The test above keeps a
                // title that already has rows from getting them twice.
                consulta({QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO (ID_NOTA_ENTRADA_COMPENSACAO, SEQUENCIAL_NOTA_ENTRADA, "
                                         "SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR) SELECT NULL, C.SEQUENCIAL_NOTA_ENTRADA, C.SEQUENCIAL_TITULO_RECEBER, "
                                         ":SEQUENCIAL_TITULO_PAGAR FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO C WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA "
                                         "GROUP BY C.SEQUENCIAL_NOTA_ENTRADA, C.SEQUENCIAL_TITULO_RECEBER")},
                         v)
                    ->ExecSQL();
            }
            reabre(Q_Titulo_Compensacao);
        }
        // Asked again because a save in the payables form may already have committed and closed
        // the transaction.
        if (db->InTransaction())
            db->Commit();
    } catch (...) {
        if (db->InTransaction())
            db->Rollback();
        // MainTable is pointed back at the list's query on failure as well as on success, so the
        // form goes on reading the invoice from there.
        if (lista())
            MainTable = lista()->Q_Nota_Entrada;
        // After the rollback the tab is read again, so it does not show titles that were undone.
        reabre(Q_Titulo_Pagar);
        // Passed on so that whoever called the handler still learns of the failure; the rollback
        // alone does not report it.
        throw;
    }
    // 15.
    if (lista())
        MainTable = lista()->Q_Nota_Entrada;
    reabre(Q_Titulo_Pagar);
    habilitaDesabilitaCampos();
}

// 6. The supplier's advances the invoice is not paid by yet, linked to it.
void TF_Nota_Entrada_Detalhe_Novo::vinculaAdiantamentos(const Variant& nota, const Variant& empresaNota, double total, double pago)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    // An invoice already covered by its links creates no form and does not reopen the delivered
    // orders.
    if (pago < total) {
        F_Nota_Entrada_Detalhe_Titulo_Adiantamento = CreateForm<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento>(nullptr);
        // The destructor frees the picker and clears the global pointer on every way out, an
        // exception included. Without it the global would keep pointing to a form that is gone.
        struct Libera {
            ~Libera()
            {
                if (F_Nota_Entrada_Detalhe_Titulo_Adiantamento)
                    F_Nota_Entrada_Detalhe_Titulo_Adiantamento->Free();
                F_Nota_Entrada_Detalhe_Titulo_Adiantamento = nullptr;
            }
        } libera;
        TF_Nota_Entrada_Detalhe_Titulo_Adiantamento* picker = F_Nota_Entrada_Detalhe_Titulo_Adiantamento;
        picker->AbreAdiantamentos(n("CGC_FORNECEDOR")->AsString(), empresaNota);
        // VinculaAdiantamentoOrdemCompra does nothing on a closed dataset, so the orders are
        // opened first.
        reabre(Q_Ordem_Compra_Entregue);
        VinculaAdiantamentoOrdemCompra(picker->Q_Titulo_Adiantamento, Q_Ordem_Compra_Entregue, n("VALOR_TOTAL")->AsFloat(), nota.AsFloat());
        // The links are summed again because the orders may just have added some. The clerk sees
        // the picker only when part of the value is still uncovered and advances are left to
        // choose.
        pago = nota_entrada_detalhe_novo_geracao_titulos_local::somaVinculos(nota, false);
        if (pago < total && !picker->Q_Titulo_Adiantamento->IsEmpty())
            picker->ShowModal();
    }
}

// 8. Compensation with the supplier's receivables, where the company uses it: whether it does.
double TF_Nota_Entrada_Detalhe_Novo::compensacaoComReceber(const Variant& nota, const Variant& empresaNota)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    double compensacao = 0;
    {
        Variant atual;
        // The parameter is that of the company the user is working in, which may differ from the
        // invoice's company.
        U_Rotinas_BD::RetornaEmpresaAtual(atual);
        auto p = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(UTILIZA_COMPENSACAO_FINANCEIRA, 0) FROM KORVEL_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA")},
                      {{QStringLiteral("EMPRESA"), atual}});
        compensacao = p->IsEmpty() ? 0 : p->Fields(0)->AsFloat();
    }
    // Cleared on every run, or the answer of an earlier run would steer the compensation step of
    // this one.
    InseriuCompensacao = false;
    // A return invoice is not offered receivables. The parameter is still returned, so the
    // caller's compensation step can run for it all the same.
    if (inteiro(n("DEVOLUCAO")) == 0) {
        // Emptied before the dialog, and also when compensation is off, so that no receivable of
        // an earlier run remains in the list.
        U_Rotinas_BD::LimpaClausulaIn(3);
        if (compensacao == 1) {
            // Each receivable's open balance is computed first and only positive ones are added,
            // so a negative balance cannot hide an open one.
            auto aberto = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(SUM(R.VALOR_ABERTO), 0) FROM (SELECT KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO"),
                                QStringLiteral("  FROM KORVEL_FIN.TITULO_RECEBER T WHERE T.CODIGO_CLIENTE = :CODIGO_CLIENTE AND T.DATA_BAIXA IS NULL) R WHERE R.VALOR_ABERTO > 0")},
                               {{QStringLiteral("CODIGO_CLIENTE"), n("CODIGO_CLIENTE_FORNECEDOR")->Value()}});
            if (aberto->Fields(0)->AsFloat() > 0 && MessageDlg(nota_entrada_detalhe_novo_geracao_titulos_local::txt::UsarCompensacao, mtConfirmation, {mbYes, mbNo}) == mrYes) {
                F_Nota_Entrada_Detalhe_Titulos_Compensacao = CreateForm<TF_Nota_Entrada_Detalhe_Titulos_Compensacao>(nullptr);
                // Frees the dialog and clears its global pointer when this block is left, whether
                // normally or by an exception.
                struct Libera {
                    ~Libera()
                    {
                        if (F_Nota_Entrada_Detalhe_Titulos_Compensacao)
                            F_Nota_Entrada_Detalhe_Titulos_Compensacao->Free();
                        F_Nota_Entrada_Detalhe_Titulos_Compensacao = nullptr;
                    }
                } libera;
                TF_Nota_Entrada_Detalhe_Titulos_Compensacao* dialogo = F_Nota_Entrada_Detalhe_Titulos_Compensacao;
                dialogo->SetCaption(QStringLiteral("Adicionar Títulos a Receber"));
                dialogo->vSequencialNotaEntrada = nota.AsFloat();
                TQuery* c = dialogo->Q_Titulo_Compensacao;
                c->Close();
                // The dialog's query is also given a company and a currency, which the balance
                // question above does not look at. The clerk can therefore answer yes and still
                // find no rows, and then the dialog is not shown.
                c->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(n("CODIGO_CLIENTE_FORNECEDOR")->Value());
                c->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresaNota);
                c->ParamByName(QStringLiteral("MOEDA"))->SetValue(n("CODIGO_INDICE")->Value());
                c->Open();
                if (!c->IsEmpty()) {
                    dialogo->ShowModal();
                    // Copied before the block ends, because the dialog is freed there.
                    InseriuCompensacao = dialogo->InseriuCompensacao;
                }
            }
        }
    }
    return compensacao;
}

// 11. The local company of the titles: the company's parameter, else the user's collection place, else the current company.
Variant TF_Nota_Entrada_Detalhe_Novo::localDosTitulos(const Variant& empresaNota)
{
    Variant atual;
    U_Rotinas_BD::RetornaEmpresaAtual(atual);
    Variant local;
    auto p = abre({QStringLiteral("SELECT /*PRG #1754*/ CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM KORVEL_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA")},
                  {{QStringLiteral("EMPRESA"), atual}});
    // An empty value in the row counts the same as no row and moves on to the next source.
    if (!p->IsEmpty() && !p->Fields(0)->IsNull()) {
        local = p->Fields(0)->Value();
    } else {
        auto c = abre({QStringLiteral("SELECT /*PRG #1754*/ CODIGO_EMPRESA_LOCAL FROM KORVEL_FIN.PARAMETRO_LOCAL_COBRANCA WHERE USUARIO = TRIM(USER)"),
                       QStringLiteral("   AND CODIGO_EMPRESA = :EMPRESA")},
                      {{QStringLiteral("EMPRESA"), empresaNota}});
        // With current company 1 and invoice company 2, the parameter of 1 is tried first, then
        // the user's collection place for 2, and at last 1 itself.
        local = !c->IsEmpty() && !c->Fields(0)->IsNull() ? c->Fields(0)->Value() : atual;
    }
    return local;
}

// The number of a title of the invoice, from the stored routine.
Variant TF_Nota_Entrada_Detalhe_Novo::numeroTitulo(const GeracaoTitulos& g)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    SP_ComplementoTitulo->ParamByName(QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"))->SetValue(g.nota);
    SP_ComplementoTitulo->ParamByName(QStringLiteral("P_COMPLEMENTO_TITULO"))->SetAsString(g.complemento);
    SP_ComplementoTitulo->ParamByName(QStringLiteral("P_NUMERO_COMPLEMENTO"))->SetValue(n("NUMERO_COMPLEMENTO")->Value());
    // The inputs must be set before this call and the output read after it. Every title asks anew,
    // and within the carrier's instalments the earlier ones are already inserted by then.
    SP_ComplementoTitulo->ExecProc();
    return SP_ComplementoTitulo->ParamByName(QStringLiteral("P_COMPLEMENTO_TITULO_NUMERO"))->Value();
}

// 13.1 The carrier's instalments, posted at once.
void TF_Nota_Entrada_Detalhe_Novo::geraParcelasFrete(GeracaoTitulos& g)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    // 13.1 The carrier's instalments.
    if (!nota_entrada_detalhe_novo_geracao_titulos_local::especiePermitida(g.especieCategoria)) {
        MessageDlg(nota_entrada_detalhe_novo_geracao_titulos_local::txt::EspecieFrete, mtWarning, {mbOK});
        Abort();
    }
    // The three lists share one index, so a row is added to all of them or to none; rows without
    // an instalment number are left out.
    std::vector<double> percentuais;
    std::vector<int> dias, numeros;
    int ultima = 0;
    QString criterio;
    // Reads on from the current record without going to the first, so the query must already be
    // open and stand at its start.
    for (TQuery* r = Q_VerificaTransportadora; !r->Eof(); r->Next()) {
        if (r->FieldByName(QStringLiteral("NUMERO"))->IsNull())
            continue;
        percentuais.push_back(r->FieldByName(QStringLiteral("PERCENTUAL"))->AsFloat());
        dias.push_back(inteiro(r->FieldByName(QStringLiteral("DIAS_VENCIMENTO"))));
        numeros.push_back(inteiro(r->FieldByName(QStringLiteral("NUMERO"))));
        // The last instalment number and the approval criterion are overwritten on every row, so
        // those of the last row read apply to all the titles.
        ultima = inteiro(r->FieldByName(QStringLiteral("ULTIMA_PARCELA")));
        criterio = r->FieldByName(QStringLiteral("CRITERIO_APROVACAO_PARCELAS"))->AsString();
    }
    // The result has one value for each percentage, so its index also fits the days and the
    // numbers. With no rows it is empty and no title is created.
    const std::vector<double> valores = parcelasComRetencao(percentuais, g.restante, g.retido);
    const TDateTime entrada = nota_entrada_detalhe_novo_geracao_titulos_local::diaDe(n("DATA_ENTRADA")->AsDateTime());
    for (size_t i = 0; i < valores.size(); ++i) {
        // An instalment eaten up by the withheld taxes is skipped, but the others keep their own
        // number and days.
        if (valores[i] <= 0)
            continue;
        // The key is drawn before the insert because the cost block and the caller's compensation
        // step need it as well.
        const Variant chave(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_TITULO_PAGAR")));
        auto p = [this](const char* c) { return Q_GeraTituloPagar->ParamByName(QString::fromLatin1(c)); };
        p("SEQUENCIAL_TITULO_PAGAR")->SetValue(chave);
        p("CODIGO_FORNECEDOR")->SetValue(g.credor);
        p("DATA_EMISSAO")->SetAsDateTime(entrada);
        // Counted from the invoice's entry day, not its issue date: entry day 45000 with 30 days
        // falls due on 45030.
        p("DATA_VENCIMENTO")->SetAsDateTime(entrada + dias[i]);
        p("VALOR")->SetAsFloat(valores[i]);
        p("NUMERO_TITULO")->SetValue(numeroTitulo(g));
        p("SEQUENCIAL_ESPECIE_TITULO")->SetValue(g.especieEmpresa);
        p("CODIGO_EMPRESA")->SetValue(g.empresaNota);
        p("CODIGO_EMPRESA_LOCAL")->SetValue(g.local);
        p("CODIGO_INDICE")->SetValue(n("CODIGO_INDICE")->Value());
        p("SEQUENCIAL_NOTA_ENTRADA")->SetValue(g.nota);
        Q_GeraTituloPagar->ExecSQL();
        // Approves the first instalment of several when the criterion is S. A single instalment is
        // not approved here, since the last number must be above 1.
        const bool aprova = criterio == QLatin1String("S") && numeros[i] == 1 && ultima > 1;
        // The cost routine is given the title's key, so it runs after the insert. The approval
        // joins the same block, and replication mode is switched on only around that update.
        QStringList bloco = {QStringLiteral("BEGIN /*PRG #1754*/"),
                             QStringLiteral("  KORVEL_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR);")};
        if (aprova)
            bloco << QStringLiteral("  KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE;")
                  << QStringLiteral("  UPDATE KORVEL_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
                                    " AND NVL(SITUACAO_APROVACAO, 'X') <> 'A';")
                  << QStringLiteral("  KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE;");
        bloco << QStringLiteral("END;");
        consulta(bloco, {{nota_entrada_detalhe_novo_geracao_titulos_local::kChave, g.nota}, {QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave}})->ExecSQL();
        g.ultimoTitulo = chave;
    }
    // The tab is read again and put on its last row, so the new instalments are in view.
    reabre(Q_Titulo_Pagar);
    Q_Titulo_Pagar->Last();
}

// 13.2 One title through the payables forms.
void TF_Nota_Entrada_Detalhe_Novo::geraTituloManual(GeracaoTitulos& g)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    // 13.2 One title through the payables forms.
    if (!nota_entrada_detalhe_novo_geracao_titulos_local::especiePermitida(g.especieCategoria) && !nota_entrada_detalhe_novo_geracao_titulos_local::especiePermitida(g.especieEmpresa)) {
        // Either title kind is enough here, the category's or the company's; the run is refused
        // only when the user has neither.
        MessageDlg(nota_entrada_detalhe_novo_geracao_titulos_local::txt::EspecieManual, mtError, {mbOK});
        Abort();
    }
    QString proposta;
    // The list under key 70 must hold only the orders of this invoice, since
    // SugereVencimentoTitulo reads every number in it. It is cleared even when no order follows.
    U_Rotinas_BD::LimpaClausulaIn(70);
    reabre(Q_BO);
    // Sales orders take precedence; purchase orders are looked at only when there are none. With
    // neither, the proposal stays empty and the minimum term decides alone.
    if (!Q_BO->IsEmpty()) {
        for (Q_BO->First(); !Q_BO->Eof(); Q_BO->Next())
            U_Rotinas_BD::InsereClausulaIn(70, Q_BO->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value());
        SugereVencimentoTitulo(false, proposta);
    } else if (!Q_Ordem_Compra_Entregue->IsEmpty()) {
        SugereVencimentoTitulo(true, proposta);
    }
    payables::TF_Titulo_Pagar* titulos = CreateForm<payables::TF_Titulo_Pagar>(nullptr);
    // Frees the payables form on every way out of the method, also when a later step throws.
    struct Libera {
        payables::TF_Titulo_Pagar* f;
        ~Libera() { f->Free(); }
    } libera{titulos};
    TQuery* q = titulos->Q_TituloPagar;
    // The query's SQL text is stored in the form before anything further down changes it.
    titulos->SQL_INICIAL_Filtro = q->SQL().Text();
    titulos->Q_Empresa->Close();
    titulos->Q_Empresa->Open();
    q->Close();
    q->ParamByName(QStringLiteral("CHAVE"))->SetValue(Variant(1));
    q->ParamByName(QStringLiteral("USUARIO"))->SetAsString(nota_entrada_detalhe_novo_geracao_titulos_local::usuarioBanco());
    for (const char* c : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        q->ParamByName(QString::fromLatin1(c))->SetAsString(QStringLiteral("S"));
    titulos->AbreTitulos(Variant(0), Variant(1));
    q->Open();
    titulos->titulo = 1;
    q->Insert();
    // Read straight after the insert, so the new row must already have its key by then. The key
    // later finds the title again, both for reopening and for checking that it was saved.
    const Variant chave = q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    auto t = [q](const char* c) { return q->FieldByName(QString::fromLatin1(c)); };
    t("SEQUENCIAL_NOTA_ENTRADA")->SetValue(g.nota);
    t("CODIGO_EMPRESA")->SetValue(g.empresaNota);
    t("CODIGO_EMPRESA_LOCAL")->SetValue(g.local);
    // Due date: the minimum term of the finance parameters.
    const TDateTime entrada = nota_entrada_detalhe_novo_geracao_titulos_local::diaDe(n("DATA_ENTRADA")->AsDateTime());
    TDateTime vencimento = entrada;
    auto minimo = abre({QStringLiteral("SELECT /*PRG #1754*/ P.DIAS_MINIMO_VENCIMENTO, :DATA_ENTRADA + NVL(P.DIAS_MINIMO_VENCIMENTO, 0) DATA_VENCIMENTO"),
                        QStringLiteral("  FROM KORVEL_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                       {{QStringLiteral("DATA_ENTRADA"), Variant::FromDate(entrada)}, {QStringLiteral("CODIGO_EMPRESA"), g.empresaNota}});
    // Without a parameter row, or with a term of zero or less, the due date stays on the entry
    // day.
    if (!minimo->IsEmpty() && minimo->Fields(0)->AsFloat() > 0)
        vencimento = nota_entrada_detalhe_novo_geracao_titulos_local::diaDe(minimo->Fields(1)->AsDateTime());
    // Commercial-agreement discount.
    double desconto = 0, taxa = 0;
    // Closed first because it may still be open for another company; Q_ModalidadeFreteBeforeOpen
    // leaves an open one as it is.
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(g.empresaNota);
    Q_Parametros->Open();
    TField* acordo = Q_Parametros->FindField(QStringLiteral("GERA_DESC_TIT_ACORDO_COMERCIAL"));
    if (acordo && inteiro(acordo) == 1) {
        reabre(Q_TaxaDescontoContratual);
        if (!Q_TaxaDescontoContratual->IsEmpty()) {
            taxa = Q_TaxaDescontoContratual->Fields(0)->AsFloat();
            // A rate of 2 on a total of 1000 gives 20.00. The amount only decides whether there is
            // a discount, as the title stores the rate. A rate that rounds to 0.00 sets none.
            desconto = ArredondaValor(2, taxa * g.total / 100);
        }
    }
    if (!proposta.isEmpty()) {
        InsereDataVencimentoTitulo = QStringLiteral("S");
        QDate d = QDate::fromString(proposta, QStringLiteral("dd/MM/yyyy"));
        // A proposal that cannot be read as a date falls back to today.
        if (!d.isValid())
            d = QDate::currentDate();
        const TDateTime sugerida = double(QDate(1899, 12, 30).daysTo(d));
        // The later date wins. With a minimum of 45010, a proposal of 45030 is taken and one of
        // 45005 is ignored.
        if (sugerida > vencimento)
            vencimento = sugerida;
    } else {
        InsereDataVencimentoTitulo.clear();
    }
    t("CODIGO_FORNECEDOR")->SetValue(g.credor);
    t("DATA_EMISSAO")->SetAsDateTime(entrada);
    t("DATA_VENCIMENTO_ORIGINAL")->SetAsDateTime(vencimento);
    t("DATA_VENCIMENTO")->SetAsDateTime(vencimento);
    t("ORIGEM")->SetAsString(QStringLiteral("M"));
    // Above zero at this point, because the caller enters the branch only when the remaining value
    // exceeds the withheld taxes.
    t("VALOR")->SetAsFloat(g.restante - g.retido);
    t("NUMERO_TITULO_BANCO")->SetAsString(QStringLiteral("."));
    t("CODIGO_EMPENHO")->SetValue(Q_Empenho->IsEmpty() ? Variant() : Q_Empenho->Fields(0)->Value());
    t("CODIGO_INDICE")->SetValue(n("CODIGO_INDICE")->Value());
    if (desconto > 0) {
        t("DESCONTO")->SetAsFloat(taxa);
        t("TIPO_DESCONTO")->SetAsString(QStringLiteral("P"));
        t("DESC_TIPO_DESCONTO")->SetAsString(QStringLiteral("%"));
        // The discount date is the later of the due date and the server's current day, so it never
        // lies in the past when the title is created.
        t("DATA_DESCONTO")->SetAsDateTime(std::max(vencimento, nota_entrada_detalhe_novo_geracao_titulos_local::diaDe(U_Rotinas_BD::RetornaDataServidor())));
    }
    // FindField gives null for a column the query does not have, so the description is filled only
    // where it exists.
    if (TField* d = q->FindField(QStringLiteral("DESCRICAO_INDICE")))
        d->SetValue(n("DESCRICAO_INDICE")->Value());
    t("NUMERO_TITULO")->SetValue(numeroTitulo(g));
    Variant razao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.Fornecedor"), QStringLiteral("Razao_Social"), QStringLiteral("Codigo_Fornecedor"),
                                  razao, g.credor);
    if (TField* r = q->FindField(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")))
        r->SetValue(razao);
    payables::TF_Titulo_Pagar_Detalhe* d = titulos->F_Detalhe;
    d->Novo1->SetShortCut(0);
    // 13.2.10 Posted at once when the installation says so.
    postaTituloManual(g, q, chave, entrada);
    // 13.2.11
    d->AtivaOuDesativa = true;
    // The clerk is there to complete this one title: creating another and changing the origin are
    // both closed off before the form is shown.
    d->B_Novo->SetVisible(false);
    d->Novo1->SetVisible(false);
    d->Novo1->SetEnabled(false);
    d->Novo1->SetShortCut(0);
    d->RG_Origem->SetReadOnly(true);
    d->RG_Origem->SetEnabled(false);
    d->ShowModal();
    // A title that was not posted automatically counts only if the clerk saved it, and the
    // database is asked because the form may have been closed without saving. If it is not there,
    // ultimoTitulo stays empty.
    if (g.ultimoTitulo.IsNull() && !abre({QStringLiteral("SELECT 1 FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                                       {{QStringLiteral("CHAVE"), chave}})
                                      ->IsEmpty())
        g.ultimoTitulo = chave;
}

// 13.2.10 The title posted at once, with its cost row, when the installation says so.
void TF_Nota_Entrada_Detalhe_Novo::postaTituloManual(GeracaoTitulos& g, TQuery* q, const Variant& chave, TDateTime entrada)
{
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    // The field is looked up on every call, so this keeps working after the query is closed and
    // reopened below.
    auto t = [q](const char* c) { return q->FieldByName(QString::fromLatin1(c)); };
    if (inteiro(configuracao("insere_titulo_automatico_nf")) == 1) {
        // A title without a positive value is dropped from the query instead of being posted.
        if (t("VALOR")->AsFloat() <= 0) {
            q->Cancel();
        } else {
            q->Post();
            q->ApplyUpdates();
            q->CommitUpdates();
            q->Close();
            // The query is narrowed to the new title and put into edit, so the clerk continues on
            // the stored row instead of inserting a second one.
            q->ParamByName(QStringLiteral("CHAVE"))->SetValue(chave);
            U_Rotinas_BD::AtivaTrechoSQL(*q, {QStringLiteral("CRITERIO-01")}, true);
            q->Open();
            q->Edit();
            // Set here so that geraTituloManual need not look the title up after the dialog.
            g.ultimoTitulo = chave;
            // The cost row is written only when this date is set and not after the entry day, and
            // the total must be above zero because the SQL divides by it. An order of 500 in an
            // invoice of 1000 gives a title of 800 a cost of 400. An index value that is missing
            // or zero counts as 1.
            const Variant dataCusto = configuracao("Data_Sistema_Custo_NE");
            // The cost row comes from the first delivered purchase order with a commitment.
            if (!dataCusto.IsNull() && !n("DATA_ENTRADA")->IsNull() && nota_entrada_detalhe_novo_geracao_titulos_local::diaDe(dataCusto.AsDateTime()) <= entrada && g.total > 0)
                consulta({QStringLiteral("INSERT /*+RULE*/ INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR,"),
                          QStringLiteral("       CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"),
                          QStringLiteral("SELECT KORVEL_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :TITULO, E.CODIGO_OBJETO_CUSTO, OC.CODIGO_EMPENHO,"),
                          QStringLiteral("       ROUND(OC.VALOR_TOTAL * DECODE(NVL(KORVEL_FIN.VALOR_INDICE(OC.CODIGO_INDICE, :DATA_EMISSAO), 0), 0, 1,"),
                          QStringLiteral("             KORVEL_FIN.VALOR_INDICE(OC.CODIGO_INDICE, :DATA_EMISSAO)) / :TOTAL * :VALOR, 2)"),
                          QStringLiteral("  FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE O, KORVEL_MAT.ORDEM_COMPRA OC, KORVEL_FIS.EMPRESA E"),
                          QStringLiteral(" WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND OC.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"),
                          QStringLiteral("   AND OC.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND OC.CODIGO_EMPENHO IS NOT NULL"),
                          QStringLiteral("   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA AND E.CODIGO_OBJETO_CUSTO IS NOT NULL AND ROWNUM = 1")},
                         {{QStringLiteral("TITULO"), chave},
                          {QStringLiteral("DATA_EMISSAO"), n("DATA_EMISSAO")->Value()},
                          {QStringLiteral("TOTAL"), Variant(g.total)},
                          {QStringLiteral("VALOR"), t("VALOR")->Value()},
                          {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), n("SEQUENCIAL_NOTA_ENTRADA")->Value()},
                          {QStringLiteral("CODIGO_EMPRESA"), t("CODIGO_EMPRESA")->Value()}})
                    ->ExecSQL();
        }
    }
}

} // namespace korvel::invoices
