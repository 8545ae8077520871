// The selection of the manager form: the invoices the active view's clerk marked go into key list 1
// and are read back by a query; the steps every view's checks share and the undo-billing check the
// invoice and CT-e views share; the action buttons switched off while a flow works; one document's
// result written to the progress log; the tab setup.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Visao.h"
#include "edoc/U_eDoc_Selecao.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QClipboard>
#include <QGuiApplication>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

QString situacaoDe(TQuery* q) { return q->FieldByName(QStringLiteral("situacao"))->AsString(); }

} // namespace

// Shows the warning and then leaves through Abort, so it does not return to its caller. The checks
// below rely on this: what follows a call runs only when nothing was refused.
void recusaSelecao(const QString& texto)
{
    MessageDlg(texto, mtWarning, {mbOK});
    Abort();
}

// Collects the numbers of the rows that permitido turns down and counts the rows walked in
// contados, which is reset here, so the caller's earlier value is lost. Without doPrimeiro the
// walk starts at the current row: rows before it are neither tested nor counted, and the query is
// left at its end.
QStringList numerosRecusados(TQuery* q, const std::function<bool(TQuery*)>& permitido, int& contados, const TLeituraSelecao& leitura)
{
    QStringList recusados;
    contados = 0;
    if (leitura.doPrimeiro)
        q->First();
    for (; !q->Eof(); q->Next()) {
        if (!permitido(q))
            recusados << q->FieldByName(leitura.campoNumero)->AsString();
        // Refused rows count too. With documents 10, 11 and 12 and only 11 refused, the result is
        // "11" and contados is 3.
        ++contados;
    }
    if (leitura.doPrimeiro)
        q->First();
    return recusados;
}

void checaSelecao(TQuery* q, const std::function<bool(TQuery*)>& permitido, const QString& prefixo, const QString& sufixo,
                  const QString& vazio, const TLeituraSelecao& leitura)
{
    int contados = 0;
    const QStringList recusados = numerosRecusados(q, permitido, contados, leitura);
    // With 11 and 12 refused the clerk reads prefixo, then "11,12", then sufixo. A refused row is
    // also a counted one, so this message and the one for an empty selection exclude each other.
    if (!recusados.isEmpty())
        recusaSelecao(prefixo + recusados.join(QLatin1Char(',')) + sufixo);
    // Zero means that no row was found from the starting position. Without doPrimeiro, a query
    // already at its end therefore counts as empty even if it holds rows.
    if (contados == 0)
        recusaSelecao(vazio);
}

void regraScanCancelamento(TQuery* q, int codigoModo, const QString& aviso)
{
    // The mode list offers no SCAN entry, so a document sent in SCAN is always refused here.
    if (codigoModo == 3)
        return;
    // The walk rewinds by itself, but when nothing is refused it leaves the query at its end. A
    // check that follows on the same query needs doPrimeiro or its own First.
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() == 3)
            recusaSelecao(aviso);
}

// Only the first letter is compared, so longer codes beginning with A or C pass as well, while an
// empty state does not.
bool autorizadaOuCancelada(TQuery* q)
{
    const QString s = situacaoDe(q);
    return s.startsWith(QLatin1Char('A')) || s.startsWith(QLatin1Char('C'));
}

// The order matters: the key lists are emptied first, so no earlier selection mixes in, then the
// view stores its marked invoices, and only then is the query reopened to read them. The result is
// the form's own query, which the next call closes and reopens, so callers must not keep rows from
// it or free it.
TQuery* TF_eDoc::selecionarNFe()
{
    U_Rotinas_BD::LimpaClausulaIn(1);
    U_Rotinas_BD::LimpaClausulaIn(10);
    if (const auto& selecionarNotas = visaoAtiva().operacoes().selecionarNotas)
        selecionarNotas();
    Q_NFeSelecionada->Close();
    Q_NFeSelecionada->Open();
    return Q_NFeSelecionada;
}

// The trip tab counts as CT-e too, but only while it is visible.
bool TF_eDoc::abaCTeAtiva() const
{
    TTabSheet* p = PageControl1->ActivePage();
    return p == TabSheetCTe || (p == TabSheetViagem && TabSheetViagem->TabVisible());
}

bool TF_eDoc::abaMDFeAtiva() const { return TabSheetMDFe->TabVisible() && PageControl1->ActivePage() == TabSheetMDFe; }

bool TF_eDoc::abaNFSeAtiva() const { return TabSheetNFSe->TabVisible() && PageControl1->ActivePage() == TabSheetNFSe; }

// Each row must be in state D or be excused by one of three facts: it has a billed order, it is an
// imported third-party CT-e, or it is a redelivery. One row in state A with none of these sets
// estado to "A" and refuses the whole selection.
void TF_eDoc::verificaSelecaoFaturamento(TQuery* q)
{
    QString estado = QStringLiteral("D");
    int linhas = 0;
    // A fact that cannot be read, for instance because this view's query lacks the field, counts
    // as false. That never excuses a row, so a failed lookup can only make the check stricter.
    auto fato = [](const std::function<bool()>& f) {
        try {
            return f();
        } catch (const std::exception&) {
            return false;
        }
    };
    for (q->First(); !q->Eof(); q->Next()) {
        ++linhas;
        const QString s = situacaoDe(q);
        const bool faturado = fato([&] {
            Variant v;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.NOTA_SAIDA"), QStringLiteral("SEQUENCIAL_PEDIDO_FATURADO"),
                                          QStringLiteral("ID_NOTA_FISCAL"), v, q->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value());
            return !v.IsNull() && v.AsFloat() > 0;
        });
        const bool terceiro = fato([&] { return q->FieldByName(QStringLiteral("cte_importado_terceiro"))->AsInteger() == 1; });
        const bool reentrega = fato([&] { return q->FieldByName(QStringLiteral("REENTREGA"))->AsString() == QLatin1String("Sim"); });
        if (!(s == QLatin1String("D") || faturado || terceiro || reentrega))
            estado = s;
    }
    // This must be tested apart from the state: with no rows estado keeps its initial "D" and
    // would pass.
    if (linhas == 0)
        recusaSelecao(abaMDFeAtiva() ? QStringLiteral("Selecione um MDFe para processeguir!")
               : abaCTeAtiva() ? QStringLiteral("Selecione um CTe para prosseguir!")
                               : QStringLiteral("Selecione uma nota para prosseguir!"));
    if (estado != QLatin1String("D"))
        recusaSelecao(abaMDFeAtiva() ? QStringLiteral("Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!")
               : abaCTeAtiva() ? QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!")
                               : QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"));
}

void TF_eDoc::habilitaBotoes(bool habilitar, bool manterDocumentos)
{
    // While the manager cannot be reached (its communication panel shows) a flow that ends
    // brings back only the document buttons, as the panel left them.
    if (habilitar && pnlStatusComunicacaoManager->Visible()) {
        habilitar = false;
        manterDocumentos = true;
    }
    for (TControl* b : std::initializer_list<TControl*>{btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta,
                                                        btnInutiliza, btnEncerra, btnAtualizaStatus, btnObservacoesRomaneio,
                                                        btnObservacoesCompraGado, btnDocumentos, btnTermoCompromisso, btnComprovante})
        b->SetEnabled(habilitar);
    // Runs after the loop that sets all the buttons, since that loop has just switched these five
    // off when habilitar is false.
    if (manterDocumentos)
        for (TControl* b : std::initializer_list<TControl*>{btnObservacoesRomaneio, btnDocumentos, btnTermoCompromisso,
                                                            btnObservacoesCompraGado, btnComprovante})
            b->SetEnabled(true);
}

void TF_eDoc::exibirRetornoDocumento(const TRetornoManager& retorno, const QString& prefixo)
{
    const QString& s = retorno.situacao;
    const QString& modo = retorno.descricaoFormaEmissao;
    const QString inicio = prefixo + QStringLiteral(": ") + retorno.numero_documento + QStringLiteral(" : ");
    const QString comCodigo = inicio + QStringLiteral("Código ") + retorno.codigoRetorno.trimmed() + QStringLiteral("  ") + retorno.descricaoRetorno;
    // The mode matters only together with state P: a pending document in one of these contingency
    // modes is logged as a success, in green and without the return code, while any other P is
    // logged in red with it.
    const bool contingencia = modo == QLatin1String("FS-DA") || modo == QLatin1String("DPEC") || modo == QLatin1String("SCAN")
                              || modo == QLatin1String("EPEC");
    if ((s == QLatin1String("P") && contingencia) || s == QLatin1String("C"))
        exibirLog(inicio + retorno.descricaoRetorno, QColor(Qt::darkGreen));
    else if (s == QLatin1String("P") || s == QLatin1String("D") || s == QLatin1String("G"))
        exibirLog(comCodigo, QColor(Qt::red));
    else if (s != QLatin1String("A"))
        exibirLog(comCodigo, QColor(Qt::black));
    else
        exibirLog(inicio + retorno.descricaoRetorno, QColor(Qt::darkGreen));
}

void TF_eDoc::CopiarChaveAcesso1Click(QObject*)
{
    if (!Q_NFe->Active() || Q_NFe->IsEmpty())
        return;
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(Q_NFe->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString());
}

void TF_eDoc::PageControl1Change(QObject*) { configurarAbaAtiva(); }

void TF_eDoc::configurarAbaAtiva()
{
    // A view may leave this operation unset; its tab then needs no setup and calling the empty
    // function would throw.
    if (const auto& configurarAba = visaoAtiva().operacoes().configurarAba)
        configurarAba();
}

} // namespace korvel::edoc
